// The player's view of the board: wheel, secondary-button drag and two-finger pinch zoom and pan it,
// taps still take the tile under the finger, the view keeps within its limits, a double tap on the
// empty table or the key 0 brings back the fitted view, and the pause popup hides the board.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameRun.h"

namespace {

using nlohmann::json;

std::string at(double x, double y) { return std::to_string(x) + " " + std::to_string(y); }

double zoomOf(double notches) { return std::pow(1.1, notches); }

// The script's start: a play whose deal has ended, and its fitted view.
struct Fitted {
    double x, y;
};
Fitted fittedView(GameSandbox& box, const std::vector<std::string>& args = {}) {
    GameRun run = box.play(steps::toPlay() + "wait 1\ndump\n", args);
    EXPECT_EQ(run.lines.size(), 1u) << run.err;
    if (run.lines.empty()) return {0, 0};
    EXPECT_EQ(run.last()["boardScale"], 1.0);
    EXPECT_EQ(run.last()["boardVisible"], true);
    return {run.last()["boardX"].get<double>(), run.last()["boardY"].get<double>()};
}

TEST(View, WheelZoomsAboutThePointerDragPansAndTapsStillTakeTheTileUnderTheFinger) {
    GameSandbox box;
    const Fitted f = fittedView(box);
    const double fx = f.x - 90, fy = f.y + 40;   // a point on the board, off its centre
    const std::string s = steps::toPlay() + "wait 1\nwheel " + at(fx, fy) + " 3\ndump\n" +
                          "rdown 300 300\nrmove 340 280\nrmove 360 270\nrup 360 270\ndump\n" +
                          "pair\nwait 0.5\ndump\n" + "pair\nwait 0.5\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 4u) << run.err;
    const double z = zoomOf(3);
    const json& zoomed = run.lines[0];
    EXPECT_NEAR(zoomed["boardScale"].get<double>(), z, 1e-3);
    // the board point under the pointer stays under it
    EXPECT_NEAR(zoomed["boardX"].get<double>(), fx + (f.x - fx) * z, 0.05);
    EXPECT_NEAR(zoomed["boardY"].get<double>(), fy + (f.y - fy) * z, 0.05);
    const json& panned = run.lines[1];
    EXPECT_NEAR(panned["boardX"].get<double>(), zoomed["boardX"].get<double>() + 60, 0.05);
    EXPECT_NEAR(panned["boardY"].get<double>(), zoomed["boardY"].get<double>() - 30, 0.05);
    EXPECT_NEAR(panned["boardScale"].get<double>(), z, 1e-3);
    // the pairs are tapped where the tiles are drawn now; the board takes them
    const int cards = panned["cards"].get<int>();
    EXPECT_EQ(run.lines[2]["cards"], cards - 2);
    EXPECT_EQ(run.lines[3]["cards"], cards - 4);
    // the auto-zoom refits what is left, with the player's zoom still on top
    EXPECT_NEAR(run.lines[3]["boardScale"].get<double>(), z, 1e-3);
}

TEST(View, ZoomStopsAtTheFittedViewAndTwoAndAHalfAndAHugePanKeepsSomeOfTheBoardOnScreen) {
    GameSandbox box;
    const std::vector<std::string> screen{"--size", "1024x768"};
    const Fitted f = fittedView(box, screen);
    const std::string c = at(f.x, f.y);
    const std::string s = steps::toPlay() + "wait 1\nwheel " + c + " -5\ndump\nwheel " + c + " 40\ndump\n" +
                          // a pan far past each edge of the 1024 x 768 screen
                          "rdown 500 400\nrmove 9000 400\nrup 9000 400\ndump\n" +
                          "rdown 500 400\nrmove -9000 400\nrmove -18000 400\nrup -18000 400\ndump\n" +
                          "rdown 500 400\nrmove 500 9000\nrup 500 9000\ndump\n" +
                          "rdown 500 400\nrmove 500 -9000\nrmove 500 -18000\nrup 500 -18000\ndump\n" +
                          // back from an edge: the board follows at once
                          "rdown 500 400\nrmove 500 430\nrup 500 430\ndump\n";
    GameRun run = box.play(s, screen);
    ASSERT_EQ(run.lines.size(), 7u) << run.err;
    EXPECT_EQ(run.lines[0]["boardScale"], 1.0);
    EXPECT_NEAR(run.lines[0]["boardX"].get<double>(), f.x, 1e-3);
    EXPECT_NEAR(run.lines[1]["boardScale"].get<double>(), 2.5, 1e-4);
    // [left, bottom, right, top] of the board; the visible area is 1024 x 768 here
    const double keep = 150 - 0.05;
    auto box4 = [&](int i, int k) { return run.lines[i]["boardBox"][k].get<double>(); };
    EXPECT_NEAR(box4(2, 0), 1024 - 150, 0.05);   // pushed right: its left part stays
    EXPECT_NEAR(box4(3, 2), 150, 0.05);          // pushed left: its right part
    EXPECT_NEAR(box4(4, 1), 768 - 150, 0.05);    // pushed up: its bottom
    EXPECT_NEAR(box4(5, 3), 150, 0.05);          // pushed down: its top
    for (int i = 2; i <= 6; ++i) {
        EXPECT_GE(std::min(box4(i, 2), 1024.0) - std::max(box4(i, 0), 0.0), keep) << i;
        EXPECT_GE(std::min(box4(i, 3), 768.0) - std::max(box4(i, 1), 0.0), keep) << i;
    }
    EXPECT_NEAR(box4(6, 3), 150 + 30, 0.05);
}

TEST(View, DoubleTapOnTheEmptyTableOrTheKeyZeroBringsBackTheFittedView) {
    GameSandbox box;
    const Fitted f = fittedView(box);
    const std::string table = at(8, 8);   // the lower left corner: no tile, no button
    const struct {
        const char* name;
        std::string action;
        bool resets;
    } cases[] = {
        {"key 0", "key 0\n", true},
        {"double tap", "tap " + table + "\nwait 0.1\ntap " + at(30, 20) + "\n", true},
        {"taps too slow", "tap " + table + "\nwait 0.6\ntap " + table + "\n", false},
        {"taps too far apart", "tap " + table + "\nwait 0.1\ntap " + at(60, 8) + "\n", false},
    };
    for (const auto& c : cases) {
        // zoomed about the corner itself, so the board grows away from it whatever the map's width
        const std::string s = steps::toPlay() + "wait 1\nwheel " + table + " 2\ndump\n" + c.action +
                              "wait 0.5\ndump\n";
        GameRun run = box.play(s);
        ASSERT_EQ(run.lines.size(), 2u) << c.name << run.err;
        // the taps are on the table beside the zoomed board
        EXPECT_GT(run.lines[0]["boardBox"][0].get<double>(), 60) << c.name;
        if (c.resets) {
            EXPECT_EQ(run.last()["boardScale"], 1.0) << c.name;
            EXPECT_NEAR(run.last()["boardX"].get<double>(), f.x, 1e-3) << c.name;
            EXPECT_NEAR(run.last()["boardY"].get<double>(), f.y, 1e-3) << c.name;
        } else {
            EXPECT_NEAR(run.last()["boardScale"].get<double>(), zoomOf(2), 1e-3) << c.name;
        }
    }
}

TEST(View, TwoFingersPinchAboutTheirCentreDragTheBoardAndDropTheFirstFingersSelection) {
    GameSandbox box;
    const Fitted f = fittedView(box);
    // finger 0 on the board's centre, finger 1 200 units to its right; finger 1 then moves 100 units
    // further: the distance grows by half and the centre moves 50 units right
    const double x0 = f.x, y = f.y, x1 = f.x + 200;
    const std::string s = steps::toPlay() + "wait 1\npair\nwait 2.5\nkey home\nkey enter\ndump\n" + "down " + at(x0, y) + "\ndown " +
                          at(x1, y) + " 1\nmove " + at(x1 + 100, y) + " 1\ndump\n" + "up " + at(x1 + 100, y) +
                          " 1\nmove " + at(x0 - 300, y) + "\nup " + at(x0 - 300, y) + "\nwait 0.1\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 3u) << run.err;
    EXPECT_EQ(run.lines[0]["selected"], 1);   // a tile taken by the keyboard's cursor
    const json& pinched = run.lines[1];
    const double cx = (x0 + x1 + 100) / 2;
    EXPECT_NEAR(pinched["boardScale"].get<double>(), 1.5, 1e-3);
    // dragged by the centre's 50 units, then zoomed about the new centre
    const double bx = run.lines[0]["boardX"].get<double>() + 50;
    EXPECT_NEAR(pinched["boardX"].get<double>(), cx + (bx - cx) * 1.5, 0.1);
    EXPECT_NEAR(pinched["boardY"].get<double>(), y + (run.lines[0]["boardY"].get<double>() - y) * 1.5, 0.1);
    EXPECT_EQ(pinched["selected"], 0);
    // the finger left down after the pinch neither pans nor takes anything
    EXPECT_EQ(run.lines[2]["boardX"], pinched["boardX"]);
    EXPECT_EQ(run.lines[2]["selected"], 0);
    EXPECT_EQ(run.lines[2]["cards"], run.lines[0]["cards"]);
}

TEST(View, ThePausePopupHidesTheBoardUntilThePlayResumes) {
    GameSandbox box;
    const std::string s = steps::toPlay() + "key p\nwait 0.5\ndump\ntapnode btnPlay\nwait 0.5\ndump\n" +
                          "back\nwait 0.5\ndump\nback\nwait 0.5\ndump\npair\nwait 0.5\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 5u) << run.err;
    const bool visible[] = {false, true, false, true, true};
    const int popup[] = {3, 0, 3, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(run.lines[i]["boardVisible"], visible[i]) << i;
        EXPECT_EQ(run.lines[i]["popup"], popup[i]) << i;
    }
    EXPECT_EQ(run.lines[4]["cards"].get<int>(), run.lines[3]["cards"].get<int>() - 2);
}

}  // namespace
