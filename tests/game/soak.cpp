// The soak: a seeded bot plays the whole game headless, play after play, mixing matches, hints,
// shuffles, undos, pauses, option changes, replays and scene changes. After every play the settings
// file must be a valid flat JSON object of the store's keys. Run under the asan preset, any leak or
// sanitizer report fails it. MAHJONG_SOAK_PLAYS sets the number of plays (default 30);
// MAHJONG_SOAK_SEED the bot's seed.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "AppDelegate.h"
#include "GameRun.h"
#include "GameData.h"
#include "GamePlay.h"
#include "MainGame.h"
#include "NodeUtil.h"
#include "NuvLayer.h"
#include "Probe.h"
#include "ScriptRunner.h"
#include "plugins/Ads.h"
#include "plugins/GameServices.h"

namespace fs = std::filesystem;
using eng::EventDispatcher;
using eng::Vec2;

namespace {

// The process's own written pages (Private_Dirty), 0 where /proc has no smaps_rollup.
double privateDirtyMb() {
    std::ifstream in("/proc/self/smaps_rollup");
    std::string key;
    double kb = 0, total = 0;
    while (in >> key) {
        // After a matching number the unit "kB" is read as the next key and skipped with the rest
        // of its line. Values are in kB, so the sum is divided by 1024.
        if (key == "Private_Dirty:" && in >> kb) total += kb;
        else in.ignore(1 << 10, '\n');
    }
    return total / 1024;
}

// Plays through a queue of small steps, one per frame. Only when the queue is empty does it look
// at the screen, choose an action and queue the touches, keys and waits for it. Choices come from
// one seeded generator, so adding or reordering a draw changes everything a given seed does
// afterwards.
class Bot {
public:
    Bot(unsigned seed, int plays, std::string settingsPath)
        : rng_(seed), playsWanted_(plays), settingsPath_(std::move(settingsPath)) {}

    void onFrame();
    int plays() const { return plays_; }
    int failures() const { return failures_; }

private:
    // Gives 0 to n - 1; n must be at least 1, so callers check for empty lists first.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return pick(100) < percent; }
    // Press and release are separate steps, so they reach the game in different frames.
    void tap(const Vec2& p) {
        steps_.push_back([p] { send(EventDispatcher::TouchPhase::Began, p); });
        steps_.push_back([p] { send(EventDispatcher::TouchPhase::Ended, p); });
    }
    // The node is looked up and its centre taken now, while the touches come in later frames; no
    // node pointer is kept across them. A missing node queues nothing and returns false, which
    // most callers ignore: the bot then simply waits and chooses again.
    bool tapNode(const std::string& path) {
        eng::Node* n = probe::findNode(path);
        if (!n) return false;
        tap(probe::centreOf(n));
        return true;
    }
    void back() {
        steps_.push_back([] {
            auto* d = eng::Director::getInstance()->getEventDispatcher();
            d->queueKey(eng::EventKeyboard::KeyCode::KEY_BACK, true);
            d->queueKey(eng::EventKeyboard::KeyCode::KEY_BACK, false);
        });
    }
    // Each empty step uses up one frame.
    void idle(int frames) {
        for (int i = 0; i < frames; ++i) steps_.push_back([] {});
    }
    static void send(EventDispatcher::TouchPhase phase, const Vec2& p) {
        eng::Director::getInstance()->getEventDispatcher()->queueTouches(phase, {{0, p}});
    }
    void checkSettings();
    // Counts and prints the fault but lets the run go on; the count decides the exit code at the
    // end.
    void fail(const std::string& why) {
        ++failures_;
        std::fprintf(stderr, "soak: play %d: %s\n", plays_, why.c_str());
    }

    void onPopup(NuvLayer* layer);
    void onPlay(MainGame* game);

