// The daily challenge and the statistics, played as a player would: the calendar's play button,
// the same deal for two players on one date, a clear recorded per date, plays and quits counted.
#include <gtest/gtest.h>

#include "GameRun.h"

namespace {
// The final wait lets the deal end, so the board takes touches when the next command comes.
std::string toDaily() { return steps::toWorld() + "tapnode btnDaily\nwait 0.5\ntapnode btnDailyPlay\nwait 0.5\nwait 3\n"; }
}  // namespace

// Compares three separate runs: two seeds on one date, then the first seed on the next date.
TEST(Daily, OneDateGivesEveryPlayerTheSameDealAndTheNextDateAnother) {
    auto dailyOn = [](const std::string& date, const std::string& seed) {
        // A new sandbox each time, so the runs share no stored data and agree only through the
        // date. The seed given here follows the fixed one on the command line.
        GameSandbox box;
        GameRun run = box.play(toDaily() + "dump\n", {"--date", date, "--seed", seed});
        EXPECT_EQ(run.lines.size(), 1u) << run.err;
        // last() must not be called without lines, so a failed run returns null.
        return run.lines.empty() ? nlohmann::json() : run.last();
    };
    const nlohmann::json a = dailyOn("2027-03-14", "1"), b = dailyOn("2027-03-14", "99"), c = dailyOn("2027-03-15", "1");
    ASSERT_EQ(a["scene"], 5);
    EXPECT_EQ(a["daily"]["date"], "2027-03-14");
    EXPECT_EQ(a["daily"], b["daily"]);
    // the play on screen is the day's map, whatever the players' own deal streams
    const std::string map = a["daily"]["map"];
    // The map is named round_stage, both counted from 0, as in 2_15.
    EXPECT_EQ(std::to_string(a["round"].get<int>()) + "_" + std::to_string(a["stage"].get<int>()), map);
    EXPECT_EQ(a["round"], b["round"]);
    EXPECT_EQ(a["stage"], b["stage"]);
    EXPECT_NE(a["daily"]["deal"], c["daily"]["deal"]);
}

// The three dumps show the play before the clear, the result popup and the scene after its menu
// button.
TEST(Daily, AClearIsKeptForItsDateAndLeavesTheStageAlone) {
    GameSandbox box;
    GameRun run = box.play(toDaily() + "dump\n" + steps::clearBoard() + "dump\ntapnode btnMenu\nwait 1\ndump\n",
                           {"--date", "2027-03-14"});
    ASSERT_EQ(run.lines.size(), 3u) << run.err;
    EXPECT_FALSE(run.lines[0]["daily"]["done"]);
    const nlohmann::json& result = run.lines[1];
    EXPECT_EQ(result["popup"], 4);
    EXPECT_TRUE(result["daily"]["done"]);
    EXPECT_EQ(result["daily"]["streak"], 1);
    EXPECT_EQ(result["stats"]["clears"], 1);
    EXPECT_EQ(run.lines[2]["scene"], 3) << "after a daily challenge the menu leads back to the rounds";
    const nlohmann::json settings = box.settings();
    // Stored under H and the date as stars plus one, so a clear with no stars still leaves a 1.
    EXPECT_EQ(settings["H2027-03-14"], result["stars"].get<int>() + 1);
    const std::string stageKey = "A" + std::to_string(run.lines[0]["round"].get<int>());
    const std::string states = settings.value(stageKey, std::string());
    ASSERT_EQ(states.size(), 72u);
    // States 1 and 2 are locked and open; a cleared stage would hold 3 or more.
    EXPECT_EQ(states[run.lines[0]["stage"].get<int>()] <= 2, true) << "the daily clear did not mark the stage";
    // the next day the streak still holds, two days on it is gone
    EXPECT_EQ(box.play(steps::toWorld() + "dump\n", {"--date", "2027-03-15"}).last()["daily"]["streak"], 1);
    // Cleared on the 14th: on the 15th the day before still counts, but by the 17th two days have
    // been missed. Both runs reuse the folder, so the streak comes from the store.
    EXPECT_EQ(box.play(steps::toWorld() + "dump\n", {"--date", "2027-03-17"}).last()["daily"]["streak"], 0);
}

