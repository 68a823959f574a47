#include "MainGame.h"

#include <cstdlib>
#include <filesystem>

#include "A11yTexts.h"
#include "Daily.h"
#include "GameData.h"
#include "GamePlay.h"
#include "NodeUtil.h"
#include "NuvAdmob.h"
#include "NuvSound.h"
#include "Replay.h"
#include "SceneCreate.h"
#include "Stats.h"
#include "Texts.h"
#include "engine/io/UserDefault.h"

using eng::Vec2;

namespace {

// The replay of the last cleared play: replays/last.json beside the settings file, written the
// same atomic way; where the store is not a file (the browser), a key of the store itself.
void saveReplay(const std::string& json) {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    if (auto* file = dynamic_cast<eng::FileStorage*>(store->getStorage())) {
        const std::filesystem::path dir = std::filesystem::path(file->path()).parent_path() / "replays";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            eng::log("%s: the replay folder cannot be made (%s)", dir.string().c_str(), ec.message().c_str());
            return;
        }
        eng::FileStorage out((dir / "last.json").string());
        out.save(std::vector<uint8_t>(json.begin(), json.end()));
        return;
    }
    store->setStringForKey("replayLast", json);
    store->flush();
}


// What a stage whose map cannot be played shows, in the twelve language slots.
const char* const kLoadFailed[12] = {
    "This stage could not be loaded.",
    "이 스테이지를 불러올 수 없습니다.",
    "无法加载此关卡。",
    "無法載入此關卡。",
    "このステージを読み込めませんでした。",
    "No se pudo cargar esta fase.",
    "Ce niveau n'a pas pu être chargé.",
    "Diese Stufe konnte nicht geladen werden.",
    "Impossibile caricare questo livello.",
    "Не удалось загрузить этот этап.",
    "Não foi possível carregar esta fase.",
    "Tahap ini tidak dapat dimuat.",
};
const char* const kBackToStages[12] = {
    "Back to the stages",
    "스테이지 목록으로",
    "返回关卡列表",
    "返回關卡列表",
    "ステージ一覧へ戻る",
    "Volver a las fases",
    "Retour aux niveaux",
    "Zurück zu den Stufen",
    "Torna ai livelli",
    "Назад к этапам",
    "Voltar às fases",
    "Kembali ke daftar tahap",
};

const char* inLanguage(const char* const (&texts)[12]) {
    const int slot = GameData::getInstance()->languageIndex;
    return texts[slot >= 0 && slot < 12 ? slot : 0];
}
}  // namespace

MainGame* MainGame::create() { return createNode<MainGame>(); }
eng::Scene* MainGame::createScene() { return createSceneWith<MainGame>(); }

namespace {
long& requestedDeal() {
    static long deal = -1;
    return deal;
}
struct StartPlay {
    bool asked = false;
    int round = 0, stage = 0;
    long deal = 0;
};
StartPlay& startPlay() {
    static StartPlay play;
    return play;
}
}  // namespace

void MainGame::requestDeal(long deal) { requestedDeal() = deal; }

void MainGame::openAtStart(int round, int stage, long deal) { startPlay() = StartPlay{true, round, stage, deal}; }

bool MainGame::takeStartPlay() {
    StartPlay& p = startPlay();
    if (!p.asked) return false;
    p.asked = false;
    GameData* data = GameData::getInstance();
    data->roundIndex = p.round;
    data->stageIndex = p.stage;
    daily::setActiveDate("");
    requestDeal(p.deal);
    return true;
}

const board::PlaySetup& MainGame::dealSetup() const { return board ? board->getSetup() : playSetup; }

std::string MainGame::dealLabel() const {
    const board::PlaySetup& s = dealSetup();
    return strFormat("%d-%d #%ld", s.round + 1, s.stage + 1, s.deal);
}

