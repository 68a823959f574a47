// Leaderboards, the ads stand-in, analytics and the store page.
#include <gtest/gtest.h>

#include <sstream>

#include "GameRun.h"

namespace {

// Each case here writes a script of taps, waits and dumps, plays it in its own GameSandbox and
// checks the JSON that comes back. A dump in the script yields one entry of run.lines, in order,
// so a dump added or removed shifts the indices below it. The ASSERT on the number of lines comes
// before any indexing and prints run.err when a script stops early. Files the game leaves in the
// sandbox are read after the run.
TEST(Leaderboard, SignedInClearSubmitsTheRoundTotalAndTheOverlayShowsIt) {
    GameSandbox box;
    const std::string s = steps::toPlay() + steps::clearBoard() + "dump\ntapnode btnMenu\nwait 0.5\n" +
                          "tapnode btnLeader\nwait 0.1\ndump\ntap 512 300\nwait 0.1\ndump\nback\nwait 0.5\n" +
                          "tapnode btnLeader\nwait 0.1\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 4u) << run.err;
    EXPECT_EQ(run.lines[0]["signedIn"], true);
    const int score = run.lines[0]["score"];
    // The whole file is compared, so a second submission in the same run would fail here too. The
    // expected number comes from the dump, not from a constant.
    EXPECT_EQ(box.readFile("leaderboards.txt"), "round1_score " + std::to_string(score) + "\n");
    EXPECT_EQ(run.lines[1]["overlay"], "Round 1");   // stage selection: this round's board
    EXPECT_EQ(run.lines[1]["overlayBoard"], "round1_score");
    EXPECT_EQ(run.lines[2]["overlay"], "");          // a tap closes it and does nothing else
    EXPECT_EQ(run.lines[2]["overlayBoard"], "");
    EXPECT_EQ(run.lines[2]["scene"], 4);
    EXPECT_EQ(run.lines[3]["overlay"], "Leaderboards");   // round selection: all of them
    EXPECT_EQ(run.lines[3]["overlayBoard"], "all");
}

// The overlays speak the player's language; what they show stays named the same in every one.
TEST(Leaderboard, OverlayInThePlayersLanguage) {
    struct Case { const char* lang; const char* all; const char* round; };
    // The nl row expects the English words: a language without its own texts falls back to them.
    for (const Case& c : {Case{"en", "Leaderboards", "Round 1"}, Case{"ru", "Рекорды", "Раунд 1"},
                          Case{"ja", "ランキング", "ラウンド1"}, Case{"zh-CN", "排行榜", "第1回合"},
                          Case{"nl", "Leaderboards", "Round 1"}}) {
        SCOPED_TRACE(c.lang);
        GameSandbox box;
        // The first dump is on round selection and gives the full list. The second follows the tap
        // on sprRound0, whose board is round1_score: nodes count from 0, boards from 1.
        const std::string s = steps::toWorld() + "tapnode btnLeader\nwait 0.1\ndump\ntap 512 300\nwait 0.1\n" +
                              "tapnode sprRound0/round\nwait 0.5\ntapnode btnLeader\nwait 0.1\ndump\n";
        GameRun run = box.play(s, {"--lang", c.lang});
        ASSERT_EQ(run.lines.size(), 2u) << run.err;
        EXPECT_EQ(run.lines[0]["overlay"], c.all);
        EXPECT_EQ(run.lines[0]["overlayBoard"], "all");
        EXPECT_EQ(run.lines[1]["overlay"], c.round);
        EXPECT_EQ(run.lines[1]["overlayBoard"], "round1_score");
    }
}

// Best scores of 2147483647 in the store once overflowed the round total on the result page (the
// sanitizer build stopped there): they are refused as they are read, so the total is this play's.
TEST(Leaderboard, StoredScoresNoPlayCanMakeDoNotReachTheTotal) {
    GameSandbox box;
    nlohmann::json stored = {{"a", "0"}};
    // Two of these values already add up to 4294967294, past a signed 32-bit int. The loop fills
    // D0_1 to D0_71 and leaves D0_0 out.
    for (int s = 1; s < 72; ++s) stored["D0_" + std::to_string(s)] = 2147483647;
    box.writeSettings(stored);
    GameRun run = box.play(steps::toPlay() + steps::clearBoard() + "dump\n");
    ASSERT_EQ(run.lines.size(), 1u) << run.err;
    const int score = run.lines[0]["score"];
    // Equality holds only if none of the 71 stored values counts towards the total.
    EXPECT_EQ(run.lines[0]["bestScore"], score);
    EXPECT_EQ(box.readFile("leaderboards.txt"), "round1_score " + std::to_string(score) + "\n");
    EXPECT_NE(run.err.find("settings: best scores out of range: D0_1 = 2147483647 (0..10000)"), std::string::npos)
        << run.err;
}

TEST(Leaderboard, SignedOutShowsNothingAndSubmitsNothing) {
    GameSandbox box;
    const std::string s = steps::toPlay() + steps::clearBoard() + "dump\ntapnode btnMenu\nwait 0.5\n" +
                          "tapnode btnLeader\nwait 0.1\ndump\n";
    // The empty braces are the command line; the sign-in answer goes in as an environment
    // variable.
    GameRun run = box.play(s, {}, {{"MAHJONG_SIGNIN", "decline"}});
    ASSERT_EQ(run.lines.size(), 2u) << run.err;
    EXPECT_EQ(run.lines[0]["signedIn"], false);
    // The file must not exist at all; an empty one would fail as well.
    EXPECT_FALSE(box.exists("leaderboards.txt"));
    EXPECT_EQ(run.lines[1]["overlay"], "");
    EXPECT_EQ(run.lines[1]["signInRequests"], 2);   // the splash's and the button's
}

TEST(Ads, DemoBannerMovesPanelsAside) {
    struct Case { bool demo; bool banner; };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.demo);
        GameSandbox box;
        // Three dumps: the options popup open, the same popup closed, then the exit popup that
        // back brings up.
        const std::string s = steps::toWorld() + "tapnode btnOpt\nwait 0.3\ndump\ntapnode btnBack\nwait 0.5\ndump\n" +
                              "back\nwait 0.3\ndump\n";
        GameRun run = box.play(s, c.demo ? std::vector<std::string>{"--demo-ads"} : std::vector<std::string>{});
        ASSERT_EQ(run.lines.size(), 3u) << run.err;
        EXPECT_EQ(run.lines[0]["banner"], c.banner);
        if (c.demo) {
            EXPECT_EQ(run.lines[0]["panelX"].get<double>(), 220.0);
        } else {
            // Without the banner the test asks just that the panel is not at the moved position,
            // so it does not fix the normal one.
            EXPECT_NE(run.lines[0]["panelX"].get<double>(), 220.0);
        }
        EXPECT_EQ(run.lines[1]["banner"], false);   // closing a popup hides it
        EXPECT_EQ(run.lines[2]["popup"], 1);        // the exit popup moves aside too
        if (c.demo) {
            EXPECT_EQ(run.lines[2]["panelX"].get<double>(), 220.0);
        }
    }
}

