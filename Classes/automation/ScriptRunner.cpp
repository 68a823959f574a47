#include "ScriptRunner.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <functional>
#include <sstream>

#include "Board.h"
#include "Card.h"
#include "Replay.h"
#include "GameData.h"
#include "GamePlay.h"
#include "MainGame.h"
#include "NodeUtil.h"
#include "NuvLayer.h"
#include "NuvSound.h"
#include "Stage.h"
#include "Stats.h"
#include "World.h"
#include "plugins/Ads.h"
#include "plugins/Analytics.h"
#include "plugins/GameServices.h"
#include "plugins/Store.h"

using eng::EventDispatcher;
using eng::EventKeyboard;
using eng::Vec2;

namespace {

bool keyFromName(const std::string& name, EventKeyboard::KeyCode& out) {
    using K = EventKeyboard::KeyCode;
    static const struct { const char* name; K code; } keys[] = {
        {"h", K::KEY_H}, {"s", K::KEY_S}, {"z", K::KEY_Z}, {"y", K::KEY_Y}, {"p", K::KEY_P}, {"space", K::KEY_SPACE},
        {"enter", K::KEY_ENTER}, {"left", K::KEY_LEFT_ARROW}, {"right", K::KEY_RIGHT_ARROW},
        {"up", K::KEY_UP_ARROW}, {"down", K::KEY_DOWN_ARROW}, {"back", K::KEY_BACK}, {"escape", K::KEY_ESCAPE}, {"backspace", K::KEY_BACKSPACE},
        {"ctrl", K::KEY_CTRL}, {"shift", K::KEY_SHIFT},
    };
    for (const auto& k : keys)
        if (name == k.name) {
            out = k.code;
            return true;
        }
    return false;
}

EventDispatcher* dispatcher() { return eng::Director::getInstance()->getEventDispatcher(); }

// "ctrl+shift+z": the keys held (in order) and the key pressed and released among them.
bool keysFromName(const std::string& name, std::vector<EventKeyboard::KeyCode>& out) {
    out.clear();
    size_t start = 0;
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

void sendTouch(EventDispatcher::TouchPhase phase, const Vec2& p, int id = 0) {
    dispatcher()->queueTouches(phase, {{id, p}});
}

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

std::string boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

// ---- loading -------------------------------------------------------------------------------------

bool ScriptRunner::loadFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        eng::log("%s: the script cannot be read", path.c_str());
        return false;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 24)) text.append(buf, n);
    std::fclose(f);
    loadText(text, path);
    return true;
}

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
        if (!(words >> c.verb) || c.verb[0] == '#') continue;
        auto bad = [&](const char* why) { eng::log("%s:%d: %s; the line is skipped", name_.c_str(), lineNo, why); };
        std::string extra;
        if (c.verb == "wait") {
            if (!(words >> c.x) || !std::isfinite(c.x) || c.x < 0 || c.x > 1e6) { bad("wait needs a number of seconds"); continue; }
        } else if (c.verb == "tap" || c.verb == "down" || c.verb == "move" || c.verb == "up" || c.verb == "cancel") {
            if (!(words >> c.x >> c.y) || !std::isfinite(c.x) || !std::isfinite(c.y)) { bad("a point needs X and Y"); continue; }
            // a finger other than the first: "down X Y 1"
            if (c.verb != "tap" && words >> std::ws && !words.eof()) {
                if (!(words >> c.id) || c.id < 0 || c.id > 9) { bad("a finger id is 0 to 9"); continue; }
            }
        } else if (c.verb == "tapnode" || c.verb == "node" || c.verb == "shot" || c.verb == "key") {
            if (!(words >> c.arg)) { bad("a name is missing"); continue; }
            std::vector<EventKeyboard::KeyCode> codes;
            if (c.verb == "key" && !keysFromName(c.arg, codes)) { bad("unknown key name"); continue; }
        } else if (c.verb != "back" && c.verb != "pair" && c.verb != "dump" && c.verb != "quit" &&
                   c.verb != "kill" && c.verb != "background" && c.verb != "foreground") {
            bad("unknown command");
            continue;
        }
        if (words >> extra) { bad("unexpected text after the command"); continue; }
        commands_.push_back(c);
    }
}

