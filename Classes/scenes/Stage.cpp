/*
 * Builds the stage buttons of the current round from the stored stage states and turns a release
 * into a menu action, a page swipe or the start of a stage. init picks the round and page and
 * loads the layout, onEnter fills the pages with named buttons, and the touch handlers find those
 * buttons again by name. A press just shrinks a button; what is started depends on where the
 * finger is lifted.
 */
#include "Stage.h"

#include "Daily.h"
#include "GameData.h"
#include "NodeUtil.h"
#include "NuvPlayService.h"
#include "NuvSound.h"
#include "SceneCreate.h"
#include "Texts.h"
#include "plugins/Store.h"

namespace {
constexpr int kPerPage = 24;
constexpr int kPages = 3;
}  // namespace

Stage::Stage() : PagedLayer(kPages) {}

Stage* Stage::create() { return createNode<Stage>(); }
eng::Scene* Stage::createScene() { return createSceneWith<Stage>(); }

bool Stage::init() {
    if (!NuvLayer::init()) return false;
    GameData* data = GameData::getInstance();
    sceneType = SCENE_STAGE;
    curRound = data->roundIndex;
    // curRound indexes stageState directly in stateOf, so a stored round outside 0 to 5 falls back
    // to the first one.
    if (curRound < 0 || curRound > 5) curRound = 0;
    // Integer division turns the stage into its page: stage 50 opens page 50 / 24 = 2.
    loadPages("csb/stage.csb", data->stageIndex / kPerPage);
    setNodeTextFitted(findInRoot("txtRound"), texts::get(texts::ROUND, data->languageIndex), 400);
    return true;
}

int Stage::stateOf(int i) const { return GameData::getInstance()->stageState[curRound][i]; }

eng::Node* Stage::stageButton(int i) const { return childNamed(findInRoot("ndPage"), strFormat("stage%d", i)); }

void Stage::onEnter() {
    NuvLayer::onEnter();
    addFrameSprite(rootNode, strFormat("img/num26_%d.png", curRound + 1), eng::Vec2{560, 605}, 1);
    eng::Node* page = findInRoot("ndPage");
    for (int j = 0; j < kPages; ++j) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 8; ++c) {
                // Stages are numbered row by row within a page: page 1, row 2, column 3 is 24 + 16
                // + 3 = 43. At a page width of 1024 it stands at x 1024 + 162 + 300 = 1486 and y
                // 520 - 210 = 310.
                const int i = kPerPage * j + 8 * r + c;
                int s = stateOf(i);
                if (s < 1 || s > 6) s = 1;   // an unknown state shows as locked
                // Layouts count from 0 and states from 1, so states 1 to 6 load ndStage0 to
                // ndStage5.
                eng::Node* button = eng::ui::CSLoader::createNode(strFormat("csb/ndStage%d.csb", s - 1));
                if (!button || !page) continue;
                button->setPosition(static_cast<float>(pageWidth * j + 162 + 100 * c), 520.0f - 105 * r);
                button->setAnchorPoint(eng::Vec2{0.5f, 0.5f});
                // stageButton looks the button up by this name, which carries the zero-based
                // index; the number drawn on it is i + 1.
                page->addChild(button, 2, strFormat("stage%d", i));
                if (s > 1) {
                    eng::Node* number = spriteNumber(i + 1);
                    number->setPosition(-2, 4);
                    number->setAnchorPoint(eng::Vec2{0.5f, 0.5f});
                    button->addChild(number, 1);
                }
            }
        }
    }
    addPageDots();
    googleAnalyticsScreen(strFormat("stage%d", curRound + 1));
    if (GameData::getInstance()->reviewCounter > 4) createPopup(POPUP_REVIEW);
}

void Stage::onExit() {
    NuvLayer::onExit();
    leaveScene();
}