// The rating prompt opens on stage selection while the fade into it still runs: the banner goes to
// the scene the fade leads to, so it is still there, beside the moved panel, once the fade is over.
TEST(Ads, BannerOfAPopupOpenedDuringAFadeStays) {
    struct Case { bool demo; bool banner; };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.demo);
        GameSandbox box;
        // These values must be stored before the start: the script has no tap that opens the
        // prompt, yet expects popup 5.
        box.writeSettings({{"f", "0"}, {"F1", false}, {"F2", 5}});
        // The wait of 0.05 lands inside the fade and the wait of 1 lies past it. Lengthening the
        // first would lose the case under test.
        const std::string s = steps::toWorld() + "tapnode sprRound0/round\nwait 0.05\ndump\nwait 1\ndump\n" +
                              "tapnode btnNo\nwait 0.5\ndump\n";
        GameRun run = box.play(s, c.demo ? std::vector<std::string>{"--demo-ads"} : std::vector<std::string>{});
        ASSERT_EQ(run.lines.size(), 3u) << run.err;
        // Guards the timing: if the fade were already over, the banner checks would pass without
        // testing the handover between scenes.
        EXPECT_EQ(run.lines[0]["fading"], true);
        EXPECT_EQ(run.lines[0]["banner"], c.banner);
        EXPECT_EQ(run.lines[1]["fading"], false);
        EXPECT_EQ(run.lines[1]["scene"], 4);
        EXPECT_EQ(run.lines[1]["popup"], 5);
        EXPECT_EQ(run.lines[1]["banner"], c.banner);
        if (c.demo) {
            EXPECT_EQ(run.lines[1]["panelX"].get<double>(), 220.0);
        } else {
            EXPECT_NE(run.lines[1]["panelX"].get<double>(), 220.0);
        }
        EXPECT_EQ(run.lines[2]["popup"], 0);
        EXPECT_EQ(run.lines[2]["banner"], false);
    }
}

