// From the splash to a running play and back out, the back key everywhere, and quitting.
#include <gtest/gtest.h>

#include "GameRun.h"

namespace {

TEST(Flow, StartTitleRoundStagePlay) {
    GameSandbox box;
    const std::string s = "wait 0.3\ndump\n" + steps::toTitle() + "dump\ntapnode btnStart\nwait 0.5\ndump\n" +
                          "tapnode sprRound0/round\nwait 0.5\ndump\ntapnode stage0/stage\nwait 0.5\ndump\nwait 3\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 6u) << run.err;
    EXPECT_EQ(run.lines[0]["scene"], 1);
    EXPECT_EQ(run.lines[1]["scene"], 2);
    EXPECT_EQ(run.lines[1]["bgmStarted"], true);
    EXPECT_EQ(run.lines[1]["music"], true);
    EXPECT_EQ(run.lines[2]["scene"], 3);
    EXPECT_EQ(run.lines[3]["scene"], 4);
    EXPECT_EQ(run.lines[3]["round"], 0);
    EXPECT_EQ(run.lines[3]["stage"], 0);
    EXPECT_EQ(run.lines[4]["scene"], 5);
    EXPECT_GT(run.lines[4]["cards"].get<int>(), 0);
    EXPECT_EQ(run.lines[5]["step"], 2);                 // the deal has ended, the clock runs
    EXPECT_EQ(run.lines[5]["stars"], 3);
    EXPECT_LT(run.lines[5]["timeLeft"].get<double>(), 120.0);
    // a fresh store is written at the first start: the markers and the stage states
    auto settings = box.settings();
    ASSERT_TRUE(settings.is_object());
    EXPECT_EQ(settings["a"], "0");
    EXPECT_TRUE(settings.contains("A5"));
}

TEST(Flow, BackKeyOnEveryScene) {
    GameSandbox box;
    // splash: nothing; title: exit popup, again closes it; round selection: exit popup;
    // stage selection: back to rounds; play: pause; pause: resumes
    const std::string s = "wait 0.2\nback\nwait 0.1\ndump\n" + std::string("wait 1.2\n") +
                          "back\nwait 0.1\ndump\nback\nwait 0.5\ndump\n" +
                          "tapnode btnStart\nwait 0.5\nback\nwait 0.1\ndump\nback\nwait 0.5\n" +
                          "tapnode sprRound1/round\nwait 0.5\ndump\nback\nwait 0.5\ndump\n" +
                          "tapnode sprRound0/round\nwait 0.5\ntapnode stage0/stage\nwait 3.5\nback\nwait 0.1\ndump\n" +
                          "back\nwait 0.5\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 8u) << run.err;
    EXPECT_EQ(run.lines[0]["scene"], 1);
    EXPECT_EQ(run.lines[0]["popup"], 0);
    EXPECT_EQ(run.lines[1]["scene"], 2);
    EXPECT_EQ(run.lines[1]["popup"], 1);
    EXPECT_EQ(run.lines[2]["popup"], 0);
    EXPECT_EQ(run.lines[3]["scene"], 3);
    EXPECT_EQ(run.lines[3]["popup"], 1);
    EXPECT_EQ(run.lines[4]["scene"], 4);
    EXPECT_EQ(run.lines[4]["round"], 1);
    EXPECT_EQ(run.lines[5]["scene"], 3);
    EXPECT_EQ(run.lines[6]["scene"], 5);
    EXPECT_EQ(run.lines[6]["popup"], 3);
    EXPECT_EQ(run.lines[7]["popup"], 0);
}

TEST(Flow, BackKeyOnPopups) {
    GameSandbox box;
    // options, help and pause close with a fade (the popup stays 0.2 s), the result leaves for stages
    const std::string s = steps::toWorld() + "tapnode btnOpt\nwait 0.3\nback\nwait 0.1\ndump\nwait 0.2\ndump\n" +
                          "tapnode btnHelp\nwait 0.3\nback\nwait 0.3\ndump\n" +
                          "tapnode sprRound0/round\nwait 0.5\ntapnode stage0/stage\nwait 3.5\n" + steps::clearBoard() +
                          "dump\nback\nwait 0.5\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 5u) << run.err;
    EXPECT_EQ(run.lines[0]["popup"], 2);   // still fading out
    EXPECT_EQ(run.lines[1]["popup"], 0);
    EXPECT_EQ(run.lines[2]["popup"], 0);
    EXPECT_EQ(run.lines[2]["scene"], 3);
    EXPECT_EQ(run.lines[3]["popup"], 4);
    EXPECT_EQ(run.lines[4]["scene"], 4);
    EXPECT_EQ(run.lines[4]["popup"], 0);
}

TEST(Flow, ExitYesEndsTheProgramWithTheStoreWritten) {
    GameSandbox box;
    // change an option, then quit through the exit popup: the program ends without a quit command
    const std::string s = steps::toWorld() + "tapnode btnOpt\nwait 0.3\ntapnode cbZoom\ntapnode btnBack\nwait 0.5\n" +
                          "back\nwait 0.3\ntapnode btnYes\nwait 5\ndump\n";
    GameRun run = box.play(s);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.lines.empty()) << "the program went on after Yes";
    auto settings = box.settings();
    ASSERT_TRUE(settings.is_object());
    EXPECT_EQ(settings["c"], "0");
    EXPECT_EQ(settings["C3"], false);
}

