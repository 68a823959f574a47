/*
 * Plays a text script of touches, keys and waits against the running game and reports the game's
 * state as JSON lines. Loading turns each accepted line into a command. Each call of onFrame then
 * sends at most one queued step, or counts down a wait, or runs commands until one of them queues
 * steps, starts a wait or quits. Touches and keys travel through steps_, while the other commands
 * take effect inside run. The probe functions look into the running scene for nodes, for tiles a
 * finger can reach and for the state to report, and both the commands and the queries set up by
 * registerHooks use them.
 */
#include "ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "Card.h"
#include "GameData.h"
#include "GamePlay.h"
#include "MainGame.h"
#include "NodeUtil.h"
#include "NuvLayer.h"
#include "NuvSound.h"
#include "Stage.h"
#include "World.h"
#include "plugins/Ads.h"
#include "plugins/Analytics.h"
#include "plugins/GameServices.h"
#include "plugins/Store.h"

using eng::EventDispatcher;
using eng::EventKeyboard;
using eng::Vec2;

namespace {

// Names are compared exactly, in lower case. An unknown name returns false and leaves out as it
// was, which is why run can start from KEY_BACK and let this overwrite it.
bool keyFromName(const std::string& name, EventKeyboard::KeyCode& out) {
    using K = EventKeyboard::KeyCode;
    static const struct { const char* name; K code; } keys[] = {
        {"h", K::KEY_H}, {"s", K::KEY_S}, {"z", K::KEY_Z}, {"p", K::KEY_P}, {"space", K::KEY_SPACE},
        {"enter", K::KEY_ENTER}, {"left", K::KEY_LEFT_ARROW}, {"right", K::KEY_RIGHT_ARROW},
        {"up", K::KEY_UP_ARROW}, {"down", K::KEY_DOWN_ARROW}, {"back", K::KEY_BACK}, {"escape", K::KEY_ESCAPE}, {"backspace", K::KEY_BACKSPACE},
    };
    for (const auto& k : keys)
        if (name == k.name) {
            out = k.code;
            return true;
        }
    return false;
}

EventDispatcher* dispatcher() { return eng::Director::getInstance()->getEventDispatcher(); }

// tapAt gives no id, so its press and release both belong to finger 0. A press and its release
// must carry the same id to be one finger's touch.
void sendTouch(EventDispatcher::TouchPhase phase, const Vec2& p, int id = 0) {
    dispatcher()->queueTouches(phase, {{id, p}});
}

// Fixed notation with three decimals, so 1.5 becomes "1.500" and 2/3 becomes "0.667". Differences
// below half a thousandth vanish from the output.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

std::string boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

// ---- loading -------------------------------------------------------------------------------------

bool ScriptRunner::loadFile(const std::string& path) {
    // Binary mode hands over the line endings as they are in the file; loadText strips the
    // carriage returns.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        eng::log("%s: the script cannot be read", path.c_str());
        return false;
    }
    std::string text;
    char buf[4096];
    // fread gives 0 at the end of the file and on a read error alike, and either ends the loop
    // with what was read so far. The size test caps the text at 2^24 bytes, which is 4096 full
    // blocks of 4096.
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 24)) text.append(buf, n);
    std::fclose(f);
    loadText(text, path);
    return true;
}