TEST(Ads, NoBannerDuringPlay) {
    GameSandbox box;
    // Both dumps come from one run with the ads on, so the missing banner in the first is due to
    // play itself; the pause popup then brings it up.
    GameRun run = box.play(steps::toPlay() + "dump\ntapnode btnPause\nwait 0.3\ndump\n", {"--demo-ads"});
    ASSERT_EQ(run.lines.size(), 2u) << run.err;
    EXPECT_EQ(run.lines[0]["banner"], false);
    EXPECT_EQ(run.lines[1]["banner"], true);
    EXPECT_EQ(run.lines[1]["panelX"].get<double>(), 220.0);
}

TEST(Analytics, OffByDefaultOneJsonLinePerScreenOrEventWhenLogged) {
    GameSandbox box;
    // The run without the flag is checked by its exit code alone.
    GameRun quiet = box.play(steps::toWorld() + "quit\n");
    EXPECT_EQ(quiet.exitCode, 0);
    const std::string log = box.dir() + "/analytics.jsonl";
    // The log path is absolute but lies in the sandbox folder, so readFile finds it by its bare
    // name. The indices are passed explicitly because the last screen name, maingame0:0, contains
    // them.
    GameRun run = box.play(steps::toPlay(0, 0) + "quit\n", {"--analytics-log", log});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> names;
    std::istringstream in(box.readFile("analytics.jsonl"));
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions off, a broken line gives a discarded value, and the ASSERT can then
        // print the line itself.
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        // Entries of other types are parsed but not collected, so a new event does not disturb the
        // expected order of screens.
        if (j["type"] == "screen") names.push_back(j["name"]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"logo", "title", "world", "stage1", "maingame0:0"}));
}

TEST(StorePage, RateOpensTheStoreAddressAndRefusesOddSchemes) {
    struct Case { const char* setting; const char* expected; };
    // An accepted address must come back unchanged, query included. The last row shows that https
    // alone is not enough: the space sends it to the home page.
    for (const Case& c : {Case{"", MAHJONG_HOMEPAGE},
                          Case{"https://store.example.com/app?id=1", "https://store.example.com/app?id=1"},
                          Case{"file:///etc/passwd", MAHJONG_HOMEPAGE},
                          Case{"https://x.org/a b", MAHJONG_HOMEPAGE}}) {
        SCOPED_TRACE(c.setting);
        GameSandbox box;
        // For the empty case nothing is written, which tests a missing setting and not an empty
        // one.
        if (*c.setting) box.writeSettings({{"storeUrl", c.setting}});
        GameRun run = box.play(steps::toWorld() + "tapnode btnRate\nwait 0.1\ndump\n");
        ASSERT_EQ(run.lines.size(), 1u) << run.err;
        EXPECT_EQ(run.last()["url"], c.expected);
    }
}

}  // namespace

namespace {

// The counters run over the whole script, so each row of the table builds on the one before.
// Moving a step changes which play is odd or even and with it all later rows.
TEST(Ads, GameoverIsMadeReadyEveryOtherPlayAndShownOnceOnLeaving) {
    GameSandbox box;
    const std::string s = steps::toPlay() + "dump\n" +
                          // resuming from the pause popup leaves it pending
                          "tapnode btnPause\nwait 0.3\ntapnode btnPlay\nwait 0.5\ndump\n" +
                          // the result's next shows it; the second play makes none ready
                          steps::clearBoard() + "tapnode btnNext\nwait 4\ndump\n" +
                          // leaving the second play shows nothing
                          "tapnode btnPause\nwait 0.3\ntapnode btnMenu\nwait 0.5\ndump\n" +
                          // the third play makes one ready again; replay from the pause shows it
                          "tapnode stage1/stage\nwait 4\ndump\ntapnode btnPause\nwait 0.3\ntapnode btnReplay\n" +
                          "wait 0.5\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 6u) << run.err;
    struct Expect { int cached; int shown; bool pending; };
    // In every row pending is true exactly when cached is one ahead of shown. Row 2 is the second
    // play, after next has shown the first ad: 1 and 1. Row 4 is the third play with a new one
    // ready: 2 and 1. Row 5 is after the replay: 2 and 2.
    const Expect expect[] = {{1, 0, true}, {1, 0, true}, {1, 1, false}, {1, 1, false}, {2, 1, true}, {2, 2, false}};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run.lines[i]["gameoverCached"], expect[i].cached);
        EXPECT_EQ(run.lines[i]["gameoverShown"], expect[i].shown);
        EXPECT_EQ(run.lines[i]["adPending"], expect[i].pending);
    }
    // These confirm where the script stood: next led to the second stage (index 1), the menu
    // button to stage selection, and the stage tap back into play. Without them, matching counters
    // could come from a script that went astray.
    EXPECT_EQ(run.lines[2]["stage"], 1);
    EXPECT_EQ(run.lines[3]["scene"], 4);
    EXPECT_EQ(run.lines[4]["scene"], 5);
}

}  // namespace