bool MainGame::init() {
    if (!NuvLayer::init()) return false;
    GameData* data = GameData::getInstance();
    sceneType = SCENE_MAINGAME;
    board = nullptr;
    shownTheme = data->themeIndex;
    addBackground();
    rootNode = eng::ui::CSLoader::createNode("csb/main.csb");
    if (rootNode) {
        rootNode->setPosition(512, 384 + data->screenOffset);
        rootNode->setAnchorPoint(Vec2{0.5f, 0.5f});
        addChild(rootNode, 10);
    }
    // The play this scene runs: the stage chosen, a deal number drawn once from the store's seeded
    // stream (the store seeds it when it is made), and the tile set.
    playSetup.round = data->roundIndex;
    playSetup.stage = data->stageIndex;
    playSetup.deal = lrand48();
    if (requestedDeal() >= 0) {
        playSetup.deal = requestedDeal();
        requestedDeal() = -1;
    }
    daily::Date date;
    if (!daily::activeDate().empty() && daily::parseDate(daily::activeDate(), date)) {
        // the daily challenge: the date's own deal, the same on every device
        playSetup.deal = daily::dealOf(date).deal;
    }
    playSetup.tileSet = data->tileIndex;
    playState = 1;
    timeLimit = 120.0f;
    timeLeft = timeLimit;
    timeElapsed = 0;
    data->playStars = 3;
    data->runPlayCount += 1;
    data->totalPlayCount += 1;
    return true;
}

void MainGame::addBackground() {
    eng::Sprite* bg = eng::Sprite::create(strFormat("bg%d.png", shownTheme));
    if (!bg) return;
    bg->setPosition(512, 384);
    bg->setAnchorPoint(Vec2{0.5f, 0.5f});
    addChild(bg, 0, "bg");
}