    std::mt19937 rng_;
    int playsWanted_;
    int plays_ = 0;
    int failures_ = 0;
    std::string settingsPath_;
    std::deque<std::function<void()>> steps_;
    // The layer seen last, of whatever scene, not just a play. It is only compared, never
    // dereferenced, since that layer may be gone by then.
    const void* lastGame_ = nullptr;
    bool ending_ = false;
    int framesOutOfPlay_ = 0;   // frames of this play with the board not taking touches
};

// Stops at the first fault of the file's shape, so one damaged file counts once; only the two
// range checks at the end can both report.
void Bot::checkSettings() {
    std::ifstream in(settingsPath_);
    if (!in) return fail("no settings file");
    std::stringstream ss;
    ss << in.rdbuf();
    auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("settings.json is not a JSON object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!(it->is_string() || it->is_number_integer() || it->is_boolean())) return fail("bad value of " + it.key());
    // Six rounds, A0 to A5, with one character per stage. The states are the byte values 1 to 6,
    // not digits: the character '1' is 49 and fails.
    for (int r = 0; r < 6; ++r) {
        const std::string key = "A" + std::to_string(r);
        if (!j.contains(key) || !j[key].is_string()) return fail("missing " + key);
        const std::string states = j[key];
        if (states.size() != 72) return fail(key + " is not 72 states long");
        for (char c : states)
            if (c < 1 || c > 6) return fail(key + " holds a state outside 1..6");
    }
    // The options may be absent; only a stored value has to be in range.
    if (j.contains("C4") && (j["C4"] < 0 || j["C4"] > 3)) fail("theme out of range");
    if (j.contains("C5") && (j["C5"] < 0 || j["C5"] > 2)) fail("tile set out of range");
}

// Picks one way out of the open popup, or for the options and pause popups perhaps a change of
// setting. The void casts give both arms of a conditional the same type, as back() returns
// nothing.
void Bot::onPopup(NuvLayer* layer) {
    switch (layer->openPopupType) {
    case POPUP_EXIT: chance(50) ? back() : (void)tapNode("btnNo"); break;
    case POPUP_REVIEW: chance(30) ? back() : (void)tapNode(chance(50) ? "btnNo" : "btnYes"); break;
    case POPUP_HELP: chance(50) ? back() : (void)tapNode("btnBack"); break;
    case POPUP_RESULT: {
        // Of ten draws five go on to the next stage, three replay, one opens the menu and one uses
        // the back key.
        const int r = pick(10);
        if (r < 5) tapNode("btnNext");
        else if (r < 8) tapNode("btnReplay");
        else if (r < 9) tapNode("btnMenu");
        else back();
        break;
    }
    case POPUP_SETTING:
    case POPUP_PAUSE: {
        static const char* const rows[] = {"cbBgm", "cbSnd", "cbZoom", "btnThemeL", "btnThemeR", "btnTileL", "btnTileR"};
        // 0 to 6 change a row. From 7 on, the options popup is left by the back key or a button,
        // while pause also spreads over replay, menu and play. With 16, for example, options tries
        // the back key or btnPlay, but pause always tries btnPlay.
        const int r = pick(20);
        if (r < 7) tapNode(rows[r]);
        else if (r < 12 || layer->openPopupType == POPUP_SETTING) chance(50) ? back() : (void)tapNode(r < 10 ? "btnBack" : "btnPlay");
        else if (r < 14) tapNode("btnReplay");
        else if (r < 15) tapNode("btnMenu");
        else tapNode("btnPlay");
        break;
    }
    default: back(); break;
    }
    // Between 6 and 25 frames, so that the popup can react before the next choice.
    idle(6 + pick(20));
}

// Makes one move on a board in play, or waits while it is dealing or shuffling. It queues its own
// waits, which is why onFrame returns right after calling it.
void Bot::onPlay(MainGame* game) {
    GamePlay* board = game->board;
    if (!board || board->getStep() != 2) {
        // a deal or a shuffle lasts a few seconds; a board that never comes into play is a fault,
        // and the player's way out is the pause popup
        framesOutOfPlay_ += 6;
        // Each visit costs this frame and the five idle ones queued below, hence the 6. At 60
        // frames a second the limit is 1800, passed on the 301st visit in a row.
        if (framesOutOfPlay_ > 60 * 30) {
            fail("the board has not come into play for 30 seconds");
            framesOutOfPlay_ = 0;
            back();
            idle(20);
            // Looked up only when this step runs, because the button belongs to the popup that the
            // back key has yet to open. The touches it queues go behind the idle frames added
            // below.
            steps_.push_back([this] { tapNode("btnMenu"); });
        }
        return idle(5);
    }
    framesOutOfPlay_ = 0;
    // Out of 100: 70 match a pair, 4 hint, 3 shake, 7 undo, 3 choice, 3 pause, 6 tap at random and
    // 4 rest for 60 frames.
    const int r = pick(100);
    Vec2 a, b;
    if (r < 70) {
        // Without a free pair nothing is tapped; the bot waits and draws again, and may then hit
        // the shake button.
        if (probe::freePair(a, b)) {
            tap(a);
            tap(b);
        }
        idle(pick(30));
    } else if (r < 74) tapNode("btnHint");
    else if (r < 77) tapNode("btnShake");
    else if (r < 84) tapNode("btnUndo");
    else if (r < 87) tapNode("btnChoice");
    else if (r < 90) chance(50) ? (void)tapNode("btnPause") : back();
    else if (r < 96) {
        tap(Vec2{static_cast<float>(pick(1024)), static_cast<float>(pick(576))});   // anywhere
    } else {
        idle(60);
    }
}

// The order matters: queued steps finish first, then an overlay is dealt with, then a scene change
// is noted, and only then does a popup or the scene itself get an action.
void Bot::onFrame() {
    if (!steps_.empty()) {
        // Taken off the queue before it runs, since a step may queue further steps.
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step();
        return;
    }
    if (ending_) return;
    auto* services = plugins::GameServices::getInstance();
    if (services->isOverlayShown()) return tap(Vec2{512, 300});
    NuvLayer* layer = NuvLayer::running();
    if (!layer) return;
    // Null in every scene but a play, which is how plays are told apart below.
    auto* game = dynamic_cast<MainGame*>(layer);
    if (layer != lastGame_) {
        // a new scene: the last one has left and written the store
        if (lastGame_) checkSettings();
        lastGame_ = layer;
        framesOutOfPlay_ = 0;
        // The counter moves only when a play is entered, as the test of game comes first. It
        // counts plays begun, including the current one.
        if (game && ++plays_ % 50 == 0) {
            // the benchmark compares what the process holds besides the pictures of the options chosen
            std::fprintf(stderr, "soak: play %d of %d, private %.1f MB, pictures %.1f MB\n", plays_, playsWanted_,
                         privateDirtyMb(),
                         eng::Director::getInstance()->getTextureCache()->getPixelBytes() / 1048576.0);
        }
        // Entering one play beyond those wanted ends the run, so the last wanted play has been
        // left and its settings checked just above. With 30 wanted, the 31st is not played.
        if (game && plays_ > playsWanted_) {
            ending_ = true;
            eng::Director::getInstance()->end();
            return;
        }
    }
    // A popup goes before its scene: the buttons under it are not the ones to press.
    if (layer->curPopup) return onPopup(layer);
    GameData* data = GameData::getInstance();
    switch (layer->sceneType) {
    case SCENE_TITLE: chance(5) ? back() : (void)tapNode("btnStart"); break;
    case SCENE_WORLD: {
        const int r = pick(20);
        if (r == 0) tapNode("btnOpt");
        else if (r == 1) tapNode("btnHelp");
        else if (r == 2) tapNode("btnLeader");
        else if (r == 3) back();
        else if (r == 4) steps_.push_back([] { send(EventDispatcher::TouchPhase::Began, Vec2{800, 300}); }),
                         steps_.push_back([] { send(EventDispatcher::TouchPhase::Ended, Vec2{200, 300}); });
        else tapNode("sprRound" + std::to_string(pick(6)) + "/round");
        break;
    }
    case SCENE_STAGE: {
        const int r = pick(20);
        if (r == 0) tapNode("btnOpt");
        else if (r == 1) back();
        else if (r == 2) tapNode("btnHelp");
        else {
            // an open stage on the page shown
            const int page = data->stageIndex / 24 > 2 ? 2 : data->stageIndex / 24;
            std::vector<int> open;
            // Page 1 holds stages 24 to 47. An index of 72, when all stages are cleared, would
            // give page 3 and is held at 2. State 1 is a locked stage; anything above it can be
            // played.
            for (int i = 24 * page; i < 24 * page + 24; ++i)
                if (data->stageState[data->roundIndex][i] > 1) open.push_back(i);
            if (open.empty()) back();
            else tapNode("stage" + std::to_string(open[pick(static_cast<int>(open.size()))]) + "/stage");
        }
        break;
    }
    case SCENE_MAINGAME: onPlay(game); return;
    default: break;
    }
    // Waits 10 to 29 frames for the tap to take effect.
    idle(10 + pick(20));
}

}  // namespace

int main() {
    const char* playsEnv = std::getenv("MAHJONG_SOAK_PLAYS");
    const char* seedEnv = std::getenv("MAHJONG_SOAK_SEED");
    const int plays = playsEnv ? std::atoi(playsEnv) : 30;
    // A fixed default makes a plain run draw the same choices each time.
    const unsigned seed = seedEnv ? static_cast<unsigned>(std::strtoul(seedEnv, nullptr, 10)) : 20261223u;

    std::string tmpl = (fs::temp_directory_path() / "mahjong-soak-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 2;
    const std::string settings = tmpl + "/settings.json";
    // the real data files once they are complete, the small placeholders before
    ::setenv("MAHJONG_RES_ROOT", GameSandbox::resRoot().c_str(), 0);
    // Storage and services are pointed at the temporary folder before the app runs, and the bot
    // checks this same file.
    eng::UserDefault::setStorage(std::make_unique<eng::FileStorage>(settings));
    plugins::GameServices::getInstance()->setDataDir(tmpl);
    // Even seeds run with demo ads, odd ones without; the default is odd.
    plugins::Ads::getInstance()->setDemoMode(seed % 2 == 0);
    GameData::setSeed(static_cast<long>(seed));

    AppDelegate app;
    Bot bot(seed, plays, settings);
    eng::PlatformConfig config;
    // The callback holds a reference, so the bot has to outlive runHeadless.
    config.onFrame = [&bot] { bot.onFrame(); };
    // Allows 72000 frames a play, 20 minutes at 60 a second. The cast comes before the product so
    // that it is computed in 64 bits.
    config.maxFrames = static_cast<uint64_t>(plays + 1) * 60 * 60 * 20;   // a bound, never reached in a good run
    eng::runHeadless(app, config);

    // Being past the wanted number proves that the bot ended the run, not the frame limit or an
    // early exit.
    const bool finished = bot.plays() > plays;
    std::printf("soak: %d plays, %d failures%s\n", bot.plays() - 1, bot.failures(), finished ? "" : " (stopped early)");
    std::error_code ec;
    fs::remove_all(tmpl, ec);
    return bot.failures() == 0 && finished ? 0 : 1;
}
