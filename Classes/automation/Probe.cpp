/*
 * Answers questions about the running game for tools and tests: where a node is, which tiles to
 * press next, and what the whole state looks like as JSON. Node lookups walk the scene tree by
 * name, starting in an open popup. The pair functions decide on the board model, by tile number,
 * then map each number to its card and look for a point on it that a finger can reach. They need a
 * built board with no popup open and return false otherwise. No touches are sent from here;
 * callers get points or text, and registerHooks offers part of this as named queries.
 */
#include "Probe.h"

#include <cstdio>
#include <vector>

#include "Board.h"
#include "Card.h"
#include "ClearingPlan.h"
#include "GameData.h"
#include "GamePlay.h"
#include "HintAdvisor.h"
#include "MainGame.h"
#include "NodeUtil.h"
#include "NuvLayer.h"
#include "NuvSound.h"
#include "Replay.h"
#include "Stage.h"
#include "Stats.h"
#include "World.h"
#include "plugins/Ads.h"
#include "plugins/Analytics.h"
#include "plugins/GameServices.h"
#include "plugins/Store.h"

using eng::Vec2;

namespace {

// Three decimals are kept, so 0.98765 is written as "0.988". Two states that differ by less than
// that can give the same text.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// JSON needs the words; a bool passed to to_string would come out as 1 or 0.
std::string boolText(bool b) { return b ? "true" : "false"; }

}   // namespace