// Checks the whole script before any of it runs. A bad line is logged and left out while the lines
// around it are kept. Commands are added to those already loaded, so a second text runs after the
// first.
void ScriptRunner::loadText(std::string_view text, const std::string& nameForLog) {
    name_ = nameForLog;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Blank lines and comments are counted too, so the number in a log message is the one a
        // text editor shows.
        ++lineNo;
        // getline cuts at the line feed only, so a file with Windows line endings still has a
        // carriage return here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        Command c;
        c.line = lineNo;
        // A line with no word is blank. A # counts only at the start of the first word: "wait 1 #
        // pause" is refused further down, because the # is text left over after the number.
        if (!(words >> c.verb) || c.verb[0] == '#') continue;
        // This only writes the log line; each caller must follow it with continue to leave the
        // command out.
        auto bad = [&](const char* why) { eng::log("%s:%d: %s; the line is skipped", name_.c_str(), lineNo, why); };
        std::string extra;
        if (c.verb == "wait") {
            // The upper bound keeps the frame count in run small enough for a long: 1e6 seconds at
            // 60 frames a second is 60 million frames.
            if (!(words >> c.x) || !std::isfinite(c.x) || c.x < 0 || c.x > 1e6) { bad("wait needs a number of seconds"); continue; }
        } else if (c.verb == "tap" || c.verb == "down" || c.verb == "move" || c.verb == "up" || c.verb == "cancel") {
            // Negative coordinates are accepted, as a point may lie outside the view; only missing
            // or non-finite ones are refused.
            if (!(words >> c.x >> c.y) || !std::isfinite(c.x) || !std::isfinite(c.y)) { bad("a point needs X and Y"); continue; }
            // a finger other than the first: "down X Y 1"
            if (c.verb != "tap" && words >> std::ws && !words.eof()) {
                // Reached only when something follows Y, so a missing id is fine but "down 10 20
                // x" is an error. A tap takes no id: "tap 10 20 1" passes this by and fails the
                // check for leftover text.
                if (!(words >> c.id) || c.id < 0 || c.id > 9) { bad("a finger id is 0 to 9"); continue; }
            }
        } else if (c.verb == "tapnode" || c.verb == "node" || c.verb == "shot" || c.verb == "key") {
            // The argument is a single word, so a name or path with a space in it cannot be given.
            if (!(words >> c.arg)) { bad("a name is missing"); continue; }
            EventKeyboard::KeyCode code;
            // The code found here is thrown away. The check is made so that a wrong key name is
            // reported at loading, and run can look the name up again without testing the result.
            if (c.verb == "key" && !keyFromName(c.arg, code)) { bad("unknown key name"); continue; }
        } else if (c.verb != "back" && c.verb != "pair" && c.verb != "dump" && c.verb != "quit" &&
                   c.verb != "background" && c.verb != "foreground") {
            bad("unknown command");
            continue;
        }
        // Applies to every verb, including those without arguments: "quit now" is skipped rather
        // than run as quit.
        if (words >> extra) { bad("unexpected text after the command"); continue; }
        // What gets here has a known verb and checked arguments, and run relies on that.
        commands_.push_back(c);
    }
}

// ---- running -------------------------------------------------------------------------------------

void ScriptRunner::tapAt(const Vec2& p) {
    // Press and release are two steps because onFrame sends one step per call, so the game sees
    // the finger down in one frame and up in the next. The point is captured by value, as the
    // steps run after this method has returned.
    steps_.push_back([p] { sendTouch(EventDispatcher::TouchPhase::Began, p); });
    steps_.push_back([p] { sendTouch(EventDispatcher::TouchPhase::Ended, p); });
}

