/*
 * Parses a script into commands and plays them into the running game over its frames. loadText
 * checks a line and appends what passes to commands_; onFrame hands these in order to run, which
 * acts at once, sets waitFrames_ or puts input on steps_. While steps_ holds anything, one step
 * plays a frame, ahead of any wait or further command, so a press and its release land in
 * different frames. Nodes and tiles are looked up through probe when a command runs, not when it
 * is parsed.
 */
#include "ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "GamePlay.h"
#include "MainGame.h"
#include "NuvLayer.h"
#include "Probe.h"

using eng::EventDispatcher;
using eng::EventKeyboard;
using eng::Vec2;

namespace {

bool keyFromName(const std::string& name, EventKeyboard::KeyCode& out) {
    using K = EventKeyboard::KeyCode;
    static const struct {
        const char* name;
        K code;
    } keys[] = {
        {"h", K::KEY_H},
        {"s", K::KEY_S},
        {"z", K::KEY_Z},
        {"p", K::KEY_P},
        {"space", K::KEY_SPACE},
        {"enter", K::KEY_ENTER},
        {"left", K::KEY_LEFT_ARROW},
        {"right", K::KEY_RIGHT_ARROW},
        {"up", K::KEY_UP_ARROW},
        {"down", K::KEY_DOWN_ARROW},
        {"back", K::KEY_BACK},
        {"escape", K::KEY_ESCAPE},
        {"backspace", K::KEY_BACKSPACE},
        {"y", K::KEY_Y},
        {"ctrl", K::KEY_CTRL},
        {"shift", K::KEY_SHIFT},
        {"tab", K::KEY_TAB},
        {"home", K::KEY_HOME},
        {"end", K::KEY_END},
        {"0", K::KEY_0},
    };
    for (const auto& k : keys)
        if (name == k.name) {
            out = k.code;
            return true;
        }
    return false;
}

// "ctrl+shift+z": the keys held (in order) and the key pressed and released among them.
bool keysFromName(const std::string& name, std::vector<EventKeyboard::KeyCode>& out) {
    // The old contents must go: run passes a vector that already holds KEY_BACK.
    out.clear();
    size_t start = 0;
    // The bound includes name.size() so that a trailing plus is seen as an empty last part:
    // "ctrl+" sets start to 5, the size of the name, and the lookup of "" fails. An empty name
    // fails the same way.
    while (start <= name.size()) {
        const size_t plus = name.find('+', start);
        const std::string part = name.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        EventKeyboard::KeyCode code;
        if (!keyFromName(part, code)) return false;
        out.push_back(code);
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    return !out.empty();
}

EventDispatcher* dispatcher() { return eng::Director::getInstance()->getEventDispatcher(); }

void sendTouch(EventDispatcher::TouchPhase phase, const Vec2& p, int id = 0) {
    dispatcher()->queueTouches(phase, {{id, p}});
}

}   // namespace

// ---- loading -------------------------------------------------------------------------------------

bool ScriptRunner::loadFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        eng::log("%s: the script cannot be read", path.c_str());
        return false;
    }
    std::string text;
    char buf[4096];
    // Reading stops once text holds 1 << 24 bytes (16,777,216), which bounds the memory an endless
    // input can take.
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 24)) text.append(buf, n);
    std::fclose(f);
    loadText(text, path);
    return true;
}