namespace probe {

namespace {
// The order of children decides between equal names: everything under the first child is searched
// before the second child is looked at.
eng::Node* findByName(eng::Node* root, const std::string& name) {
    if (!root) return nullptr;
    for (eng::Node* c : root->getChildren()) {
        if (c->getName() == name) return c;
        if (eng::Node* found = findByName(c, name)) return found;
    }
    return nullptr;
}
}   // namespace

eng::Node* findNode(const std::string& path) {
    // the open popup first: it is what a player sees on top
    NuvLayer* layer = NuvLayer::running();
    // The popup must hold the complete path to win. A path found there only in part is searched
    // for afresh from the running scene.
    if (layer && layer->curPopup) {
        if (eng::Node* inPopup = findPath(layer->curPopup, path)) return inPopup;
    }
    return findPath(eng::Director::getInstance()->getRunningScene(), path);
}

// The parts narrow the search step by step, and a part that is not found makes node null, which
// ends the loop and is the result. Levels between two parts may be left out of the path.
eng::Node* findPath(eng::Node* node, const std::string& path) {
    size_t start = 0;
    while (node && start <= path.size()) {
        const size_t slash = path.find('/', start);
        // For "a/b" the first round cuts "a" from 0 up to the slash at 1, and the second starts at
        // 2 and takes the rest.
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        node = findByName(node, part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return node;
}

// Half the content size is the middle in the node's own space; the conversion turns it into the
// world point a touch would use.
Vec2 centreOf(const eng::Node* node) {
    const eng::Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2{s.width / 2, s.height / 2});
}

// An absent node is an answer, not an error: the object then holds only the path and
// "found":false. Callers should test found before reading any other field.
std::string describeNode(const std::string& path) {
    eng::Node* node = findNode(path);
    std::string out = "{\"node\":" + eng::jsonQuote(path);
    if (!node) return out + ",\"found\":false}";
    const Vec2 c = centreOf(node);
    out += ",\"found\":true,\"x\":" + num(node->getPositionX()) + ",\"y\":" + num(node->getPositionY());
    out += ",\"centreX\":" + num(c.x) + ",\"centreY\":" + num(c.y);
    out += ",\"width\":" + num(node->getContentSize().width) + ",\"height\":" + num(node->getContentSize().height);
    out += ",\"scale\":" + num(node->getScale()) + ",\"opacity\":" + std::to_string(node->getOpacity());
    out += ",\"visible\":" + boolText(node->isVisible());
    // Each cast is tried separately, and the field is added only when the node is of that class.
    if (auto* text = dynamic_cast<eng::ui::Text*>(node)) out += ",\"text\":" + eng::jsonQuote(text->getString());
    if (auto* button = dynamic_cast<eng::ui::Button*>(node))
        out += ",\"title\":" + eng::jsonQuote(button->getTitleText());
    if (auto* box = dynamic_cast<eng::ui::CheckBox*>(node)) out += ",\"selected\":" + boolText(box->isSelected());
    if (auto* bar = dynamic_cast<eng::ui::LoadingBar*>(node)) out += ",\"percent\":" + num(bar->getPercent());
    return out + "}";
}

namespace {
// A point of the tile a finger can press: the board's own hit test finds this tile there (no tile
// drawn over it) and no control button lies on it (buttons take a press first). Tried from the
// centre outward; false when the tile is covered everywhere.
bool reachablePoint(MainGame* game, Card* card, Vec2& out) {
    // The same five fractions serve both directions, which makes 25 points, and the centre is the
    // first. The outermost are a fifth of the size in from the edge, so a tile showing only a
    // thinner strip counts as covered.
    static const float fractions[] = {0.5f, 0.35f, 0.65f, 0.2f, 0.8f};
    const eng::Size& size = card->getContentSize();
    const float offset = game->getPositionY();
    const auto& cards = game->board->cards;
    for (float fy : fractions) {
        for (float fx : fractions) {
            const Vec2 world = card->convertToWorldSpace(Vec2{size.width * fx, size.height * fy});
            // Only the height differs between the two points: the hit tests leave out the layer's
            // vertical position, while a touch includes it.
            const Vec2 local{world.x, world.y - offset};
            bool onButton = false;
            // The buttons come from MainGame's own list, so a control added there is avoided here
            // too.
            for (const char* name : MainGame::kControls)
                onButton = onButton || game->bContainPoint(childNamed(game->rootNode, name), local);
            if (onButton) continue;
            Card* top = nullptr;
            // Scans from the last card, the one drawn on top, and stops at the first hit. Asking
            // only whether this card contains the point would miss a card lying over it.
            for (size_t i = cards.size(); i-- > 0;) {
                if (game->board->bContainPoint(cards.at(i), local)) {
                    top = cards.at(i);
                    break;
                }
            }
            // Also skips a point where no card was hit, as top is then null.
            if (top != card) continue;
            out = world;
            return true;
        }
    }
    return false;
}

}   // namespace

// Prefers the next step of a plan that clears the board and falls back to the first free pair
// within reach. tiles may be null; otherwise it receives the two tile numbers on success. On false
// the points may hold leftovers from tiles that were tried, so use them only after true.
bool freePair(Vec2& first, Vec2& second, int* tiles) {
    auto* game = dynamic_cast<MainGame*>(NuvLayer::running());
    // The model is read only after isBuilt has said yes, so this test must stay ahead of the lines
    // below.
    if (!game || !game->board || !game->board->isBuilt() || game->curPopup) return false;
    const board::Board& model = game->board->model().board();
    // A tile number indexes tiles directly. The cards list cannot be used for this, as it is in
    // play order and its positions are not tile numbers.
    auto cardOf = [game](int tile) { return game->board->tiles.at(static_cast<size_t>(tile)); };
    // Lives between calls, so a board that goes the planned way is answered without a new search.
    // The plan checks the board it is given on each call, so an undo, a shuffle or a new play
    // needs no reset here.
    static ClearingPlan plan;
    int a = -1, b = -1;
    // The plan knows nothing of the screen, so both tiles are still tested for a point a finger
    // can press. If the second fails, first has already been written; the fallback overwrites it.
    if (plan.next(model, a, b) && reachablePoint(game, cardOf(a), first) && reachablePoint(game, cardOf(b), second)) {
        if (tiles) tiles[0] = a, tiles[1] = b;
        return true;
    }
    // no way to clear the board from here (or the planned tiles are out of reach): any free pair
    const std::vector<int>& order = model.order();
    for (size_t i = 0; i < order.size(); ++i) {
        // Tested once for the outer tile, before it is paired with the others, because the point
        // search is the slow part.
        if (!model.isFree(order[i]) || !reachablePoint(game, cardOf(order[i]), first)) continue;
        for (size_t j = i + 1; j < order.size(); ++j)
            if (model.check(order[i], order[j]) == board::MoveError::None &&
                reachablePoint(game, cardOf(order[j]), second)) {
                if (tiles) tiles[0] = order[i], tiles[1] = order[j];
                return true;
            }
    }
    return false;
}

// Looks for a legal move that spoils a board which could still be cleared, for trying out what the
// game does in a dead end. When no such move is found it returns an ordinary pair, so true alone
// does not mean that the move leads to one.
bool deadEndPair(Vec2& first, Vec2& second) {
    auto* game = dynamic_cast<MainGame*>(NuvLayer::running());
    if (!game || !game->board || !game->board->isBuilt() || game->curPopup) return false;
    const board::Board& model = game->board->model().board();
    constexpr uint64_t kBudget = 20000;   // a verdict the budget leaves open counts as no dead end
    // From a board that is already lost no move can be the one that spoils it, so there is nothing
    // to offer.
    if (clearsFrom(model, kBudget) == 0) return false;
    auto cardOf = [game](int tile) { return game->board->tiles.at(static_cast<size_t>(tile)); };
    const std::vector<int>& order = model.order();
    for (size_t i = 0; i < order.size(); ++i) {
        if (!model.isFree(order[i])) continue;
        for (size_t j = i + 1; j < order.size(); ++j) {
            if (model.check(order[i], order[j]) != board::MoveError::None) continue;
            // The match is played on a copy, which leaves the board on screen and its undo history
            // alone. Each pair starts from a fresh copy.
            board::Board after = model;
            const board::Outcome o = after.match(order[i], order[j]);
            // A move that clears the board or brings a shuffle is no dead end. These two are
            // tested first because clearsFrom may use its full budget for every pair, which makes
            // this function slow on a board with many free pairs.
            if (o.cleared || o.shuffled || clearsFrom(after, kBudget) != 0) continue;
            // If either tile is out of reach, the search goes on to the next spoiling pair.
            if (reachablePoint(game, cardOf(order[i]), first) && reachablePoint(game, cardOf(order[j]), second)) return true;
        }
    }
    return freePair(first, second);
}

// Gives the points of the pair the game last advised, without working out a hint of its own. It
// returns false when the last advice was not a pair.
bool hintedPair(Vec2& first, Vec2& second) {
    auto* game = dynamic_cast<MainGame*>(NuvLayer::running());
    if (!game || !game->board || !game->board->isBuilt() || game->curPopup) return false;
    const HintAdvice& h = game->board->lastHint();
    if (h.kind != HintAdvice::Kind::Pair) return false;
    // The advice may be older than the board: a match or an undo since then can have removed or
    // blocked one of its tiles. Checking it against the present model keeps a stale hint from
    // being pressed.
    if (game->board->model().board().check(h.pair.first, h.pair.second) != board::MoveError::None) return false;
    auto cardOf = [game](int tile) { return game->board->tiles.at(static_cast<size_t>(tile)); };
    return reachablePoint(game, cardOf(h.pair.first), first) && reachablePoint(game, cardOf(h.pair.second), second);
}

// Collects everything in one pass into a single object, so all values belong to the same moment.
// Fields without a source get a neutral value such as 0, -1 or an empty string.
std::string dumpState() {
    GameData* data = GameData::getInstance();
    NuvLayer* layer = NuvLayer::running();
    auto* game = dynamic_cast<MainGame*>(layer);
    GamePlay* board = game ? game->board : nullptr;
    std::string o = "{";
    // Names and values are written without escaping. Text must come in through jsonQuote, while
    // numbers, true, false and ready-made arrays or objects go in bare.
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
    // A board can exist before it is built. The model-based fields use this flag, where the plain
    // ones only ask whether board is set.
    const bool built = board && board->isBuilt();
    field("deal", std::to_string(game ? game->dealSetup().deal : -1L));   // the deal shown
    field("freePairs", std::to_string(built ? board->model().board().freePairs() : 0));
    field("undoable", std::to_string(built ? board->model().board().undoable() : 0));
    field("redoable", std::to_string(built ? board->model().board().redoable() : 0));
    // the tiles on the board as the player sees them, in play order: [tile, x, y, z, kind, picture]
    std::string tiles = "[";
    if (board) {
        for (const Card* c : board->cards) {
            // A length of 1 means only the opening bracket is there, so the first tile gets no
            // comma before it.
            if (tiles.size() > 1) tiles += ',';
            tiles += "[" + std::to_string(c->tile) + "," + std::to_string(c->x) + "," + std::to_string(c->y) + "," +
                     std::to_string(c->z) + "," + std::to_string(c->type) + "," + std::to_string(c->idx) + "]";
        }
    }
    field("board", tiles + "]");
    // what the play did so far, as its replay record
    field("record", built ? board::toJson(board::recordOf(board->model())) : std::string("null"));
    field("selected", std::to_string(board ? board->selectCount : 0));
    field("cursor", std::to_string(board ? board->cursorTile() : -1));
    // the player's view: the zoom over the fitted view, the board's centre where a tap would land
    const BoardView* view = board ? &board->boardView() : nullptr;
    // view is set only when board is, and board only when game is, so game can be used here
    // without a test of its own. The layer's height is added to get from the board's coordinates
    // to those of a tap.
    const Vec2 centre = view ? view->boxCentre() + Vec2{0, game->getPositionY()} : Vec2{};
    field("boardScale", num(view ? view->zoom() : 1));
    field("boardX", num(centre.x));
    field("boardY", num(centre.y));
    // the tiles' box there: [left, bottom, right, top]
    std::string box = "[]";
    if (view) {
        const eng::Rect r = view->layerBox();
        const float dy = game->getPositionY();
        // Both vertical edges get the same shift and the horizontal ones none, so the box keeps
        // its size. Without a board the array is empty rather than four zeros.
        box = "[" + num(r.getMinX()) + "," + num(r.getMinY() + dy) + "," + num(r.getMaxX()) + "," + num(r.getMaxY() + dy) + "]";
    }
    field("boardBox", box);
    field("boardVisible", boolText(board && !board->boardHidden() && board->boardNode && board->boardNode->isVisible()));
    field("timeLeft", num(game ? game->timeLeft : 0));
    field("elapsed", num(game ? game->timeElapsed : 0));
    field("stars", std::to_string(data->playStars));
    field("score", std::to_string(data->playScore));
    field("time", eng::jsonQuote(data->playTimeText));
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
    field("background", eng::jsonQuote(background));
    field("choice", boolText(board ? board->getChoice() : false));
    field("boardVisible", boolText(board ? board->isBoardShown() : false));
    const int r = data->roundIndex, s = data->stageIndex;
    // Round and stage are used as array indexes below, so anything outside 6 rounds of 72 stages
    // is answered with 0 or an empty string instead of being looked up.
    const bool valid = r >= 0 && r < 6 && s >= 0 && s < 72;
    field("stageState", std::to_string(valid ? static_cast<int>(data->stageState[r][s]) : 0));
    // At s = 70 this reads stage 71, the last one; at s = 71 there is none after it and 0 is
    // written.
    field("nextState", std::to_string(valid && s < 71 ? static_cast<int>(data->stageState[r][s + 1]) : 0));
    field("bestScore", std::to_string(valid ? data->getBestScore(r, s) : 0));
    field("bestTime", eng::jsonQuote(valid ? data->getBestTime(r, s) : std::string()));
    field("starCounter", std::to_string(data->starCounter));
    field("reviewCounter", std::to_string(data->reviewCounter));
    field("reviewDone", boolText(data->reviewDone));
    field("runPlays", std::to_string(data->runPlayCount));
    field("totalPlays", std::to_string(data->totalPlayCount));
    field("prevScene", std::to_string(data->prevScene));
    field("language", std::to_string(data->languageIndex));
    // At most one of the two casts below succeeds for a screen that is either a World or a Stage;
    // on other screens -1 remains.
    int page = -1;
    if (auto* w = dynamic_cast<World*>(layer)) page = w->pageIndex;
    if (auto* st = dynamic_cast<Stage*>(layer)) page = st->pageIndex;
    field("page", std::to_string(page));
    eng::Node* body = layer && layer->curPopup ? layer->curPopup->body() : nullptr;
    field("panelX", num(body ? body->getPositionX() : 0));
    field(
        "panelOpacity",
        std::to_string(layer && layer->curPopup && layer->curPopup->panel ? layer->curPopup->panel->getOpacity() : 0));
    field("banner", boolText(plugins::Ads::getInstance()->isBannerShown()));
    field("gameoverCached", std::to_string(plugins::Ads::getInstance()->callCount("cache gameover")));
    field("gameoverShown", std::to_string(plugins::Ads::getInstance()->callCount("show gameover")));
    field("adPending", boolText(data->popupAdPending));
    auto* services = plugins::GameServices::getInstance();
    field("signedIn", boolText(services->isSignedIn()));
    field("signInRequests", std::to_string(services->signInRequests()));
    field("url", eng::jsonQuote(plugins::Store::lastOpened()));
    // The title is read only while the overlay is up, so an old title cannot be mistaken for an
    // open overlay.
    field("overlay", eng::jsonQuote(services->isOverlayShown() ? services->overlayTitle() : std::string()));
    field("overlayBoard", eng::jsonQuote(services->isOverlayShown() ? services->overlayBoard() : std::string()));
    field("bgmStarted", boolText(NuvSound::getInstance()->bgmStarted));
    field("focus", eng::jsonQuote(layer ? layer->focusedName() : std::string()));
    // what a screen reader was told last, and how many times it was told anything
    const eng::Application* app = eng::Application::getInstance();
    field("announce", eng::jsonQuote(app ? app->lastAnnouncement() : std::string()));
    field("announcements", std::to_string(app ? app->announcementCount() : 0));
    field("reducedMotion", boolText(app && app->reducedMotion()));
    // The text is already JSON, so it goes in unquoted and becomes a nested value.
    field("stats", Stats::getInstance()->statsJson());
    field("daily", Stats::getInstance()->dailyJson());
    field("frame", std::to_string(eng::Director::getInstance()->getTotalFrames()));
    field("drawn", std::to_string(eng::Director::getInstance()->getDrawnFrames()));
    std::string decodes = "{";
    // One entry for each name in the decode counts, so a test can see whether a picture was
    // decoded more often than expected.
    for (const auto& [name, count] : eng::Texture2D::decodeCounts())
        decodes += (decodes.size() > 1 ? "," : "") + eng::jsonQuote(name) + ":" + std::to_string(count);
    field("decodes", decodes + "}");
    // What the game holds: live objects and everything kept in caches and records. Taken at the same
    // point of two plays of one deal, each count must be the same (the memory test).
    eng::Director* director = eng::Director::getInstance();
    // Only the null audio engine has this list of calls. With another engine the cast gives null
    // and audioCalls is 0.
    auto* nullAudio = dynamic_cast<eng::NullAudioEngine*>(eng::AudioEngine::getInstance());
    // A count that grows from one play to the next names the holder that keeps something. A new
    // cache or record should get a line here, or its growth goes unnoticed.
    const std::pair<const char*, size_t> held[] = {
        {"refs", eng::Ref::liveObjectCount()},
        {"autoreleased", eng::AutoreleasePool::getInstance()->size()},
        {"textures", director->getTextureCache()->getTextureCount()},
        {"spriteFrames", eng::SpriteFrameCache::getInstance()->getSpriteFrameCount()},
        {"actions", director->getActionManager()->count()},
        {"schedules", director->getScheduler()->count()},
        {"listeners", director->getEventDispatcher()->getListenerCount()},
        {"audioCalls", nullAudio ? nullAudio->calls.size() : 0},
        {"adCalls", plugins::Ads::getInstance()->calls().size()},
        {"analyticsSent", plugins::Analytics::getInstance()->sent().size()},
    };
    std::string census = "{";
    // The first entry opens with a quote alone and later ones with a comma and a quote, which
    // gives {"refs":1,"autoreleased":2} for counts of 1 and 2.
    for (const auto& [name, count] : held) census += (census.size() > 1 ? ",\"" : "\"") + std::string(name) + "\":" + std::to_string(count);
    field("held", census + "}");
    return o + "}";
}

void registerHooks() {
    eng::hooks::registerQuery("dump", [](const std::string&) { return dumpState(); });
    eng::hooks::registerQuery("node", [](const std::string& path) { return describeNode(path); });
    // Beyond the two points, the answer carries the tile numbers as a and b, which match the first
    // number of each entry in the dump's board field. Asking can start a plan search, so it may
    // take longer than the other queries.
    eng::hooks::registerQuery("hint", [](const std::string&) {
        Vec2 a, b;
        int tiles[2] = {-1, -1};
        // Without a pair the answer has no coordinates at all, so pair must be read first.
        if (!freePair(a, b, tiles)) return std::string("{\"pair\":false}");
        return "{\"pair\":true,\"x1\":" + num(a.x) + ",\"y1\":" + num(a.y) + ",\"x2\":" + num(b.x) +
               ",\"y2\":" + num(b.y) + ",\"a\":" + std::to_string(tiles[0]) + ",\"b\":" + std::to_string(tiles[1]) + "}";
    });
}

}   // namespace probe
