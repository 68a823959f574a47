/*
 * Lays out a card for each round with its open stages and stars, and turns a release into a menu
 * action, a page swipe or the choice of a round. The cards are made in onEnter and found again by
 * name through panel and roundArea. Choosing a round stores the round and a stage index in
 * GameData, from which the stage selection then sets itself up.
 */
#include "World.h"

#include "GameData.h"
#include "NodeUtil.h"
#include "NuvPlayService.h"
#include "NuvSound.h"
#include "SceneCreate.h"
#include "Texts.h"
#include "plugins/Store.h"

namespace {
constexpr int kPerPage = 3;
constexpr int kPages = 2;
}  // namespace

World::World() : PagedLayer(kPages) {}

World* World::create() { return createNode<World>(); }
eng::Scene* World::createScene() { return createSceneWith<World>(); }

bool World::init() {
    if (!NuvLayer::init()) return false;
    sceneType = SCENE_WORLD;
    curRound = GameData::getInstance()->roundIndex;
    // Reopens the page of the last chosen round: round 4 is on page 4 / 3 = 1. loadPages holds the
    // result to the pages there are.
    loadPages("csb/world.csb", curRound / kPerPage);
    setNodeTextFitted(findInRoot("txtTitle"), texts::get(texts::CHOOSE_ROUND, GameData::getInstance()->languageIndex),
                      700);
    return true;
}

void World::onEnter() {
    NuvLayer::onEnter();
    GameData* data = GameData::getInstance();
    eng::Node* page = findInRoot("ndPage");
    for (int i = 0; i < kPages; ++i) {
        for (int k = 0; k < kPerPage; ++k) {
            // Rounds count from 0 across the pages: page 1, third card is 3 + 2 = 5. At a page
            // width of 1024 its x is 1024 + 530 + 247 = 1801.
            const int n = kPerPage * i + k;
            eng::Node* round = eng::ui::CSLoader::createNode("csb/ndRound.csb");
            // A card that did not load, or a layout without ndPage, is passed over, and the dots
            // and the rest of the scene still come up.
            if (!round || !page) continue;
            round->setAnchorPoint(eng::Vec2{0.5f, 0.5f});
            round->setPosition(static_cast<float>(pageWidth * i + 265 * k + 247), 440);
            page->addChild(round, 1, strFormat("sprRound%d", n));
            // The card has two levels: the outer node carries the name and the pressed scale, the
            // inner "round" node holds the texts and pictures and is what touches are tested
            // against.
            eng::Node* area = round->getChildByName("round");
            // the word, centred left of the round's number
            setNodeTextFitted(childNamed(area, "txtRound"), texts::get(texts::ROUND, data->languageIndex), 96);
            addFrameSprite(area, strFormat("img/flower%d.png", n), eng::Vec2{119, 153}, 2);
            // The flower pictures are numbered from 0 like the rounds, but the number shown to the
            // player starts at 1.
            addFrameSprite(area, strFormat("img/num26_%d.png", n + 1), eng::Vec2{163, 231}, 2);
            setNodeTextFitted(childNamed(area, "txtNum"),
                              strFormat(texts::get(texts::STAGES_OPEN, data->languageIndex), data->getOpenStageCnt(n),
                                        GameData::kStages),
                              200);
            // The total assumes three stars a stage.
            setNodeText(childNamed(area, "txtStar"), strFormat("%d/%d", data->getStarCnt(n), 3 * GameData::kStages));
        }
    }
    addPageDots();
    googleAnalyticsScreen("world");
}

void World::onExit() {
    NuvLayer::onExit();
    leaveScene();
}

eng::Node* World::panel(int n) const { return childNamed(findInRoot("ndPage"), strFormat("sprRound%d", n)); }
eng::Node* World::roundArea(int n) const { return childNamed(panel(n), "round"); }

void World::touchDown(const eng::Vec2& point) {
    // The fixed buttons come first; a press on one returns before the page press is recorded, so
    // it starts no swipe and shrinks no card.
    if (pressButton({"btnOpt", "btnLeader", "btnRate", "btnHelp", "btnDaily", "btnStats"}, point)) return;
    bTouchPage = true;
    touchStartX = point.x;
    for (int n = kPerPage * pageIndex; n < kPerPage * pageIndex + kPerPage; ++n) {
        if (bContainPoint(roundArea(n), point)) {
            pressIndex = n;
            // The hit test uses the inner area, but the outer panel is scaled so that the card
            // shrinks as a whole.
            panel(n)->setScale(0.9f);
            return;
        }
    }
}

void World::touchMove(const eng::Vec2&) {}

void World::touchUp(const eng::Vec2& point) {
    setScale({"btnOpt", "btnLeader", "btnRate", "btnHelp", "btnDaily", "btnStats"}, 1.0f);
    // Undone before the branches below, since several of them open a popup or leave the scene. The
    // index is cleared even when the panel is not found.
    if (pressIndex >= 0) {
        if (eng::Node* p = panel(pressIndex)) p->setScale(1.0f);
        pressIndex = -1;
    }
    NuvSound* sound = NuvSound::getInstance();
    // The buttons are tested at the point of release, ahead of the page, so a drag that ends on
    // one counts as pressing it and not as a swipe.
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
        // A tap leaves pageIndex as it was, so the loop below tests the same three cards that
        // touchDown did.
        if (swipePage(point.x) != PageSwipe::Result::Tap) return;
        for (int n = kPerPage * pageIndex; n < kPerPage * pageIndex + kPerPage; ++n) {
            if (!bContainPoint(roundArea(n), point)) continue;
            sound->playSoundEffect("snd/btn.mp3");
            GameData* data = GameData::getInstance();
            data->roundIndex = n;
            // The open count serves as the stage index and so picks the page shown next: 30 gives
            // page 30 / 24 = 1, and 72 would give 3, which loadPages holds to the last page, 2.
            // Both indexes must be set before moveScene, because Stage::init reads them.
            data->stageIndex = data->getOpenStageCnt(n);
            moveScene(SCENE_STAGE);
            return;
        }
    }
}