TEST(Flow, ExitNoKeepsPlaying) {
    GameSandbox box;
    GameRun run = box.play(steps::toTitle() + "back\nwait 0.3\ntapnode btnNo\nwait 0.5\ndump\n");
    ASSERT_EQ(run.lines.size(), 1u) << run.err;
    EXPECT_EQ(run.last()["scene"], 2);
    EXPECT_EQ(run.last()["popup"], 0);
}

TEST(Flow, SwipePagesOfRoundsAndStages) {
    GameSandbox box;
    // rounds: right swipe on page 0 only bounces; left swipe goes to page 1; a 20-point move is a tap
    const std::string s = steps::toWorld() + "down 300 300\nup 400 300\nwait 0.6\ndump\n" +
                          "down 800 300\nup 300 300\nwait 1\ndump\n" + "tapnode sprRound4/round\nwait 0.5\ndump\n" +
                          "down 700 300\nup 300 300\nwait 1\ndown 700 300\nup 300 300\nwait 1\n"
                          "down 700 300\nup 300 300\nwait 1\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 4u) << run.err;
    EXPECT_EQ(run.lines[0]["page"], 0);
    EXPECT_EQ(run.lines[1]["page"], 1);
    EXPECT_EQ(run.lines[2]["scene"], 4);
    EXPECT_EQ(run.lines[2]["round"], 4);
    EXPECT_EQ(run.lines[3]["page"], 2);   // three pages of stages; the third swipe bounced
}