// Four runs share one folder, so the counts have to survive each exit, even the killed one.
TEST(Stats, PlaysClearsAndQuitsAreCounted) {
    GameSandbox box;
    // a clear, then a play left through the pause popup's menu, then a play still open when the
    // program is killed
    box.play(steps::toPlay(0, 0) + steps::clearBoard() + "tapnode btnMenu\nwait 1\n");
    box.play(steps::toPlay(0, 0) + "tapnode btnPause\nwait 0.5\ntapnode btnMenu\nwait 1\n");
    box.play(steps::toPlay(0, 0) + "kill\n");
    GameRun run = box.play(steps::toWorld() + "dump\n");
    ASSERT_EQ(run.lines.size(), 1u) << run.err;
    const nlohmann::json& stats = run.last()["stats"];
    // All three begun plays count, including the one cut off. Only the first was cleared, so the
    // current streak is 0 while the best stays 1.
    EXPECT_EQ(stats["plays"], 3);
    EXPECT_EQ(stats["clears"], 1);
    EXPECT_EQ(stats["streak"], 0);
    EXPECT_EQ(stats["bestStreak"], 1);
}

TEST(Daily, ABadDateIsToldAndTheGameStartsAsUsual) {
    // A day that February lacks, a word, and the day before 1970 begins.
    for (const char* bad : {"2026-02-30", "tomorrow", "1969-12-31"}) {
        SCOPED_TRACE(bad);
        GameSandbox box;
        GameRun run = box.play(steps::toWorld() + "dump\n", {"--date", bad});
        ASSERT_EQ(run.lines.size(), 1u) << run.err;
        // The game still reaches the rounds: a refused option is logged, not fatal.
        EXPECT_EQ(run.last()["scene"], 3);
        EXPECT_NE(run.err.find("--date needs a date as YYYY-MM-DD"), std::string::npos) << run.err;
    }
}

TEST(Deals, DealOptionOpensThatDealAndTheSameDealButtonPlaysItAgain) {
    GameSandbox box;
    const std::string dealLabel = "node popup/txtDeal\n";
    // No steps lead to the play, since the option opens it directly. The node command also prints
    // a line, so four are expected.
    GameRun run = box.play("wait 3\ndump\n" + steps::clearBoard() + "dump\n" + dealLabel +
                               "tapnode btnSameDeal\nwait 0.6\nwait 3\ndump\n",
                           {"--deal", "2_15:12345"});
    ASSERT_EQ(run.lines.size(), 4u) << run.err;
    const nlohmann::json& first = run.lines[0];
    EXPECT_EQ(first["scene"], 5);
    EXPECT_EQ(first["round"], 2);
    EXPECT_EQ(first["stage"], 15);
    EXPECT_EQ(first["deal"], 12345);
    EXPECT_EQ(run.lines[1]["popup"], 4);
    EXPECT_GT(run.lines[1]["stageState"].get<int>(), 2) << "a named deal's clear is recorded like any other";
    // The label counts rounds and stages from 1, the option from 0: 2_15 is shown as 3-16.
    EXPECT_EQ(run.lines[2]["text"], "3-16 #12345");
    const nlohmann::json& again = run.lines[3];
    EXPECT_EQ(again["scene"], 5);
    EXPECT_EQ(again["deal"], 12345);
    // Equal boards, and not just equal numbers, show that the deal was really laid out again.
    EXPECT_EQ(again["board"], first["board"]);
    // the pause popup names the deal too
    GameRun paused = box.play("wait 3\ntapnode btnPause\nwait 0.4\nnode node/txtDeal\n", {"--deal", "0_0:7"});
    ASSERT_EQ(paused.lines.size(), 1u) << paused.err;
    EXPECT_EQ(paused.last()["text"], "1-1 #7");
}

TEST(Deals, ABadDealIsToldAndTheGameStartsAsUsual) {
    // One fault each: round past 5, stage past 71, a negative deal, one above the largest signed
    // 32-bit number, a missing deal, letters, trailing text and a leading space.
    for (const char* bad : {"6_0:1", "0_72:1", "0_0:-1", "0_0:2147483648", "1_2", "a_b:c", "1_2:3x", " 1_2:3"}) {
        SCOPED_TRACE(bad);
        GameSandbox box;
        GameRun run = box.play(steps::toTitle() + "dump\n", {"--deal", bad});
        ASSERT_EQ(run.lines.size(), 1u) << run.err;
        // Scene 2 is the title, so no play was opened.
        EXPECT_EQ(run.last()["scene"], 2);
        EXPECT_NE(run.err.find("--deal needs ROUND_STAGE:DEAL"), std::string::npos) << run.err;
    }
}
