// A play: the clock and its stars, hint, shuffle, undo, pause, the clear and the result popup.
#include <cstdio>

#include <gtest/gtest.h>

#include "GameRun.h"

namespace {

double num(const nlohmann::json& j, const char* key) { return j.at(key).get<double>(); }

TEST(Play, StageClearedByTapsShowsTheResultAndRecordsIt) {
    GameSandbox box;
    const std::string s = steps::toPlay() + "dump\n" + steps::clearBoard() + "dump\nnode txtScore\nnode txtTime\n" +
                          "node txtBestScore\nnode txtBestTime\nwait 1\nnode ndStar1/on\nnode ndStar0/on\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 8u) << run.err;
    const auto& before = run.lines[0];
    const auto& after = run.lines[1];
    EXPECT_EQ(after["cards"], 0);
    EXPECT_EQ(after["popup"], 4);
    EXPECT_EQ(after["playState"], 3);
    const int score = after["score"];
    const int stars = after["stars"];
    EXPECT_GT(score, 0);
    EXPECT_LE(score, 10000);
    // stars follow the time left at 60 / 40 / 20 percent; the score is that percent times 100
    const int expectStars = score > 6000 ? 3 : score > 4000 ? 2 : score > 2000 ? 1 : 0;
    EXPECT_EQ(stars, expectStars);
    EXPECT_EQ(after["stageState"], 3 + stars);
    EXPECT_EQ(after["nextState"], 2);            // the next stage opened
    EXPECT_EQ(after["bestScore"], score);
    EXPECT_EQ(after["bestTime"], after["time"]);
    EXPECT_EQ(run.lines[2]["text"], std::to_string(score));
    EXPECT_EQ(run.lines[3]["text"], after["time"]);
    EXPECT_EQ(run.lines[4]["text"], std::to_string(score));
    EXPECT_EQ(run.lines[5]["text"], after["time"]);
    EXPECT_GT(before["cards"].get<int>(), 0);
    // the reveal: with at least two stars, node 1 shows first; node 0 only with three
    EXPECT_EQ(run.lines[6]["opacity"], stars >= 2 ? 255 : 0);
    EXPECT_EQ(run.lines[7]["opacity"], stars == 3 || stars == 1 ? 255 : 0);
    auto settings = box.settings();
    ASSERT_TRUE(settings.is_object());
    EXPECT_EQ(settings["D0_0"], score);
    EXPECT_EQ(settings["E0_0"], after["time"]);
    const std::string a0 = settings["A0"];
    ASSERT_EQ(a0.size(), 72u);
    EXPECT_EQ(a0[0], static_cast<char>(3 + stars));
    EXPECT_EQ(a0[1], '\x02');
    EXPECT_EQ(settings["F2"], 3);                // one more result towards the rating prompt
}

TEST(Play, AClearSurvivesTheProgramBeingKilledOnTheResultPopup) {
    GameSandbox box;
    GameRun run = box.play(steps::toPlay() + steps::clearBoard() + "wait 0.5\ndump\nkill\n");
    ASSERT_EQ(run.exitCode, 137) << run.err;
    ASSERT_FALSE(run.lines.empty()) << run.err;
    const auto& shown = run.last();
    ASSERT_EQ(shown["popup"], 4);
    auto settings = box.settings();
    ASSERT_TRUE(settings.is_object()) << "nothing on disk after the kill";
    EXPECT_EQ(settings["D0_0"], shown["score"]);
    const std::string a0 = settings["A0"];
    ASSERT_EQ(a0.size(), 72u);
    EXPECT_EQ(a0[0], static_cast<char>(3 + shown["stars"].get<int>()));
    EXPECT_EQ(a0[1], '\x02');
}

TEST(Play, ResultButtonsNextReplayMenu) {
    struct Case { const char* button; int scene; int stage; };
    for (const Case& c : {Case{"btnNext", 5, 1}, Case{"btnReplay", 5, 0}, Case{"btnMenu", 4, 0}}) {
        SCOPED_TRACE(c.button);
        GameSandbox box;
        const std::string s = steps::toPlay() + steps::clearBoard() + "tapnode " + c.button + "\nwait 0.5\ndump\n";
        GameRun run = box.play(s);
        ASSERT_EQ(run.lines.size(), 1u) << run.err;
        EXPECT_EQ(run.last()["scene"], c.scene);
        EXPECT_EQ(run.last()["stage"], c.stage);
        EXPECT_EQ(run.last()["popup"], 0);
        if (c.scene == 5) {
            EXPECT_EQ(run.last()["stars"], 3);                     // a fresh clock
            EXPECT_NEAR(num(run.last(), "timeLeft"), 120.0, 1e-3);   // still dealing: the clock waits
            EXPECT_EQ(run.last()["runPlays"], 2);
        } else {
            EXPECT_EQ(run.last()["runPlays"], 0);
        }
    }
}

TEST(Play, PauseStopsTheClockAndResumeRestartsIt) {
    GameSandbox box;
    const std::string s = steps::toPlay() + "wait 1\ntapnode btnPause\nwait 0.1\ndump\nnode txtTime\nwait 3\ndump\n" +
                          "node txtTime\ntapnode btnPlay\nwait 0.3\ndump\nwait 2\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 6u) << run.err;
    EXPECT_EQ(run.lines[0]["popup"], 3);
    EXPECT_DOUBLE_EQ(num(run.lines[0], "elapsed"), num(run.lines[2], "elapsed"));
    EXPECT_DOUBLE_EQ(num(run.lines[0], "timeLeft"), num(run.lines[2], "timeLeft"));
    // the text shows the whole seconds elapsed when the pause began, and holds them
    const int secs = static_cast<int>(num(run.lines[0], "elapsed"));
    char shown[16];
    std::snprintf(shown, sizeof shown, "%02d:%02d", secs / 60, secs % 60);
    EXPECT_EQ(run.lines[1]["text"], shown);
    EXPECT_EQ(run.lines[3]["text"], shown);
    EXPECT_EQ(run.lines[4]["popup"], 0);
    EXPECT_NEAR(num(run.lines[5], "elapsed") - num(run.lines[4], "elapsed"), 2.0, 0.05);
}

TEST(Play, HintAndShuffleCostEightSecondsUndoNothing) {
    GameSandbox box;
    const std::string s = steps::toPlay() + "dump\ntapnode btnHint\ndump\ntapnode btnUndo\ndump\n" +
                          "tapnode btnShake\ndump\nwait 5\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 5u) << run.err;
    const double frame = 1.0 / 60;
    EXPECT_NEAR(num(run.lines[0], "timeLeft") - num(run.lines[1], "timeLeft"), 8 + 2 * frame, 0.02);
    EXPECT_NEAR(num(run.lines[1], "timeLeft") - num(run.lines[2], "timeLeft"), 2 * frame, 0.02);
    EXPECT_NEAR(num(run.lines[2], "timeLeft") - num(run.lines[3], "timeLeft"), 8, 2 * frame + 0.02);
    EXPECT_EQ(run.lines[4]["step"], 2);   // the shuffle has ended and play goes on
    EXPECT_EQ(run.lines[4]["cards"], run.lines[0]["cards"]);
}

TEST(Play, PenaltiesNeverTakeTheClockBelowZeroAndStarsFollow) {
    GameSandbox box;
    std::string s = steps::toPlay();
    for (int i = 0; i < 16; ++i) s += "tapnode btnHint\n";
    s += "wait 0.2\ndump\nnode timeback/star0\nnode timeback/star2\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 3u) << run.err;
    EXPECT_EQ(num(run.lines[0], "timeLeft"), 0.0);
    EXPECT_EQ(run.lines[0]["stars"], 0);
    EXPECT_LT(run.lines[1]["opacity"].get<int>(), 255);   // fading out
    EXPECT_LT(run.lines[2]["opacity"].get<int>(), 255);
}

TEST(Play, UndoBringsBackTheLastPair) {
    for (const char* undo : {"tapnode btnUndo", "key z"}) {
        SCOPED_TRACE(undo);
        GameSandbox box;
        const std::string s = steps::toPlay() + "dump\npair\nwait 1\ndump\n" + undo + "\nwait 1.5\ndump\n";
        GameRun run = box.play(s);
        ASSERT_EQ(run.lines.size(), 3u) << run.err;
        const int n = run.lines[0]["cards"];
        EXPECT_EQ(run.lines[1]["cards"], n - 2);
        EXPECT_EQ(run.lines[2]["cards"], n);
        EXPECT_NEAR(run.lines[1]["timeLeft"].get<double>() - run.lines[2]["timeLeft"].get<double>(), 1.5, 0.05);
    }
}

TEST(Play, UndoShuffleAndHintDoNothingBetweenTheLastMatchAndTheResult) {
    GameSandbox box{GameSandbox::SmallBoards{}};
    // pairs with no wait between them: the keys come in the frames right after the last match
    std::string s = steps::toPlay();
    for (int i = 0; i < 60; ++i) s += "pair\n";
    s += "dump\nkey z\nkey s\nkey h\ntapnode btnUndo\ndump\nwait 1.5\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 3u) << run.err;
    ASSERT_EQ(run.lines[0]["cards"], 0) << "the board was not cleared";
    ASSERT_EQ(run.lines[0]["popup"], 0) << "the result came before the keys";
    EXPECT_EQ(run.lines[1]["cards"], 0);
    EXPECT_NEAR(num(run.lines[0], "timeLeft") - num(run.lines[1], "timeLeft"), 6.0 / 60, 0.05) << "no penalty";
    EXPECT_EQ(run.lines[2]["popup"], 4);
    EXPECT_EQ(run.lines[2]["cards"], 0);
}

TEST(Play, HighlightToggleShowsItsMark) {
    GameSandbox box;
    GameRun run = box.play(steps::toPlay() + "node btnChoice/choice\ntapnode btnChoice\ndump\nnode btnChoice/choice\n");
    ASSERT_EQ(run.lines.size(), 3u) << run.err;
    EXPECT_EQ(run.lines[1]["choice"], false);
    EXPECT_EQ(run.lines[2]["visible"], false);
}

TEST(Play, PauseMenuAndReplayAbandonThePlay) {
    for (const char* button : {"btnMenu", "btnReplay"}) {
        SCOPED_TRACE(button);
        GameSandbox box;
        const std::string s = steps::toPlay() + "pair\nwait 1\ntapnode btnPause\nwait 0.3\ntapnode " + button +
                              "\nwait 0.5\ndump\n";
        GameRun run = box.play(s, {"--analytics-log", box.dir() + "/events.jsonl"});
        ASSERT_EQ(run.lines.size(), 1u) << run.err;
        const bool menu = std::string(button) == "btnMenu";
        EXPECT_EQ(run.last()["scene"], menu ? 4 : 5);
        EXPECT_EQ(run.last()["stageState"], 2);   // nothing of the play was recorded
        EXPECT_EQ(run.last()["runPlays"], menu ? 0 : 2);
        // the menu's event carries the play counters from before its reset
        const std::string events = box.readFile("events.jsonl");
        EXPECT_EQ(events.find("\"action\":\"pause\",\"label\":\"cnt1_1\"") != std::string::npos, menu) << events;
        EXPECT_NE(events.find("\"category\":\"theme\",\"action\":\"change\",\"label\":\"theme0\""), std::string::npos);
        EXPECT_NE(events.find("\"category\":\"tile\",\"action\":\"change\",\"label\":\"tile0\""), std::string::npos);
    }
}

TEST(Play, KeyboardDuringPlay) {
    GameSandbox box;
    const std::string s = steps::toPlay() + "dump\nkey h\ndump\nkey p\nwait 0.1\ndump\nkey down\ndump\n" +
                          "back\nwait 0.3\nkey space\nwait 0.1\ndump\nkey p\nwait 0.3\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 6u) << run.err;
    EXPECT_NEAR(num(run.lines[0], "timeLeft") - num(run.lines[1], "timeLeft"), 8 + 1.0 / 60, 0.02);
    EXPECT_EQ(run.lines[2]["popup"], 3);
    const std::string focus = run.lines[3]["focus"];   // the arrows move between the popup's buttons
    EXPECT_TRUE(focus.rfind("btn", 0) == 0 || focus.rfind("cb", 0) == 0) << focus;
    EXPECT_EQ(run.lines[4]["popup"], 3);   // space pauses again after the back key resumed
    EXPECT_EQ(run.lines[5]["popup"], 0);   // and P resumes
}

TEST(Play, EnterPressesTheFocusedMenuButton) {
    GameSandbox box;
    GameRun run = box.play(steps::toTitle() + "key enter\nwait 0.5\ndump\nkey enter\nwait 0.5\ndump\n" +
                           "back\nwait 0.3\nkey down\ndump\nkey enter\nwait 0.5\ndump\n");
    ASSERT_GE(run.lines.size(), 3u) << run.err;
    EXPECT_EQ(run.lines[0]["scene"], 2);   // the first Enter only shows where the focus is
    EXPECT_EQ(run.lines[0]["focus"], "btnStart");
    EXPECT_EQ(run.lines[1]["scene"], 3);
    EXPECT_EQ(run.lines[2]["popup"], 1);   // a popup's buttons take the focus
    const std::string focus = run.lines[2]["focus"];
    EXPECT_TRUE(focus == "btnYes" || focus == "btnNo") << focus;
    // Enter presses it: No closes the popup, Yes ends the program
    if (focus == "btnNo") {
        ASSERT_EQ(run.lines.size(), 4u);
        EXPECT_EQ(run.lines[3]["popup"], 0);
    } else {
        EXPECT_EQ(run.lines.size(), 3u);
        EXPECT_EQ(run.exitCode, 0);
    }
}

TEST(Play, LastStageOfTheRoundLeadsToRoundSelection) {
    GameSandbox box;
    // every stage of round 0 up to 70 cleared with no star: round selection opens stage 71
    std::string a0(72, '\x03');
    a0[71] = '\x02';
    box.writeSettings({{"a", "0"}, {"A0", a0}});
    const std::string s = steps::toWorld() + "tapnode sprRound0/round\nwait 0.5\ndump\ntapnode stage71/stage\n" +
                          "wait 3.5\n" + steps::clearBoard() + "dump\ntapnode btnNext\nwait 0.5\ndump\n";
    GameRun run = box.play(s, {"--analytics-log", box.dir() + "/events.jsonl"});
    ASSERT_EQ(run.lines.size(), 3u) << run.err;
    EXPECT_EQ(run.lines[0]["stage"], 71);
    EXPECT_EQ(run.lines[0]["page"], 2);
    EXPECT_EQ(run.lines[1]["popup"], 4);
    EXPECT_EQ(run.lines[1]["nextState"], 0);   // nothing after 71
    EXPECT_EQ(run.lines[2]["scene"], 3);
    EXPECT_EQ(run.lines[2]["stage"], 72);
    EXPECT_EQ(run.lines[2]["runPlays"], 0);
    EXPECT_NE(box.readFile("events.jsonl").find("\"action\":\"roundend\""), std::string::npos);
}

}  // namespace