void MainGame::onEnter() {
    NuvLayer::onEnter();
    GameData* data = GameData::getInstance();
    NuvAdmob::getInstance()->cachePopupAdmob("gameover");
    timeBar = dynamic_cast<eng::ui::LoadingBar*>(childNamed(findInRoot("timeback"), "loadingBar"));
    board = GamePlay::createLayer(playSetup);
    if (board) {
        board->setPosition(0, 0);
        board->setAnchorPoint(Vec2{0, 0});
        addChild(board, 5);
        board->setDelegate(this);
        if (board->mapFailed()) showLoadFailure();
    }
    // two fingers on the board: what the first one began is dropped
    gestures.onPinchStart = [this] {
        releaseControls();
        if (board) board->removeCard();
    };
    googleAnalyticsScreen(strFormat("maingame%d:%d", data->roundIndex, data->stageIndex));
    Stats::getInstance()->beginPlay(data->roundIndex, daily::activeDate());
    schedule([this](float dt) { playTime(dt); }, 0, "playTime");
    // Ctrl and Shift are keys of their own: held while another key is released they make a
    // combination (Ctrl+Y, Ctrl+Shift+Z).
    auto* modifiers = eng::EventListenerKeyboard::create();
    auto hold = [this](eng::EventKeyboard::KeyCode code, bool down) {
        if (code == eng::EventKeyboard::KeyCode::KEY_CTRL) ctrlHeld = down;
        if (code == eng::EventKeyboard::KeyCode::KEY_SHIFT) shiftHeld = down;
    };
    modifiers->onKeyPressed = [hold](eng::EventKeyboard::KeyCode code, eng::Event*) { hold(code, true); };
    modifiers->onKeyReleased = [hold](eng::EventKeyboard::KeyCode code, eng::Event*) { hold(code, false); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(modifiers, this);
    NuvAdmob::getInstance()->hideAdmob("home");
}

eng::Node* MainGame::control(const char* name) const {
    if (eng::Node* n = findInRoot(name)) return n;
    eng::Node* failure = rootNode ? findInRoot("ndLoadFailed") : getChildByName("ndLoadFailed");
    return childNamed(failure, name);
}

void MainGame::showLoadFailure() {
    // over the empty board, in the layout's coordinates, so that it stays in the visible band
    eng::Node* parent = rootNode ? rootNode : static_cast<eng::Node*>(this);
    eng::Node* box = eng::Node::create();
    box->setName("ndLoadFailed");
    parent->addChild(box, 50);
    if (eng::Sprite* panel = eng::Sprite::create("img/panel_small.png")) {
        panel->setPosition(512, 370);
        const eng::Size size = panel->getContentSize();
        if (size.width > 0 && size.height > 0) {
            panel->setScaleX(720 / size.width);
            panel->setScaleY(300 / size.height);
        }
        box->addChild(panel, 0);
    }
    const eng::Color3B ink{70, 45, 30};
    auto text = [box, ink](const char* name, const char* line, float size, float y) {
        eng::ui::Text* t = eng::ui::Text::create(line, "font/game.ttf", size);
        t->setName(name);
        t->setTextColor(ink);
        t->setTextHorizontalAlignment(eng::ui::TextHAlign::CENTER);
        t->setAnchorPoint(Vec2{0.5f, 0.5f});
        t->setPosition(512, y);
        box->addChild(t, 1);
    };
    text("txtLoadFailed", inLanguage(kLoadFailed), 28, 445);
    // the menu button's picture; without the atlas a bare box of its size still takes the touch
    if (!addFrameSprite(box, "img/btn_menu.png", Vec2{512, 350}, 1, "btnStages")) {
        eng::Sprite* bare = eng::Sprite::create();
        bare->setContentSize(eng::Size{120, 120});
        bare->setAnchorPoint(Vec2{0.5f, 0.5f});
        bare->setPosition(512, 350);
        box->addChild(bare, 1, "btnStages");
    }
    text("txtStages", inLanguage(kBackToStages), 24, 280);
}

void MainGame::onExit() {
    // a play that leaves before its clear ends unfinished (after a clear this does nothing)
    Stats::getInstance()->endPlay(false, 0, 0);
    NuvLayer::onExit();
    board = nullptr;
    timeBar = nullptr;
    leaveScene();
}

void MainGame::setBg() {
    const int theme = GameData::getInstance()->themeIndex;
    if (shownTheme == theme) return;
    removeChildByName("bg", true);
    shownTheme = theme;
    addBackground();
}

// ---- input ---------------------------------------------------------------------------------------

void MainGame::touchDown(const Vec2& point) {
    if (board) board->boardCursor().hide(*board);
    for (const char* name : kControls) {
        eng::Node* b = control(name);
        if (bContainPoint(b, point)) {
            b->setScale(0.9f);
            return;
        }
    }
    if (!board) return;
    if (board->tileAt(point) < 0) {
        if (gestures.tableTap(point, eng::Director::getInstance()->getTotalFrames())) board->resetBoardView();
        return;
    }
    board->touchDown(point);
}

bool MainGame::anyTouch(eng::EventDispatcher::TouchPhase phase, int id, const Vec2& point) {
    return gestures.touch(phase, id, point, board, !curPopup);
}

void MainGame::scroll(const Vec2& point, float amount) {
    if (!curPopup) gestures.scroll(point, amount, board);
}

void MainGame::releaseControls() {
    for (const char* name : kControls)
        if (eng::Node* b = control(name)) b->setScale(1.0f);
}

void MainGame::touchMove(const Vec2& point) {
    if (board) board->touchMove(point);
}

void MainGame::touchUp(const Vec2& point) {
    releaseControls();
    for (const char* name : kControls) {
        if (bContainPoint(control(name), point)) {
            pressButton(name);
            return;
        }
    }
    if (board) board->touchUp(point);
}

void MainGame::pressButton(const char* name) {
    const std::string n = name;
    NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
    // a cleared board waits for its result: shuffle, hint and undo neither act nor cost time
    // (the model refuses them too; the penalties of hint and shuffle are the model's)
    const bool boardOver = !board || board->isCleared();
    if (boardOver && (n == "btnShake" || n == "btnHint" || n == "btnUndo" || n == "btnRedo")) return;
    if (n == "btnShake") {
        Stats::getInstance()->countShuffle();
        board->reShakeCard();
    } else if (n == "btnHint") {
        Stats::getInstance()->countHint();
        const std::string note = board->hintCard();
        showHintNote(note);
        hintNoteEvents = note.empty() ? 0 : board->model().events().size();
    } else if (n == "btnUndo") {
        Stats::getInstance()->countUndo();
        board->undoCard();
    } else if (n == "btnRedo") {
        board->redoCard();
    } else if (n == "btnChoice") {
        if (board) {
            board->setChoice();
            if (eng::Node* mark = childNamed(findInRoot("btnChoice"), "choice")) mark->setVisible(board->getChoice());
        }
    } else if (n == "btnPause") {
        createPopup(POPUP_PAUSE);
    } else if (n == "btnStages") {
        GameData::getInstance()->runPlayCount = 0;
        moveScene(SCENE_STAGE);
    }
    syncClock();
}

void MainGame::keyCommand(eng::EventKeyboard::KeyCode code) {
    using K = eng::EventKeyboard::KeyCode;
    if (curPopup) {
        // P and Space also take the player back from the pause popup, as the back key does
        if ((code == K::KEY_P || code == K::KEY_SPACE) && openPopupType == POPUP_PAUSE) return curPopup->backScene();
        return NuvLayer::keyCommand(code);
    }
    // the arrows, Home, End, Tab and Enter work the board's cursor; a stage that could not be
    // loaded keeps the menu focus for its way back
    if (board && board->isBuilt() && board->boardCursor().key(*board, code, shiftHeld)) return;
    switch (code) {
    case K::KEY_H: pressButton("btnHint"); break;
    case K::KEY_S: pressButton("btnShake"); break;
    case K::KEY_Z: pressButton(ctrlHeld && shiftHeld ? "btnRedo" : "btnUndo"); break;
    case K::KEY_Y: pressButton("btnRedo"); break;
    case K::KEY_P:
    case K::KEY_SPACE: pressButton("btnPause"); break;
    case K::KEY_0:
        if (board) board->resetBoardView();
        break;
    default: NuvLayer::keyCommand(code); break;
    }
}

// ---- the clock -----------------------------------------------------------------------------------

std::string MainGame::getTime() const {
    const int t = static_cast<int>(timeElapsed);
    const int seconds = t % 60;
    const int minutes = (t - seconds) / 60;
    return strFormat("%02d:%02d", minutes, seconds);
}

eng::Node* MainGame::star(int i) const { return childNamed(findInRoot("timeback"), strFormat("star%d", i)); }

namespace {
// A text that lies over the board's top row sits on a dark plate, which keeps it readable over any
// tile; a text wider than the screen (a long language on a narrow one) is scaled to fit.
void showOnPlate(eng::Node* node, const char* plateName, const std::string& s) {
    auto* text = dynamic_cast<eng::ui::Text*>(node);
    if (!text || !text->getParent()) return;
    text->setScale(1.0f);
    text->setString(s);
    eng::Node* plate = childNamed(text->getParent(), plateName);
    if (!plate) plate = addFrameSprite(text->getParent(), "img/dim.png", text->getPosition(), text->getLocalZOrder() - 1, plateName);
    if (!plate) return;
    plate->setVisible(!s.empty());
    if (s.empty()) return;
    const eng::Size box = text->getContentSize();
    const float room = eng::Director::getInstance()->getVisibleSize().width - 40.0f;
    const float fit = box.width > room && box.width > 0 ? room / box.width : 1.0f;
    text->setScale(fit);
    const eng::Size unit = plate->getContentSize();
    if (unit.width <= 0 || unit.height <= 0) return;
    plate->setPosition(text->getPosition());
    plate->setScale((box.width * fit + 28.0f) / unit.width, (box.height * fit + 10.0f) / unit.height);
    plate->setOpacity(170);
}
}  // namespace

void MainGame::showHintNote(const std::string& note) { showOnPlate(findInRoot("txtHintNote"), "hintNotePlate", note); }

void MainGame::showFreePairs() {
    // Read from the model every frame, so a move, an undo, a redo or a shuffle shows at once.
    const int pairs = board && board->isBuilt() ? board->model().board().freePairs() : 0;
    // the hint's note on a dead board stays until the player does something
    if (hintNoteEvents && (!board || board->model().events().size() != hintNoteEvents)) {
        hintNoteEvents = 0;
        showHintNote("");
    }
    const int slot = a11y::slot();
    if (pairs == shownFreePairs && slot == shownFreePairsSlot) return;
    shownFreePairs = pairs;
    shownFreePairsSlot = slot;
    showOnPlate(findInRoot("txtFreePairs"), "freePairsPlate", strFormat(texts::get(texts::FREE_PAIRS, slot), pairs));
}

void MainGame::playTime(float seconds) {
    // The board is hidden while the pause popup is open, whichever way it was opened, so a
    // stopped clock cannot be used to study the tiles; it comes back as the play resumes.
    if (board) board->setBoardShown(!(curPopup && openPopupType == POPUP_PAUSE));
    showFreePairs();
    if (!board || board->getStep() != 2 || curPopup) return;
    GameData* data = GameData::getInstance();
    board->model().advance(seconds);
    syncClock();
    const float percent = timeLeft / timeLimit * 100.0f;
    if (timeBar) timeBar->setPercent(percent);
    setNodeText(findInRoot("txtTime"), getTime());

    auto fade = [this](int i, bool in) {
        if (eng::Node* s = star(i)) s->runAction(in ? static_cast<eng::Action*>(eng::FadeIn::create(0.5f))
                                                    : static_cast<eng::Action*>(eng::FadeOut::create(0.5f)));
    };
    int& stars = data->playStars;
    const int starsBefore = stars;
    if (stars == 1 && percent < 20) fade(0, false), stars = 0;
    else if (stars == 2 && percent < 40) fade(1, false), stars = 1;
    else if (stars == 3 && percent < 60) fade(2, false), stars = 2;

    if (stars == 0 && percent > 20) fade(0, true), stars = 1;
    else if (stars == 1 && percent > 40) fade(1, true), stars = 2;
    else if (stars == 2 && percent > 60) fade(2, true), stars = 3;
    if (stars != starsBefore) {
        a11y::Fill said;
        said.n = stars;
        a11y::announce(a11y::say(stars < starsBefore ? a11y::Say::StarLost : a11y::Say::StarWon, a11y::slot(), said));
    }
}

void MainGame::syncClock() {
    if (!board || !board->isBuilt()) return;
    timeLeft = static_cast<float>(board->model().timeLeft());
    timeElapsed = static_cast<float>(board->model().elapsed());
}

// The bonus of a pair is the model's, counted at the match (and taken back by its undo).
void MainGame::timeUp_delegate() {}

void MainGame::gameClear_delegate() {
    if (playState != 1) return;
    playState = 3;
    runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { gameClear(); })));
}