// Takes the digits off from the low end and then places the sprites from the high end: 72 is
// stored as 2, 7 and drawn as 7, 2. The loop stops at 11 digits so that the last one, stored after
// it, still fits the array.
eng::Node* Stage::spriteNumber(int value) {
    eng::Sprite* container = eng::Sprite::create();
    int digits[12];
    int count = 0;
    while (value > 9 && count < 11) {
        digits[count++] = value % 10;
        value /= 10;
    }
    digits[count++] = value;
    float x = 0;
    for (int k = count - 1; k >= 0; --k) {
        eng::Sprite* d = eng::Sprite::createWithSpriteFrameName(strFormat("img/num30_%d.png", digits[k]));
        if (!d) continue;
        d->setAnchorPoint(eng::Vec2{0, 0});
        d->setPosition(x, 0);
        container->addChild(d, 0);
        // Neighbouring digits overlap by 2 points. The summed width becomes the container's size,
        // which lets the caller's middle anchor centre the whole number.
        x += d->getContentSize().width - 2;
    }
    container->setContentSize(eng::Size{x, 33});
    return container;
}

void Stage::touchDown(const eng::Vec2& point) {
    // A fixed button takes the press before bTouchPage is set, so pressing one does not begin a
    // swipe.
    if (pressButton({"btnBack", "btnOpt", "btnLeader", "btnRate", "btnHelp"}, point)) return;
    bTouchPage = true;
    touchStartX = point.x;
    for (int i = kPerPage * pageIndex; i < kPerPage * pageIndex + kPerPage; ++i) {
        if (stateOf(i) <= 1) continue;
        eng::Node* button = stageButton(i);
        if (bContainPoint(childNamed(button, "stage"), point)) {
            pressIndex = i;
            button->setScale(0.9f);
            return;
        }
    }
}

void Stage::touchMove(const eng::Vec2&) {}

void Stage::touchUp(const eng::Vec2& point) {
    setScale({"btnBack", "btnOpt", "btnLeader", "btnRate", "btnHelp"}, 1.0f);
    // The pressed stage regains its size before any branch below can return or change the scene,
    // wherever the finger was lifted.
    if (pressIndex >= 0) {
        if (eng::Node* b = stageButton(pressIndex)) b->setScale(1.0f);
        pressIndex = -1;
    }
    NuvSound* sound = NuvSound::getInstance();
    if (bContainPoint(findInRoot("btnBack"), point)) {
        sound->playSoundEffect("snd/btn.mp3");
        backScene();
    } else if (bContainPoint(findInRoot("btnOpt"), point)) {
        sound->playSoundEffect("snd/btn.mp3");
        createPopup(POPUP_SETTING);
    } else if (bContainPoint(findInRoot("btnLeader"), point)) {
        NuvPlayService::getInstance()->showLeaderBoard(curRound);
        sound->playSoundEffect("snd/btn.mp3");
    } else if (bContainPoint(findInRoot("btnRate"), point)) {
        sound->playSoundEffect("snd/btn.mp3");
        plugins::Store::openPage();
    } else if (bContainPoint(findInRoot("btnHelp"), point)) {
        sound->playSoundEffect("snd/btn.mp3");
        createPopup(POPUP_HELP);
    } else if (bTouchPage) {
        bTouchPage = false;
        // A release within 20 points sideways of the press is a tap and goes on to the stage test.
        // For anything further swipePage has already moved or bounced the page.
        if (swipePage(point.x) != PageSwipe::Result::Tap) return;
        for (int i = kPerPage * pageIndex; i < kPerPage * pageIndex + kPerPage; ++i) {
            if (stateOf(i) <= 1 || !bContainPoint(childNamed(stageButton(i), "stage"), point)) continue;
            sound->playSoundEffect("snd/btn.mp3");
            // Stage::init reads this index too, so coming back to the selection opens the page
            // that holds the stage just chosen.
            GameData::getInstance()->stageIndex = i;
            daily::setActiveDate("");
            moveScene(SCENE_MAINGAME);
            return;
        }
    }
}