// Appends to commands_ without clearing it, so a second script plays after the first.
void ScriptRunner::loadText(std::string_view text, const std::string& nameForLog) {
    name_ = nameForLog;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        Command c;
        c.line = lineNo;
        // The extraction skips leading blanks, so an indented '#' starts a comment too, and
        // verb[0] is read only once a word was found.
        if (!(words >> c.verb) || c.verb[0] == '#') continue;
        auto bad = [&](const char* why) { eng::log("%s:%d: %s; the line is skipped", name_.c_str(), lineNo, why); };
        std::string extra;
        if (c.verb == "wait") {
            // Zero is allowed. The upper bound keeps the frame count in range: 1e6 s at 60 frames
            // a second is 60 million, which fits a 32-bit long.
            if (!(words >> c.x) || !std::isfinite(c.x) || c.x < 0 || c.x > 1e6) {
                bad("wait needs a number of seconds");
                continue;
            }
        } else if (c.verb == "rdown" || c.verb == "rmove" || c.verb == "rup") {
            if (!(words >> c.x >> c.y) || !std::isfinite(c.x) || !std::isfinite(c.y)) {
                bad("a point needs X and Y");
                continue;
            }
            c.id = eng::kSecondaryPointer;
        } else if (c.verb == "wheel") {
            if (!(words >> c.x >> c.y >> c.amount) || !std::isfinite(c.x) || !std::isfinite(c.y) ||
                !std::isfinite(c.amount) || std::fabs(c.amount) > 100) {
                bad("wheel needs X, Y and a number of notches (-100 to 100)");
                continue;
            }
        } else if (c.verb == "tap" || c.verb == "down" || c.verb == "move" || c.verb == "up" || c.verb == "cancel") {
            if (!(words >> c.x >> c.y) || !std::isfinite(c.x) || !std::isfinite(c.y)) {
                bad("a point needs X and Y");
                continue;
            }
            // a finger other than the first: "down X Y 1"
            if (c.verb != "tap" && words >> std::ws && !words.eof()) {
                // Reached when something follows Y: "down 10 20" keeps finger 0, "down 10 20 1"
                // takes finger 1 and "down 10 20 x" is refused. A tap skips this, so a third
                // number there ends as unexpected text.
                if (!(words >> c.id) || c.id < 0 || c.id > 9) {
                    bad("a finger id is 0 to 9");
                    continue;
                }
            }
        } else if (c.verb == "tapnode" || c.verb == "node" || c.verb == "shot" || c.verb == "key") {
            if (!(words >> c.arg)) {
                bad("a name is missing");
                continue;
            }
            // The codes are thrown away; this parse is a check, and it lets run ignore the result
            // of keysFromName.
            std::vector<EventKeyboard::KeyCode> codes;
            if (c.verb == "key" && !keysFromName(c.arg, codes)) {
                bad("unknown key name");
                continue;
            }
        } else if (c.verb != "back" && c.verb != "pair" && c.verb != "deadpair" && c.verb != "hintpair" && c.verb != "dump" && c.verb != "quit" && c.verb != "kill" &&
                   c.verb != "background" && c.verb != "foreground") {
            bad("unknown command");
            continue;
        }
        if (words >> extra) {
            bad("unexpected text after the command");
            continue;
        }
        commands_.push_back(c);
    }
}

// ---- running -------------------------------------------------------------------------------------

void ScriptRunner::tapAt(const Vec2& p) {
    steps_.push_back([p] { sendTouch(EventDispatcher::TouchPhase::Began, p); });
    steps_.push_back([p] { sendTouch(EventDispatcher::TouchPhase::Ended, p); });
}

void ScriptRunner::pairWhenInPlay(int framesLeft, bool careless) {
    // a board still dealing or shuffling is waited for (up to framesLeft frames), as a player would
    auto* game = dynamic_cast<MainGame*>(NuvLayer::running());
    const bool dealing = game && game->board && game->board->getStep() != 2 && !game->curPopup;
    if (dealing && framesLeft > 0) {
        // Queues itself again at the front with one frame less. At zero it stops waiting and tries
        // once with the board as it is.
        steps_.push_front([this, framesLeft, careless] { pairWhenInPlay(framesLeft - 1, careless); });
        return;
    }
    Vec2 a, b;
    if (!(careless ? probe::deadEndPair(a, b) : probe::freePair(a, b))) return;
    // Pushed in reverse, so they play as a down, a up, b down, b up over four frames, ahead of
    // anything else queued.
    steps_.push_front([b] { sendTouch(EventDispatcher::TouchPhase::Ended, b); });
    steps_.push_front([b] { sendTouch(EventDispatcher::TouchPhase::Began, b); });
    steps_.push_front([a] { sendTouch(EventDispatcher::TouchPhase::Ended, a); });
    steps_.push_front([a] { sendTouch(EventDispatcher::TouchPhase::Began, a); });
}

void ScriptRunner::hintPairWhenInPlay(int framesLeft) {
    auto* game = dynamic_cast<MainGame*>(NuvLayer::running());
    const bool dealing = game && game->board && game->board->getStep() != 2 && !game->curPopup;
    if (dealing && framesLeft > 0) {
        steps_.push_front([this, framesLeft] { hintPairWhenInPlay(framesLeft - 1); });
        return;
    }
    eng::Node* button = probe::findNode("btnHint");
    if (!game || !button) return;
    const Vec2 p = probe::centreOf(button);
    // the button pressed through the touch path; the tiles it shows are tapped in the next frame
    steps_.push_front([this] { tapHinted(); });
    // tapHinted went in first and so plays third: the button must be pressed and released before
    // the pair it shows can be read.
    steps_.push_front([p] { sendTouch(EventDispatcher::TouchPhase::Ended, p); });
    steps_.push_front([p] { sendTouch(EventDispatcher::TouchPhase::Began, p); });
}

void ScriptRunner::tapHinted() {
    Vec2 a, b;
    if (!probe::hintedPair(a, b)) return;
    steps_.push_front([b] { sendTouch(EventDispatcher::TouchPhase::Ended, b); });
    steps_.push_front([b] { sendTouch(EventDispatcher::TouchPhase::Began, b); });
    steps_.push_front([a] { sendTouch(EventDispatcher::TouchPhase::Ended, a); });
    steps_.push_front([a] { sendTouch(EventDispatcher::TouchPhase::Began, a); });
}