void MainGame::gameClear() {
    GameData* data = GameData::getInstance();
    // the score and the time the model took half a second after the last pair, which the replay
    // holds too, so that the popup and a check of the replay agree
    const board::Play& play = board->model();
    data->playScore = play.score();
    timeElapsed = static_cast<float>(play.clearTime());
    data->playTimeText = getTime();
    Stats::getInstance()->endPlay(true, data->playStars, timeElapsed, data->playScore);
    saveReplay(board::toJson(board::recordOf(play)));
    a11y::Fill said;
    said.score = data->playScore;
    said.time = data->playTimeText;
    said.n = data->playStars;
    a11y::announce(a11y::say(a11y::Say::Cleared, a11y::slot(), said));
    createPopup(POPUP_RESULT);
}

void MainGame::popupClose_delegate() {
    setBg();
    if (board) board->changeTile(GameData::getInstance()->tileIndex);
    NuvLayer::popupClose_delegate();
    syncBoardHidden();
}

void MainGame::makePopup(POPUP_TYPE type) {
    NuvLayer::makePopup(type);
    syncBoardHidden();
}

void MainGame::syncBoardHidden() {
    // Any popup stops the clock, so the board is hidden under it (it cannot be studied for free);
    // the result and the review come once the play is over and leave it as it ended.
    const bool stopped = curPopup && openPopupType != POPUP_RESULT && openPopupType != POPUP_REVIEW;
    if (board) board->setBoardHidden(stopped);
}