namespace {

TEST(Play, WhatAClearRecordsDependsOnTheStarsAndTheStateBefore) {
    // hints before the clear set the stars: none keeps 3, seven leave about half the clock (2),
    // sixteen empty it (0)
    struct Case { int hints; char before; int stars; int after; int starCounterGain; };
    const Case cases[] = {
        {0, 2, 3, 6, 0},    // a first clear with three stars
        {7, 2, 2, 5, 1},    // a first clear with two stars counts towards the star counter
        {7, 5, 2, 5, 0},    // two stars again: no raise, no count
        {7, 4, 2, 5, 1},    // raised from one star to two
        {16, 6, 0, 6, 0},   // a worse play never lowers the state
        {16, 2, 0, 3, 0},   // no star is still a clear, and it opens the next stage
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hints << " hints, state before " << int(c.before));
        GameSandbox box{GameSandbox::SmallBoards{}};
        std::string a0(72, '\x01');
        a0[0] = c.before;
        box.writeSettings({{"a", "0"}, {"A0", a0}, {"b", "0"}, {"B1", 10}});
        std::string s = steps::toPlay();
        for (int i = 0; i < c.hints; ++i) s += "tapnode btnHint\n";
        s += steps::clearBoard() + "dump\nnode ndTitle\n";
        GameRun run = box.play(s);
        ASSERT_EQ(run.lines.size(), 2u) << run.err;
        const auto& after = run.lines[0];
        EXPECT_EQ(after["popup"], 4);
        EXPECT_EQ(after["stars"], c.stars);
        EXPECT_EQ(after["stageState"], c.after);
        EXPECT_EQ(after["nextState"], 2);
        EXPECT_EQ(after["starCounter"], 10 + c.starCounterGain);
        auto settings = box.settings();
        ASSERT_TRUE(settings.is_object());
        EXPECT_EQ(settings["B1"], 10 + c.starCounterGain);
        EXPECT_EQ(settings["A0"].get<std::string>()[0], static_cast<char>(c.after));
    }
}

}  // namespace