// Touches and keys are only queued here, for onFrame to send. A wait sets a counter, and the rest
// happens before this returns.
void ScriptRunner::run(const Command& c) {
    eng::Director* director = eng::Director::getInstance();
    const std::string& v = c.verb;
    if (v == "wait") {
        // Seconds become frames, rounded to the nearest: "wait 0.5" at 1/60 gives 30, while "wait
        // 0.001" gives 0 and does not hold the script up.
        waitFrames_ = std::lround(c.x / director->getAnimationInterval());
    } else if (v == "tap") {
        tapAt(Vec2{c.x, c.y});
    } else if (v == "down" || v == "move" || v == "up" || v == "cancel") {
        using Phase = EventDispatcher::TouchPhase;
        const Phase phase = v == "down" ? Phase::Began : v == "move" ? Phase::Moved : v == "up" ? Phase::Ended : Phase::Cancelled;
        const Vec2 p{c.x, c.y};
        const int id = c.id;
        // One step for one touch event, so a drag written as down, move, move, up is spread over
        // four frames.
        steps_.push_back([phase, p, id] { sendTouch(phase, p, id); });
    } else if (v == "tapnode") {
        // The node is looked up when the command runs, so a script must wait for a screen or popup
        // before tapping in it. Its centre is fixed now, and both touches use that point even if
        // the node moves in between. A missing node is logged and the script goes on.
        eng::Node* node = probe::findNode(c.arg);
        if (!node) eng::log("%s:%d: no node \"%s\" in the running scene", name_.c_str(), c.line, c.arg.c_str());
        else tapAt(probe::centreOf(node));
    } else if (v == "back" || v == "key") {
        EventKeyboard::KeyCode code = EventKeyboard::KeyCode::KEY_BACK;
        if (v == "key") keyFromName(c.arg, code);
        // Unlike a tap, the key goes down and up in a single step, so both events are queued in
        // the same frame.
        steps_.push_back([code] {
            dispatcher()->queueKey(code, true);
            dispatcher()->queueKey(code, false);
        });
    } else if (v == "pair") {
        Vec2 a, b;
        // Without a pair nothing is queued or logged, and the next command runs in the same frame.
        if (probe::freePair(a, b)) {
            // Four steps in all, over four frames. Both points were worked out before the first
            // touch, on the board as it was then.
            tapAt(a);
            tapAt(b);
        }
    } else if (v == "shot") {
        eng::Renderer* renderer = director->getRenderer();
        if (!renderer || !renderer->saveScreenshot(c.arg))
            eng::log("%s:%d: no screenshot: this backend has no framebuffer", name_.c_str(), c.line);
    } else if (v == "dump" || v == "node") {
        const std::string line = v == "dump" ? probe::dumpState() : probe::describeNode(c.arg);
        // The receiver gets the line without a line feed. On standard output the flush lets a
        // program reading through a pipe see each answer as soon as it is made.
        if (out_) out_(line);
        else std::printf("%s\n", line.c_str()), std::fflush(stdout);
    } else if (v == "background" || v == "foreground") {
        // Calls the application's own handlers directly, so the pausing and resuming can be tried
        // without the system sending the game away.
        if (eng::Application* app = eng::Application::getInstance()) {
            if (v == "background") app->applicationDidEnterBackground();
            else app->applicationWillEnterForeground();
        }
    } else if (v == "quit") {
        // Set before end is called: it stops the command loop in onFrame and keeps the quit at the
        // end of the script from ending the director a second time.
        quitSent_ = true;
        director->end();
    }
}

// Steps come before waits, and waits before new commands, so a command's touches are all sent
// before the next command looks at the scene.
void ScriptRunner::onFrame() {
    if (!steps_.empty()) {
        // The step is taken off the queue before it is called, so the queue is already in order
        // while it runs.
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step();
        return;
    }
    // With 30 frames to wait, 29 calls return here; the thirtieth brings the counter to 0 and
    // falls through to the next command.
    if (waitFrames_ > 0 && --waitFrames_ > 0) return;
    // Commands that neither queue steps nor wait, such as dump, run one after another in the same
    // frame, so two in a row describe the same moment.
    while (next_ < commands_.size() && !quitSent_) {
        run(commands_[next_++]);
        if (!steps_.empty()) {
            // The first step goes out in the frame of its command. A tap therefore presses now,
            // releases on the next call, and the following command runs on the call after that.
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step();
            return;
        }
        if (waitFrames_ > 0) return;
    }
    // The loop above ends when the commands run out or when quit was sent; quitSent_ tells the two
    // apart.
    if (quitAtEnd_ && !quitSent_ && finished()) {
        quitSent_ = true;
        eng::Director::getInstance()->end();
    }
}

// ---- probes --------------------------------------------------------------------------------------