// ---- running -------------------------------------------------------------------------------------

void ScriptRunner::tapAt(const Vec2& p) {
    steps_.push_back([p] { sendTouch(EventDispatcher::TouchPhase::Began, p); });
    steps_.push_back([p] { sendTouch(EventDispatcher::TouchPhase::Ended, p); });
}

void ScriptRunner::pairWhenInPlay(int framesLeft) {
    // a board still dealing or shuffling is waited for (up to framesLeft frames), as a player would
    auto* game = dynamic_cast<MainGame*>(NuvLayer::running());
    const bool dealing = game && game->board && game->board->getStep() != 2 && !game->curPopup;
    if (dealing && framesLeft > 0) {
        steps_.push_front([this, framesLeft] { pairWhenInPlay(framesLeft - 1); });
        return;
    }
    Vec2 a, b;
    if (!probe::freePair(a, b)) return;
    steps_.push_front([b] { sendTouch(EventDispatcher::TouchPhase::Ended, b); });
    steps_.push_front([b] { sendTouch(EventDispatcher::TouchPhase::Began, b); });
    steps_.push_front([a] { sendTouch(EventDispatcher::TouchPhase::Ended, a); });
    steps_.push_front([a] { sendTouch(EventDispatcher::TouchPhase::Began, a); });
}

void ScriptRunner::run(const Command& c) {
    eng::Director* director = eng::Director::getInstance();
    const std::string& v = c.verb;
    if (v == "wait") {
        waitFrames_ = std::lround(c.x / director->getAnimationInterval());
    } else if (v == "tap") {
        tapAt(Vec2{c.x, c.y});
    } else if (v == "down" || v == "move" || v == "up" || v == "cancel") {
        using Phase = EventDispatcher::TouchPhase;
        const Phase phase = v == "down" ? Phase::Began : v == "move" ? Phase::Moved : v == "up" ? Phase::Ended : Phase::Cancelled;
        const Vec2 p{c.x, c.y};
        const int id = c.id;
        steps_.push_back([phase, p, id] { sendTouch(phase, p, id); });
    } else if (v == "tapnode") {
        eng::Node* node = probe::findNode(c.arg);
        if (!node) eng::log("%s:%d: no node \"%s\" in the running scene", name_.c_str(), c.line, c.arg.c_str());
        else tapAt(probe::centreOf(node));
    } else if (v == "back" || v == "key") {
        std::vector<EventKeyboard::KeyCode> codes{EventKeyboard::KeyCode::KEY_BACK};
        if (v == "key") keysFromName(c.arg, codes);
        steps_.push_back([codes] {
            for (auto code : codes) dispatcher()->queueKey(code, true);
            for (size_t i = codes.size(); i-- > 0;) dispatcher()->queueKey(codes[i], false);
        });
    } else if (v == "pair") {
        pairWhenInPlay(static_cast<int>(std::lround(10.0 / director->getAnimationInterval())));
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
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step();
        return;
    }
    if (waitFrames_ > 0 && --waitFrames_ > 0) return;
    while (next_ < commands_.size() && !quitSent_) {
        run(commands_[next_++]);
        if (!steps_.empty()) {
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step();
            return;
        }
        if (waitFrames_ > 0) return;
    }
    if (quitAtEnd_ && !quitSent_ && finished()) {
        quitSent_ = true;
        eng::Director::getInstance()->end();
    }
}

// ---- probes --------------------------------------------------------------------------------------