TEST(Flow, ScriptErrorsAreLoggedAndSkipped) {
    GameSandbox box;
    GameRun run = box.play("jump 1 2\nwait\ntapnode nothingLikeThis\nwait 0.1\ndump\n");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_NE(run.err.find(":1: unknown command"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(":2: wait needs"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("no node \"nothingLikeThis\""), std::string::npos) << run.err;
}

}  // namespace

namespace {

TEST(Flow, OnlyTheFirstFingerCountsAndACancelIsARelease) {
    GameSandbox box;
    const std::string s = steps::toTitle() + "node btnStart\n";
    GameRun probe = box.play(s);
    ASSERT_EQ(probe.lines.size(), 1u) << probe.err;
    const std::string at = std::to_string(probe.last()["centreX"].get<double>()) + " " +
                           std::to_string(probe.last()["centreY"].get<double>());
    const std::string script = steps::toTitle() +
                               // a second finger neither presses nor releases
                               "down " + at + " 1\nnode btnStart\nup " + at + " 1\nwait 0.5\ndump\n" +
                               // the first finger pressed elsewhere, cancelled over the button: it acts
                               "down 5 5\nnode btnStart\ndown " + at + " 1\ncancel " + at + "\nwait 0.5\ndump\n";
    GameRun run = box.play(script);
    ASSERT_EQ(run.lines.size(), 4u) << run.err;
    EXPECT_EQ(run.lines[0]["scale"], 1.0);
    EXPECT_EQ(run.lines[1]["scene"], 2);
    EXPECT_EQ(run.lines[2]["scale"], 1.0);
    EXPECT_EQ(run.lines[3]["scene"], 3);
}

TEST(Flow, EscapeAndBackspaceAreTheBackKey) {
    for (const char* key : {"escape", "backspace"}) {
        SCOPED_TRACE(key);
        GameSandbox box;
        GameRun run = box.play(steps::toTitle() + "key " + key + "\nwait 0.3\ndump\nkey " + key + "\nwait 0.5\ndump\n");
        ASSERT_EQ(run.lines.size(), 2u) << run.err;
        EXPECT_EQ(run.lines[0]["popup"], 1);
        EXPECT_EQ(run.lines[1]["popup"], 0);
    }
}

}  // namespace

namespace {

TEST(Flow, FadesTakeTheirTime) {
    GameSandbox box;
    // the splash holds 0.5 s, then fades 0.5 s to the title; scene changes fade 0.3 s;
    // a popup fades in over 0.2 s and works from its first frame
    const std::string s = "wait 0.4\ndump\nwait 0.2\ndump\nwait 0.5\ndump\n" +
                          std::string("tapnode btnStart\nwait 0.2\ndump\nwait 0.2\ndump\n") +
                          "tapnode btnOpt\nwait 0.05\ndump\ntapnode cbZoom\ndump\nwait 0.2\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 8u) << run.err;
    EXPECT_EQ(run.lines[0]["scene"], 1);
    EXPECT_EQ(run.lines[0]["fading"], false);
    EXPECT_EQ(run.lines[1]["fading"], true);
    EXPECT_EQ(run.lines[2]["scene"], 2);
    EXPECT_EQ(run.lines[2]["fading"], false);
    EXPECT_EQ(run.lines[3]["fading"], true);
    EXPECT_EQ(run.lines[4]["scene"], 3);
    EXPECT_EQ(run.lines[4]["prevScene"], 2);
    EXPECT_EQ(run.lines[5]["popup"], 2);
    EXPECT_LT(run.lines[5]["panelOpacity"].get<int>(), 200);
    EXPECT_EQ(run.lines[6]["zoom"], false);
    EXPECT_EQ(run.lines[7]["panelOpacity"], 255);
}

}  // namespace

namespace {

TEST(Flow, BackgroundStopsTheGameAndTheMusicUntilItReturns) {
    GameSandbox box;
    const std::string s = steps::toPlay() + "dump\nbackground\nwait 2\ndump\nforeground\nwait 1\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 3u) << run.err;
    EXPECT_EQ(run.lines[0]["music"], true);
    EXPECT_EQ(run.lines[1]["music"], false);
    EXPECT_EQ(run.lines[1]["elapsed"], run.lines[0]["elapsed"]);   // no frame, no clock
    EXPECT_EQ(run.lines[2]["music"], true);
    EXPECT_NEAR(run.lines[2]["elapsed"].get<double>() - run.lines[1]["elapsed"].get<double>(), 1.0, 0.05);
}

}  // namespace

namespace {

TEST(Flow, RoundPanelsCountClearedStagesAndStars) {
    GameSandbox box;
    std::string a0(72, '\x06');   // every stage of round 1 cleared with three stars
    std::string a1(72, '\x01');
    a1[0] = '\x05', a1[1] = '\x03', a1[2] = '\x02';   // round 2: two cleared (2 and 0 stars), the next open
    box.writeSettings({{"a", "0"}, {"A0", a0}, {"A1", a1}});
    const std::string s = steps::toWorld() + "node sprRound0/txtNum\nnode sprRound0/txtStar\n" +
                          "node sprRound1/txtNum\nnode sprRound1/txtStar\nnode sprRound2/txtNum\n" +
                          "tapnode sprRound0/round\nwait 0.5\ndump\nback\nwait 0.5\n" +
                          "tapnode sprRound1/round\nwait 0.5\ndump\n" +
                          // a locked stage cannot be chosen; the open one can
                          "tapnode stage3/stage\nwait 0.5\ndump\ntapnode stage2/stage\nwait 0.5\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 9u) << run.err;
    EXPECT_EQ(run.lines[0]["text"], "Lv 72/72");
    EXPECT_EQ(run.lines[1]["text"], "216/216");
    EXPECT_EQ(run.lines[2]["text"], "Lv 2/72");
    EXPECT_EQ(run.lines[3]["text"], "2/216");
    EXPECT_EQ(run.lines[4]["text"], "Lv 0/72");
    EXPECT_EQ(run.lines[5]["stage"], 72);   // all cleared: the last page
    EXPECT_EQ(run.lines[5]["page"], 2);
    EXPECT_EQ(run.lines[6]["stage"], 2);    // the stage after the last cleared one
    EXPECT_EQ(run.lines[6]["page"], 0);
    EXPECT_EQ(run.lines[7]["scene"], 4);
    EXPECT_EQ(run.lines[8]["scene"], 5);
    EXPECT_EQ(run.lines[8]["round"], 1);
    EXPECT_EQ(run.lines[8]["stage"], 2);
}

}  // namespace

namespace {

TEST(Flow, AButtonsBorderIsInsideIt) {
    GameSandbox box;
    GameRun probe = box.play(steps::toTitle() + "node btnStart\n");
    ASSERT_EQ(probe.lines.size(), 1u) << probe.err;
    const auto& b = probe.last();
    const double left = b["centreX"].get<double>() - b["width"].get<double>() / 2;
    const double y = b["centreY"].get<double>();
    struct Case { double x; int scene; };
    for (const Case& c : {Case{left - 1, 2}, Case{left, 3}}) {
        SCOPED_TRACE(c.x);
        GameSandbox run;
        GameRun r = run.play(steps::toTitle() + "tap " + std::to_string(c.x) + " " + std::to_string(y) + "\nwait 0.5\ndump\n");
        ASSERT_EQ(r.lines.size(), 1u) << r.err;
        EXPECT_EQ(r.last()["scene"], c.scene);
    }
}

}  // namespace

namespace {

TEST(Flow, EveryScreenShapeReachesAPlay) {
    // the layers sit screenOffset lower or higher; a tap must still land on what it shows
    for (const char* size : {"1024x576", "1024x768", "1280x720"}) {
        SCOPED_TRACE(size);
        GameSandbox box;
        GameRun run = box.play(steps::toPlay() + "dump\npair\nwait 1\ndump\ntapnode btnPause\nwait 0.3\ndump\n",
                               {"--size", size});
        ASSERT_EQ(run.lines.size(), 3u) << run.err;
        EXPECT_EQ(run.lines[0]["scene"], 5);
        EXPECT_EQ(run.lines[1]["cards"], run.lines[0]["cards"].get<int>() - 2);   // the taps took a pair
        EXPECT_EQ(run.lines[2]["popup"], 3);
    }
}

}  // namespace
