#include "World.h"

#include "GameData.h"
#include "NodeUtil.h"
#include "NuvPlayService.h"
#include "NuvSound.h"
#include "PageSwipe.h"
#include "SceneCreate.h"
#include "plugins/Store.h"

namespace {
constexpr int kPerPage = 3;
constexpr int kPages = 2;
constexpr float kDotX = 497, kDotStep = 30, kDotY = 240;
}  // namespace

World* World::create() { return createNode<World>(); }
eng::Scene* World::createScene() { return createSceneWith<World>(); }

bool World::init() {
    if (!NuvLayer::init()) return false;
    GameData* data = GameData::getInstance();
    pageWidth = static_cast<int>(data->screenSize.width);
    pressIndex = -1;
    sceneType = SCENE_WORLD;
    bTouchPage = false;
    bPageMove = false;
    curRound = data->roundIndex;
    pageIndex = curRound / kPerPage;
    if (pageIndex > 1) pageIndex = 1;
    if (pageIndex < 0) pageIndex = 0;
    loadRoot("csb/world.csb");
    if (eng::Node* page = findInRoot("ndPage")) page->setPosition(static_cast<float>(-pageIndex * pageWidth), page->getPositionY());
    return true;
}

void World::onEnter() {
    NuvLayer::onEnter();
    GameData* data = GameData::getInstance();
    eng::Node* page = findInRoot("ndPage");
    for (int i = 0; i < kPages; ++i) {
        for (int k = 0; k < kPerPage; ++k) {
            const int n = kPerPage * i + k;
            eng::Node* round = eng::ui::CSLoader::createNode("csb/ndRound.csb");
            if (!round || !page) continue;
            round->setAnchorPoint(eng::Vec2{0.5f, 0.5f});
            round->setPosition(static_cast<float>(pageWidth * i + 265 * k + 247), 440);
            page->addChild(round, 1, strFormat("sprRound%d", n));
            eng::Node* area = round->getChildByName("round");
            addFrameSprite(area, strFormat("img/flower%d.png", n), eng::Vec2{119, 153}, 2);
            addFrameSprite(area, strFormat("img/num26_%d.png", n + 1), eng::Vec2{163, 231}, 2);
            setNodeText(childNamed(area, "txtNum"), strFormat("Lv %d/%d", data->getOpenStageCnt(n), GameData::kStages));
            setNodeText(childNamed(area, "txtStar"), strFormat("%d/%d", data->getStarCnt(n), 3 * GameData::kStages));
        }
    }
    for (int j = 0; j < kPages; ++j) addFrameSprite(rootNode, "img/pt1.png", eng::Vec2{kDotX + kDotStep * j, kDotY}, 1);
    addFrameSprite(rootNode, "img/pt.png", eng::Vec2{kDotX + kDotStep * pageIndex, kDotY}, 1, "pt");
    googleAnalyticsScreen("world");
}

void World::onExit() {
    NuvLayer::onExit();
    leaveScene();
}

eng::Node* World::panel(int n) const { return childNamed(findInRoot("ndPage"), strFormat("sprRound%d", n)); }
eng::Node* World::roundArea(int n) const { return childNamed(panel(n), "round"); }

void World::touchDown(const eng::Vec2& point) {
    for (const char* name : {"btnOpt", "btnLeader", "btnRate", "btnHelp", "btnDaily", "btnStats"}) {
        eng::Node* b = findInRoot(name);
        if (bContainPoint(b, point)) {
            b->setScale(0.9f);
            return;
        }
    }
    bTouchPage = true;
    touchStartX = point.x;
    for (int n = kPerPage * pageIndex; n < kPerPage * pageIndex + kPerPage; ++n) {
        if (bContainPoint(roundArea(n), point)) {
            pressIndex = n;
            panel(n)->setScale(0.9f);
            return;
        }
    }
}

void World::touchMove(const eng::Vec2&) {}

void World::touchUp(const eng::Vec2& point) {
    setScale({"btnOpt", "btnLeader", "btnRate", "btnHelp", "btnDaily", "btnStats"}, 1.0f);
    if (pressIndex >= 0) {
        if (eng::Node* p = panel(pressIndex)) p->setScale(1.0f);
        pressIndex = -1;
    }
    NuvSound* sound = NuvSound::getInstance();
    if (bContainPoint(findInRoot("btnOpt"), point)) {
        sound->playSoundEffect("snd/btn.mp3");
        createPopup(POPUP_SETTING);
    } else if (bContainPoint(findInRoot("btnLeader"), point)) {
        NuvPlayService::getInstance()->showLeaderBoardAll();
        sound->playSoundEffect("snd/btn.mp3");
    } else if (bContainPoint(findInRoot("btnRate"), point)) {
        sound->playSoundEffect("snd/btn.mp3");
        plugins::Store::openPage();
    } else if (bContainPoint(findInRoot("btnHelp"), point)) {
        sound->playSoundEffect("snd/btn.mp3");
        createPopup(POPUP_HELP);
    } else if (bContainPoint(findInRoot("btnDaily"), point)) {
        sound->playSoundEffect("snd/btn.mp3");
        createPopup(POPUP_DAILY);
    } else if (bContainPoint(findInRoot("btnStats"), point)) {
        sound->playSoundEffect("snd/btn.mp3");
        createPopup(POPUP_STATS);
    } else if (bTouchPage) {
        bTouchPage = false;
        const float d = touchStartX - point.x;
        const int before = pageIndex;
        const auto result = PageSwipe::swipe(findInRoot("ndPage"), d, kPages, pageWidth, pageIndex, bPageMove,
                                             [this] { pageMoveFinish(); });
        if (result == PageSwipe::Result::Moved && before != pageIndex) pagePtColor();
        if (result != PageSwipe::Result::Tap) return;
        for (int n = kPerPage * pageIndex; n < kPerPage * pageIndex + kPerPage; ++n) {
            if (!bContainPoint(roundArea(n), point)) continue;
            sound->playSoundEffect("snd/btn.mp3");
            GameData* data = GameData::getInstance();
            data->roundIndex = n;
            data->stageIndex = data->getOpenStageCnt(n);
            moveScene(SCENE_STAGE);
            return;
        }
    }
}

void World::pagePtColor() {
    if (eng::Node* pt = findInRoot("pt")) pt->setPosition(kDotX + kDotStep * pageIndex, kDotY);
}

void World::pageMoveFinish() { bPageMove = false; }
