// The mahjong program: the game on the desktop (a window) or headless (no window, virtual clock),
// optionally driven by a script. See --help.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "AppDelegate.h"
#include "Daily.h"
#include "GameData.h"
#include "MainGame.h"
#include "Probe.h"
#include "ScriptRunner.h"
#include "engine/eng.h"
#include "plugins/Ads.h"
#include "plugins/Analytics.h"
#include "plugins/GameServices.h"
#include "plugins/OnlineServices.h"

namespace {

const char* const kUsage =
    "usage: mahjong [--headless] [--script FILE] [--data-dir DIR] [--seed N] [--size WxH]\n"
    "               [--lang TAG] [--demo-ads] [--analytics-log FILE] [--date YYYY-MM-DD]\n"
    "               [--deal R_S:N] [--reduced-motion]\n"
    "               [--server URL] [--player-name NAME]\n"
    "  --headless            no window and no sound device; time is virtual (a frame is 1/60 s)\n"
    "  --script FILE         drive the game from FILE (commands in Classes/automation/ScriptRunner.h);\n"
    "                        headless runs end when the script ends\n"
    "  --data-dir DIR        where settings.json and leaderboards.txt live\n"
    "                        (default $XDG_DATA_HOME/mahjong or ~/.local/share/mahjong)\n"
    "  --seed N              seed of the deals instead of the clock\n"
    "  --size WxH            size of the window (the visible area is 1024 wide)\n"
    "  --lang TAG            language instead of the system's (en, ko, zh-CN, zh-TW, ja, ...)\n"
    "  --demo-ads            show a marked placeholder where the banner ad would be\n"
    "  --analytics-log FILE  write analytics screens and events to FILE, one JSON line each\n"
    "  --date YYYY-MM-DD     the date the daily challenge takes as today (default: the device's)\n"
    "  --reduced-motion      shorter tile flights and no particle bursts\n"
    "  --server URL          online leaderboards at URL (see scripts/serve); the token and the plays\n"
    "                        not sent yet are kept in the data folder\n"
    "  --player-name NAME    the name a first registration on the server sends (default Player)\n";

struct Options {
    bool headless = false;
    bool demoAds = false;
    bool reducedMotion = false;
    bool hasSeed = false;
    long seed = 0;
    int width = 0, height = 0;
    std::string script, dataDir, lang, analyticsLog, server, playerName;
};


bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "mahjong: %s needs a value\n", a.c_str());
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--demo-ads") o.demoAds = true;
        else if (a == "--reduced-motion") o.reducedMotion = true;
        else if (a == "--script") { if (!value(o.script)) return false; }
        else if (a == "--data-dir") { if (!value(o.dataDir)) return false; }
        else if (a == "--lang") { if (!value(o.lang)) return false; }
        else if (a == "--analytics-log") { if (!value(o.analyticsLog)) return false; }
        else if (a == "--server") { if (!value(o.server)) return false; }
        else if (a == "--player-name") { if (!value(o.playerName)) return false; }
        else if (a == "--seed") {
            if (!value(v)) return false;
            char* end = nullptr;
            o.seed = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end) {
                std::fprintf(stderr, "mahjong: --seed needs a whole number, not \"%s\"\n", v.c_str());
                return false;
            }
            o.hasSeed = true;
        } else if (a == "--size") {
            if (!value(v)) return false;
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 64 || o.height < 64 ||
                o.width > 16384 || o.height > 16384) {
                std::fprintf(stderr, "mahjong: --size needs WxH, such as 1024x576, not \"%s\"\n", v.c_str());
                return false;
            }
        } else if (a == "--deal") {
            // R_S:N, round and stage from 0 as the map files are named; a bad value is told and ignored
            if (!value(v)) return false;
            int round = -1, stage = -1, used = 0;
            long long deal = -1;
            if (std::sscanf(v.c_str(), "%d_%d:%lld%n", &round, &stage, &deal, &used) == 3 && used == static_cast<int>(v.size()) &&
                round >= 0 && round < GameData::kRounds && stage >= 0 && stage < GameData::kStages && deal >= 0 &&
                deal <= 2147483647LL && v.find_first_of("+- ") == std::string::npos)
                MainGame::openAtStart(round, stage, static_cast<long>(deal));
            else
                std::fprintf(stderr, "mahjong: --deal needs ROUND_STAGE:DEAL such as 2_15:12345 (round 0-5, stage 0-71, "
                                     "deal 0-2147483647), not \"%s\"; the game starts as usual\n", v.c_str());
        } else if (a == "--date") {
            // a bad date is told and then ignored: the game starts as on any day
            if (!value(v)) return false;
            daily::Date d;
            std::string why;
            if (daily::parseDate(v, d, &why)) daily::setToday(d);
            else std::fprintf(stderr, "mahjong: --date needs a date as YYYY-MM-DD, not \"%s\" (%s); the device's date is used\n", v.c_str(), why.c_str());
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else {
            std::fprintf(stderr, "mahjong: unknown option %s\n%s", a.c_str(), kUsage);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) return 2;

    // no data folder where the platform keeps the store itself (the browser)
    if (opt.dataDir.empty()) opt.dataDir = eng::defaultDataDir("mahjong");
    if (!opt.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(opt.dataDir, ec);
        if (ec) eng::log("%s: the data folder cannot be made (%s); progress is not saved", opt.dataDir.c_str(), ec.message().c_str());
        eng::UserDefault::setStorage(std::make_unique<eng::FileStorage>(opt.dataDir + "/settings.json"));
        plugins::GameServices::getInstance()->setDataDir(opt.dataDir);
        plugins::OnlineServices::getInstance()->configure(opt.server, opt.dataDir, opt.playerName);
    } else {
        plugins::OnlineServices::getInstance()->configureFromPage();   // the page names the server
    }
    plugins::Ads::getInstance()->setDemoMode(opt.demoAds);
    plugins::Analytics::getInstance()->setLogFile(opt.analyticsLog);
    if (opt.hasSeed) GameData::setSeed(opt.seed);

#ifdef __EMSCRIPTEN__
    // In the browser main returns while the page's frame loop goes on: the application must outlive
    // it (its destructor drops the font caches and empties Application::getInstance, which the
    // announcements, the page opener and the stand-in buttons need).
    AppDelegate& app = *new AppDelegate;
#else
    AppDelegate app;
#endif
    if (!opt.lang.empty()) app.setCurrentLanguageCode(opt.lang);
    if (opt.reducedMotion) app.setReducedMotion(true);
    probe::registerHooks();

    ScriptRunner script;
    if (!opt.script.empty() && !script.loadFile(opt.script)) return 2;
    eng::PlatformConfig config;
    config.title = "Mahjong Solitaire";
    config.width = opt.width;
    config.height = opt.height;
    const bool scripted = !opt.script.empty();
    // a build without a window runs headless (eng::run says so)
    const bool headless = opt.headless || !eng::hasWindowBackend();
    // a headless run without a script shows the start and ends: 3 s of virtual time, then one dump
    if (headless && !scripted) script.loadText("wait 3\ndump\n", "(default)");
    if (headless || scripted) {
        script.setQuitAtEnd(headless);
        config.onFrame = [&script] { script.onFrame(); };
        config.busy = [&script] { return !script.finished(); };   // its waits count frames
    }

    const int status = eng::run(app, config, opt.headless);
    // plays still queued get a short last try; whatever is left goes out at the next start
    plugins::OnlineServices::getInstance()->flush(3.0);
    return status;
}