namespace probe {

namespace {
// Depth first: a child is compared, then everything below it, then its next sibling. With
// duplicate names, a deep match under an early child wins over a later child of root. The root's
// own name is not compared.
eng::Node* findByName(eng::Node* root, const std::string& name) {
    if (!root) return nullptr;
    for (eng::Node* c : root->getChildren()) {
        if (c->getName() == name) return c;
        if (eng::Node* found = findByName(c, name)) return found;
    }
    return nullptr;
}
}  // namespace

eng::Node* findNode(const std::string& path) {
    // the open popup first: it is what a player sees on top
    NuvLayer* layer = NuvLayer::running();
    // A popup hides same-named nodes of the screen under it. If it does not hold the whole path,
    // the search starts again from the scene.
    if (layer && layer->curPopup) {
        if (eng::Node* inPopup = findPath(layer->curPopup, path)) return inPopup;
    }
    return findPath(eng::Director::getInstance()->getRunningScene(), path);
}

// Each part may lie at any depth below the one before, so "panel/ok" finds an ok nested several
// levels down. There is no going back: if the first panel has no ok, the result is null even when
// a second panel has one.
eng::Node* findPath(eng::Node* node, const std::string& path) {
    size_t start = 0;
    // After a trailing slash start equals the size, which substr allows; the last part is then an
    // empty name and is searched for like the others.
    while (node && start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        node = findByName(node, part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return node;
}

Vec2 centreOf(const eng::Node* node) {
    const eng::Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2{s.width / 2, s.height / 2});
}

// x and y are the node's own position, while centreX and centreY are the world point that tapnode
// would press. Fields such as text or percent appear only for nodes of a kind that has them, so
// their absence tells something about the node.
std::string describeNode(const std::string& path) {
    eng::Node* node = findNode(path);
    std::string out = "{\"node\":" + plugins::jsonQuote(path);
    if (!node) return out + ",\"found\":false}";
    const Vec2 c = centreOf(node);
    out += ",\"found\":true,\"x\":" + num(node->getPositionX()) + ",\"y\":" + num(node->getPositionY());
    out += ",\"centreX\":" + num(c.x) + ",\"centreY\":" + num(c.y);
    out += ",\"width\":" + num(node->getContentSize().width) + ",\"height\":" + num(node->getContentSize().height);
    out += ",\"scale\":" + num(node->getScale()) + ",\"opacity\":" + std::to_string(node->getOpacity());
    out += ",\"visible\":" + boolText(node->isVisible());
    if (auto* text = dynamic_cast<eng::ui::Text*>(node)) out += ",\"text\":" + plugins::jsonQuote(text->getString());
    if (auto* box = dynamic_cast<eng::ui::CheckBox*>(node)) out += ",\"selected\":" + boolText(box->isSelected());
    if (auto* bar = dynamic_cast<eng::ui::LoadingBar*>(node)) out += ",\"percent\":" + num(bar->getPercent());
    return out + "}";
}

namespace {
// A point of the tile a finger can press: the board's own hit test finds this tile there (no tile
// drawn over it) and no control button lies on it (buttons take a press first). Tried from the
// centre outward; false when the tile is covered everywhere.
bool reachablePoint(MainGame* game, Card* card, Vec2& out) {
    // Up to 25 points, row by row. On a tile 80 wide the first row tries 40, 28, 52, 16 and 64, so
    // a partly covered tile is still found by an edge that shows.
    static const float fractions[] = {0.5f, 0.35f, 0.65f, 0.2f, 0.8f};
    const eng::Size& size = card->getContentSize();
    // The hit tests take points without the game layer's vertical shift. With a shift of 84, a
    // world point at height 300 is tested at 216.
    const float offset = game->getPositionY();
    const auto& cards = game->board->cards;
    for (float fy : fractions) {
        for (float fx : fractions) {
            const Vec2 world = card->convertToWorldSpace(Vec2{size.width * fx, size.height * fy});
            const Vec2 local{world.x, world.y - offset};
            bool onButton = false;
            for (const char* name : {"btnShake", "btnUndo", "btnChoice", "btnHint", "btnPause"})
                onButton = onButton || game->bContainPoint(childNamed(game->rootNode, name), local);
            if (onButton) continue;
            Card* top = nullptr;
            // Later cards are drawn over earlier ones, so going backwards makes the first hit the
            // one on top. The test before the decrement ends the loop at 0 without the unsigned
            // index wrapping round.
            for (size_t i = cards.size(); i-- > 0;) {
                if (game->board->bContainPoint(cards.at(i), local)) {
                    top = cards.at(i);
                    break;
                }
            }
            if (top != card) continue;
            // The world point is returned, not the shifted one, because that is what sendTouch
            // needs.
            out = world;
            return true;
        }
    }
    return false;
}

// How much taking a tile opens up: tiles stacked high and tiles with neighbours still beside them
// first, which keeps a greedy player out of most dead ends.
int pairWorth(const Card* c) {
    // Only neighbours in state 2 are counted. With z at 2, two such neighbours and one card in
    // underCards, the worth is 16 + 2 + 1 = 19, so one step of z outweighs seven of the rest.
    int beside = 0;
    for (const Card* n : c->leftCards) beside += n->state == 2;
    for (const Card* n : c->rightCards) beside += n->state == 2;
    return 8 * c->z + beside + static_cast<int>(c->underCards.size());
}
}  // namespace

// Compares every free, reachable pair of one type and keeps the one worth most. It looks one move
// ahead only. The points are written just when both tiles can be pressed, so on false they are
// unchanged.
bool freePair(Vec2& first, Vec2& second) {
    auto* game = dynamic_cast<MainGame*>(NuvLayer::running());
    if (!game || !game->board || game->curPopup) return false;
    const auto& cards = game->board->cards;
    // Starts below 0 so that a pair worth 0 is still accepted; the final test reads the same value
    // to tell whether anything was found.
    int best = -1;
    for (size_t i = 0; i < cards.size(); ++i) {
        Card* a = cards.at(i);
        Vec2 pa;
        if (!a->bChoice() || !reachablePoint(game, a, pa)) continue;
        for (size_t j = i + 1; j < cards.size(); ++j) {
            Card* b = cards.at(j);
            Vec2 pb;
            if (!b->bChoice() || b->type != a->type) continue;
            const int worth = pairWorth(a) + pairWorth(b);
            // The cheap comparison comes first, since reachablePoint may scan all cards for 25
            // points. On equal worth the pair found earlier stays.
            if (worth <= best || !reachablePoint(game, b, pb)) continue;
            best = worth;
            first = pa;
            second = pb;
        }
    }
    return best >= 0;
}

std::string dumpState() {
    GameData* data = GameData::getInstance();
    NuvLayer* layer = NuvLayer::running();
    auto* game = dynamic_cast<MainGame*>(layer);
    GamePlay* board = game ? game->board : nullptr;
    std::string o = "{";
    // The value goes in as it is, so strings must be quoted by the caller. A length above 1 means
    // something follows the opening brace and a comma is due.
    auto field = [&o](const char* name, const std::string& value) {
        if (o.size() > 1) o += ',';
        o += '"';
        o += name;
        o += "\":";
        o += value;
    };
    field("scene", std::to_string(layer ? layer->sceneType : 0));
    field("popup", std::to_string(layer && layer->curPopup ? layer->openPopupType : 0));
    field("round", std::to_string(data->roundIndex));
    field("stage", std::to_string(data->stageIndex));
    field("step", std::to_string(board ? board->getStep() : -1));
    // -1 means there is no board, which keeps it apart from a cleared board with 0 cards.
    field("cards", std::to_string(board ? static_cast<long>(board->cards.size()) : -1L));
    field("selected", std::to_string(board ? board->selectCount : 0));
    field("timeLeft", num(game ? game->timeLeft : 0));
    field("elapsed", num(game ? game->timeElapsed : 0));
    field("stars", std::to_string(data->playStars));
    field("score", std::to_string(data->playScore));
    field("time", plugins::jsonQuote(data->playTimeText));
    field("sound", boolText(data->soundOn));
    field("bgm", boolText(data->bgmOn));
    field("zoom", boolText(data->autoZoom));
    field("theme", std::to_string(data->themeIndex));
    field("tile", std::to_string(data->tileIndex));
    field("music", boolText(eng::AudioEngine::getInstance()->isBackgroundMusicPlaying()));
    // beyond the basics: what the tests and tools look at
    field("fading", boolText(eng::Director::getInstance()->isInTransition()));
    field("playState", std::to_string(game ? game->playState : 0));
    std::string background;
    if (auto* bg = game ? dynamic_cast<eng::Sprite*>(game->getChildByName("bg")) : nullptr)
        if (eng::Texture2D* texture = bg->getTexture()) background = texture->getPath();
    field("background", plugins::jsonQuote(background));
    field("choice", boolText(board ? board->getChoice() : false));
    const int r = data->roundIndex, s = data->stageIndex;
    // Guards the table lookups below: 6 rounds of 72 stages, indexed from 0.
    const bool valid = r >= 0 && r < 6 && s >= 0 && s < 72;
    field("stageState", std::to_string(valid ? static_cast<int>(data->stageState[r][s]) : 0));
    // Stage 71 is the last of its round, so there is no s + 1 to read and 0 is written.
    field("nextState", std::to_string(valid && s < 71 ? static_cast<int>(data->stageState[r][s + 1]) : 0));
    field("bestScore", std::to_string(valid ? data->getBestScore(r, s) : 0));
    field("bestTime", plugins::jsonQuote(valid ? data->getBestTime(r, s) : std::string()));
    field("starCounter", std::to_string(data->starCounter));
    field("reviewCounter", std::to_string(data->reviewCounter));
    field("reviewDone", boolText(data->reviewDone));
    field("runPlays", std::to_string(data->runPlayCount));
    field("totalPlays", std::to_string(data->totalPlayCount));
    field("prevScene", std::to_string(data->prevScene));
    field("language", std::to_string(data->languageIndex));
    // Stays -1 on screens that have no pages.
    int page = -1;
    if (auto* w = dynamic_cast<World*>(layer)) page = w->pageIndex;
    if (auto* st = dynamic_cast<Stage*>(layer)) page = st->pageIndex;
    field("page", std::to_string(page));
    eng::Node* body = layer && layer->curPopup ? layer->curPopup->body() : nullptr;
    field("panelX", num(body ? body->getPositionX() : 0));
    field("panelOpacity", std::to_string(layer && layer->curPopup && layer->curPopup->panel ? layer->curPopup->panel->getOpacity() : 0));
    field("banner", boolText(plugins::Ads::getInstance()->isBannerShown()));
    int gameoverCached = 0, gameoverShown = 0;
    for (const std::string& call : plugins::Ads::getInstance()->calls()) {
        // The comparison adds 1 for each logged call with exactly this text.
        gameoverCached += call == "cache gameover";
        gameoverShown += call == "show gameover";
    }
    field("gameoverCached", std::to_string(gameoverCached));
    field("gameoverShown", std::to_string(gameoverShown));
    field("adPending", boolText(data->popupAdPending));
    auto* services = plugins::GameServices::getInstance();
    field("signedIn", boolText(services->isSignedIn()));
    field("signInRequests", std::to_string(services->signInRequests()));
    field("url", plugins::jsonQuote(plugins::Store::lastOpened()));
    field("overlay", plugins::jsonQuote(services->isOverlayShown() ? services->overlayTitle() : std::string()));
    field("bgmStarted", boolText(NuvSound::getInstance()->bgmStarted));
    field("focus", plugins::jsonQuote(layer ? layer->focusedName() : std::string()));
    field("frame", std::to_string(eng::Director::getInstance()->getTotalFrames()));
    return o + "}";
}

void registerHooks() {
    eng::hooks::registerQuery("dump", [](const std::string&) { return dumpState(); });
    eng::hooks::registerQuery("node", [](const std::string& path) { return describeNode(path); });
    // Gives the pair's points without pressing them, so the caller decides whether to send the
    // taps.
    eng::hooks::registerQuery("hint", [](const std::string&) {
        Vec2 a, b;
        if (!freePair(a, b)) return std::string("{\"pair\":false}");
        return "{\"pair\":true,\"x1\":" + num(a.x) + ",\"y1\":" + num(a.y) + ",\"x2\":" + num(b.x) + ",\"y2\":" + num(b.y) + "}";
    });
}

}  // namespace probe