namespace probe {

namespace {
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
    if (layer && layer->curPopup) {
        if (eng::Node* inPopup = findPath(layer->curPopup, path)) return inPopup;
    }
    return findPath(eng::Director::getInstance()->getRunningScene(), path);
}

eng::Node* findPath(eng::Node* node, const std::string& path) {
    size_t start = 0;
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
    if (auto* button = dynamic_cast<eng::ui::Button*>(node)) out += ",\"title\":" + plugins::jsonQuote(button->getTitleText());
    if (auto* box = dynamic_cast<eng::ui::CheckBox*>(node)) out += ",\"selected\":" + boolText(box->isSelected());
    if (auto* bar = dynamic_cast<eng::ui::LoadingBar*>(node)) out += ",\"percent\":" + num(bar->getPercent());
    return out + "}";
}

namespace {
// A point of the tile a finger can press: the board's own hit test finds this tile there (no tile
// drawn over it) and no control button lies on it (buttons take a press first). Tried from the
// centre outward; false when the tile is covered everywhere.
bool reachablePoint(MainGame* game, Card* card, Vec2& out) {
    static const float fractions[] = {0.5f, 0.35f, 0.65f, 0.2f, 0.8f};
    const eng::Size& size = card->getContentSize();
    const float offset = game->getPositionY();
    const auto& cards = game->board->cards;
    for (float fy : fractions) {
        for (float fx : fractions) {
            const Vec2 world = card->convertToWorldSpace(Vec2{size.width * fx, size.height * fy});
            const Vec2 local{world.x, world.y - offset};
            bool onButton = false;
            for (const char* name : {"btnShake", "btnUndo", "btnRedo", "btnChoice", "btnHint", "btnPause"})
                onButton = onButton || game->bContainPoint(childNamed(game->rootNode, name), local);
            if (onButton) continue;
            Card* top = nullptr;
            for (size_t i = cards.size(); i-- > 0;) {
                if (game->board->bContainPoint(cards.at(i), local)) {
                    top = cards.at(i);
                    break;
                }
            }
            if (top != card) continue;
            out = world;
            return true;
        }
    }
    return false;
}

// A clearing plan for the board as it stands: a depth-first search over the free pairs, best
// looking first (tiles stacked high and tiles with neighbours beside them), with the dead ends it
// has met remembered and a bound on its work. The plan is kept and followed while the board goes
// the way it said; an undo, a shuffle or a player's own match makes a new one.
class ClearingPlan {
public:
    // The next pair to take, or false when the search found no way (then any free pair will do).
    bool next(const board::Board& model, const eng::Vector<Card>& cards, Card*& a, Card*& b);

private:
    static constexpr size_t kMaxTiles = 512;
    static constexpr int kKinds = 64;   // kinds are 0 to 42 (flowers and seasons one kind each)
    using Mask = std::bitset<kMaxTiles>;
    struct Tile {
        int type = -1, worth = 0, number = -1;   // number: the model's
    };
    bool build(const board::Board& model, const eng::Vector<Card>& cards);
    bool isFree(int i, const Mask& gone) const;
    bool search(Mask& gone, int left);
    std::vector<Tile> tiles_;
    std::vector<Card*> order_;
    const board::Board* model_ = nullptr;
    std::vector<char> present_;   // by the model's number: on the board in the search
    std::unordered_set<Mask> deadEnds_;
    std::vector<std::pair<int, int>> path_, best_;
    long budget_ = 0;
    std::vector<std::pair<Card*, Card*>> plan_;
    size_t step_ = 0;
    size_t planTiles_ = 0;
    size_t failedAt_ = 0;   // tiles on the board when the last search gave up, 0 after a success
};

bool ClearingPlan::isFree(int i, const Mask&) const { return model_->freeAmong(tiles_[i].number, present_); }

bool ClearingPlan::search(Mask& gone, int left) {
    if (left == 0) return true;
    if (--budget_ < 0 || deadEnds_.count(gone)) return false;
    std::vector<int> free;
    for (int i = 0; i < static_cast<int>(tiles_.size()); ++i)
        if (!gone[i] && isFree(i, gone)) free.push_back(i);
    // A kind whose every remaining tile is free can be taken without a choice: nothing else
    // wants those tiles, and taking them only frees others.
    int remaining[kKinds] = {}, freeOfKind[kKinds] = {};
    for (int i = 0; i < static_cast<int>(tiles_.size()); ++i)
        if (!gone[i]) ++remaining[tiles_[i].type];
    for (int i : free) ++freeOfKind[tiles_[i].type];
    for (size_t x = 0; x < free.size(); ++x) {
        const int kind = tiles_[free[x]].type;
        if (freeOfKind[kind] != remaining[kind] || freeOfKind[kind] % 2) continue;
        for (size_t y = x + 1; y < free.size(); ++y) {
            if (tiles_[free[y]].type != kind) continue;
            gone[free[x]] = gone[free[y]] = true;
            present_[tiles_[free[x]].number] = present_[tiles_[free[y]].number] = 0;
            path_.push_back({free[x], free[y]});
            if (search(gone, left - 2)) return true;
            path_.pop_back();
            gone[free[x]] = gone[free[y]] = false;
            present_[tiles_[free[x]].number] = present_[tiles_[free[y]].number] = 1;
            deadEnds_.insert(gone);
            return false;
        }
    }
    std::vector<std::pair<int, std::pair<int, int>>> moves;
    for (size_t x = 0; x < free.size(); ++x)
        for (size_t y = x + 1; y < free.size(); ++y)
            if (tiles_[free[x]].type == tiles_[free[y]].type)
                moves.push_back({tiles_[free[x]].worth + tiles_[free[y]].worth, {free[x], free[y]}});
    std::stable_sort(moves.begin(), moves.end(), [](const auto& l, const auto& r) { return l.first > r.first; });
    for (const auto& m : moves) {
        gone[m.second.first] = gone[m.second.second] = true;
        present_[tiles_[m.second.first].number] = present_[tiles_[m.second.second].number] = 0;
        path_.push_back(m.second);
        if (search(gone, left - 2)) return true;
        path_.pop_back();
        gone[m.second.first] = gone[m.second.second] = false;
        present_[tiles_[m.second.first].number] = present_[tiles_[m.second.second].number] = 1;
        if (budget_ < 0) return false;
    }
    deadEnds_.insert(gone);
    return false;
}

bool ClearingPlan::build(const board::Board& model, const eng::Vector<Card>& cards) {
    plan_.clear();
    step_ = 0;
    planTiles_ = cards.size();
    if (cards.size() > kMaxTiles) return false;
    model_ = &model;
    order_.assign(cards.begin(), cards.end());
    tiles_.assign(order_.size(), Tile{});
    present_.assign(model.size(), 0);
    for (const Card* c : order_) present_[static_cast<size_t>(c->tile)] = 1;
    auto count = [&](const std::vector<int>& list) {
        int n = 0;
        for (int t : list) n += present_[static_cast<size_t>(t)];
        return n;
    };
    for (size_t i = 0; i < order_.size(); ++i) {
        const Card* c = order_[i];
        Tile& t = tiles_[i];
        if (c->type < 0 || c->type >= kKinds) return false;
        t.type = c->type;
        t.number = c->tile;
        t.worth = 8 * c->z + count(model.left(c->tile)) + count(model.right(c->tile)) + count(model.below(c->tile));
    }
    deadEnds_.clear();
    path_.clear();
    budget_ = 30000;
    Mask gone;
    const bool found = search(gone, static_cast<int>(order_.size()));
    for (const auto& [x, y] : path_) plan_.push_back({order_[x], order_[y]});
    deadEnds_.clear();
    return found;
}

bool ClearingPlan::next(const board::Board& model, const eng::Vector<Card>& cards, Card*& a, Card*& b) {
    // where the board stands on the plan: every pair taken since it was made is one step
    auto onPlan = [&] {
        if (cards.size() > planTiles_ || (planTiles_ - cards.size()) % 2) return false;
        step_ = (planTiles_ - cards.size()) / 2;
        if (step_ >= plan_.size()) return false;
        Card* x = plan_[step_].first;
        Card* y = plan_[step_].second;
        return cards.contains(x) && cards.contains(y) && x->bChoice() && y->bChoice();
    };
    if (!onPlan()) {
        // a search that found no way is not repeated for the next few moves: it is the costly kind
        if (failedAt_ && cards.size() + 6 >= failedAt_ && cards.size() <= failedAt_) return false;
        failedAt_ = 0;
        if (!build(model, cards)) {
            failedAt_ = cards.size();
            return false;
        }
        if (!onPlan()) return false;
    }
    a = plan_[step_].first;
    b = plan_[step_].second;
    return true;
}

}  // namespace

bool freePair(Vec2& first, Vec2& second) {
    auto* game = dynamic_cast<MainGame*>(NuvLayer::running());
    if (!game || !game->board || game->curPopup) return false;
    const auto& cards = game->board->cards;
    static ClearingPlan plan;
    Card* a = nullptr;
    Card* b = nullptr;
    if (game->board->isBuilt() && plan.next(game->board->model().board(), cards, a, b) && reachablePoint(game, a, first) && reachablePoint(game, b, second)) return true;
    // no way to clear the board from here (or the planned tiles are out of reach): any free pair
    for (size_t i = 0; i < cards.size(); ++i) {
        a = cards.at(i);
        if (!a->bChoice() || !reachablePoint(game, a, first)) continue;
        for (size_t j = i + 1; j < cards.size(); ++j) {
            b = cards.at(j);
            if (b->bChoice() && b->type == a->type && reachablePoint(game, b, second)) return true;
        }
    }
    return false;
}

std::string dumpState() {
    GameData* data = GameData::getInstance();
    NuvLayer* layer = NuvLayer::running();
    auto* game = dynamic_cast<MainGame*>(layer);
    GamePlay* board = game ? game->board : nullptr;
    std::string o = "{";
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
    field("cards", std::to_string(board ? static_cast<long>(board->cards.size()) : -1L));
    const bool built = board && board->isBuilt();
    field("deal", std::to_string(game ? game->playSetup.deal : -1L));
    field("undoable", std::to_string(built ? board->model().board().undoable() : 0));
    field("redoable", std::to_string(built ? board->model().board().redoable() : 0));
    // the tiles on the board as the player sees them, in play order: [tile, x, y, z, kind, picture]
    std::string tiles = "[";
    if (board) {
        for (const Card* c : board->cards) {
            if (tiles.size() > 1) tiles += ',';
            tiles += "[" + std::to_string(c->tile) + "," + std::to_string(c->x) + "," + std::to_string(c->y) + "," +
                     std::to_string(c->z) + "," + std::to_string(c->type) + "," + std::to_string(c->idx) + "]";
        }
    }
    field("board", tiles + "]");
    field("record", built ? board::toJson(board::recordOf(board->model())) : std::string("null"));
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
    const bool valid = r >= 0 && r < 6 && s >= 0 && s < 72;
    field("stageState", std::to_string(valid ? static_cast<int>(data->stageState[r][s]) : 0));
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
    field("stats", Stats::getInstance()->statsJson());
    field("daily", Stats::getInstance()->dailyJson());
    field("frame", std::to_string(eng::Director::getInstance()->getTotalFrames()));
    field("drawn", std::to_string(eng::Director::getInstance()->getDrawnFrames()));
    std::string decodes = "{";
    for (const auto& [name, count] : eng::Texture2D::decodeCounts())
        decodes += (decodes.size() > 1 ? "," : "") + plugins::jsonQuote(name) + ":" + std::to_string(count);
    field("decodes", decodes + "}");
    return o + "}";
}

void registerHooks() {
    eng::hooks::registerQuery("dump", [](const std::string&) { return dumpState(); });
    eng::hooks::registerQuery("node", [](const std::string& path) { return describeNode(path); });
    eng::hooks::registerQuery("hint", [](const std::string&) {
        Vec2 a, b;
        if (!freePair(a, b)) return std::string("{\"pair\":false}");
        return "{\"pair\":true,\"x1\":" + num(a.x) + ",\"y1\":" + num(a.y) + ",\"x2\":" + num(b.x) + ",\"y2\":" + num(b.y) + "}";
    });
}

}  // namespace probe