namespace {

TEST(Play, ABonusOverAMarkBringsTheStarBack) {
    // hints, then the clock runs down to just under 24 s (20 percent): no star is left; a pair's
    // 2 s lift the time over the mark and the first star fades back in
    GameSandbox box{GameSandbox::SmallBoards{}};
    std::string hints = steps::toPlay();
    for (int i = 0; i < 11; ++i) hints += "tapnode btnHint\n";
    GameRun probe = box.play(hints + "dump\n");
    ASSERT_EQ(probe.lines.size(), 1u) << probe.err;
    const double drain = probe.last()["timeLeft"].get<double>() - 23.3;
    ASSERT_GT(drain, 0.0);
    GameSandbox fresh{GameSandbox::SmallBoards{}};
    const std::string s = hints + "wait " + std::to_string(drain) + "\ndump\npair\nwait 0.7\ndump\n" +
                          "node timeback/star0\nnode timeback/star1\n";
    GameRun run = fresh.play(s);
    ASSERT_EQ(run.lines.size(), 4u) << run.err;
    EXPECT_LT(run.lines[0]["timeLeft"].get<double>(), 24.0);
    EXPECT_EQ(run.lines[0]["stars"], 0);
    EXPECT_GT(run.lines[1]["timeLeft"].get<double>(), 24.0);
    EXPECT_EQ(run.lines[1]["stars"], 1);
    EXPECT_GT(run.lines[2]["opacity"].get<int>(), 0);   // fading back in
    EXPECT_EQ(run.lines[3]["opacity"], 0);
}

}  // namespace