// onFrame calls this with steps_ empty, so what is queued here starts in the same frame. Steps
// copy what they need from c, which refers into commands_ and would dangle if a later load made
// that vector grow.
void ScriptRunner::run(const Command& c) {
    eng::Director* director = eng::Director::getInstance();
    const std::string& v = c.verb;
    if (v == "wait") {
        // Rounded to the nearest frame: at 1/60 s a frame, 0.5 s gives 30, while 0.005 s gives 0
        // and the next command runs in the same frame.
        waitFrames_ = std::lround(c.x / director->getAnimationInterval());
    } else if (v == "tap") {
        tapAt(Vec2{c.x, c.y});
    } else if (v == "wheel") {
        const Vec2 p{c.x, c.y};
        const float amount = c.amount;
        steps_.push_back([p, amount] { dispatcher()->queueScroll(p, amount); });
    } else if (v == "down" || v == "move" || v == "up" || v == "cancel" || v == "rdown" || v == "rmove" || v == "rup") {
        using Phase = EventDispatcher::TouchPhase;
        const Phase phase = v == "down" || v == "rdown"   ? Phase::Began
                            : v == "move" || v == "rmove" ? Phase::Moved
                            : v == "up" || v == "rup"     ? Phase::Ended
                                                          : Phase::Cancelled;
        const Vec2 p{c.x, c.y};
        const int id = c.id;
        steps_.push_back([phase, p, id] { sendTouch(phase, p, id); });
    } else if (v == "tapnode") {
        // The centre is taken now and used for both press and release, even if the node moves
        // between the two frames.
        eng::Node* node = probe::findNode(c.arg);
        if (!node) eng::log("%s:%d: no node \"%s\" in the running scene", name_.c_str(), c.line, c.arg.c_str());
        else tapAt(probe::centreOf(node));
    } else if (v == "back" || v == "key") {
        std::vector<EventKeyboard::KeyCode> codes{EventKeyboard::KeyCode::KEY_BACK};
        if (v == "key") keysFromName(c.arg, codes);
        steps_.push_back([codes] {
            // Pressed in order and released in reverse within one frame: "ctrl+z" sends ctrl down,
            // z down, z up, ctrl up, so the modifier is held around the key.
            for (auto code : codes) dispatcher()->queueKey(code, true);
            for (size_t i = codes.size(); i-- > 0;) dispatcher()->queueKey(codes[i], false);
        });
    } else if (v == "pair") {
        pairWhenInPlay(static_cast<int>(std::lround(10.0 / director->getAnimationInterval())));
    } else if (v == "deadpair") {
        pairWhenInPlay(static_cast<int>(std::lround(10.0 / director->getAnimationInterval())), true);
    } else if (v == "hintpair") {
        hintPairWhenInPlay(static_cast<int>(std::lround(10.0 / director->getAnimationInterval())));
    } else if (v == "shot") {
        if (!director->saveScreenshot(c.arg))
            eng::log("%s:%d: no screenshot: this backend has no framebuffer", name_.c_str(), c.line);
    } else if (v == "dump" || v == "node") {
        const std::string line = v == "dump" ? probe::dumpState() : probe::describeNode(c.arg);
        if (out_) out_(line);
        else std::printf("%s\n", line.c_str()), std::fflush(stdout);
    } else if (v == "background" || v == "foreground") {
        if (eng::Application* app = eng::Application::getInstance()) {
            if (v == "background") app->applicationDidEnterBackground();
            else app->applicationWillEnterForeground();
        }
    } else if (v == "quit") {
        // Stops onFrame from running further commands and from ending the program a second time.
        quitSent_ = true;
        director->end();
    } else if (v == "kill") {
        // the program dies here as a killed one would: nothing is written on the way out
        std::fflush(stdout);
        std::_Exit(137);
    }
}

void ScriptRunner::onFrame() {
    if (!steps_.empty()) {
        // Moved out and popped before the call because a step may push new steps to the front;
        // popping afterwards would drop one of those.
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step();
        return;
    }
    // Counts the current frame: with 3 left, two frames return here and the third goes on to the
    // next command.
    if (waitFrames_ > 0 && --waitFrames_ > 0) return;
    while (next_ < commands_.size() && !quitSent_) {
        run(commands_[next_++]);
        // The first step plays in the command's own frame, so a tap takes two frames in all.
        if (!steps_.empty()) {
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step();
            return;
        }
        if (waitFrames_ > 0) return;
    }
    // Reached in a later frame than the last step, since playing a step returns above; the last
    // release thus gets its frame before the program ends.
    if (quitAtEnd_ && !quitSent_ && finished()) {
        quitSent_ = true;
        eng::Director::getInstance()->end();
    }
}
