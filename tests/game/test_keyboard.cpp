// Playing from the keyboard alone: the board's cursor, Tab and Enter take every pair of a stage.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Cursor.h"
#include "GameRun.h"
#include "LevelMap.h"
#include "Play.h"

namespace {

namespace cursor = board::cursor;

// The map 0_0 of the sandbox's res dealt as the game deals it for --deal 0_0:deal.
board::Play smallPlay(const GameSandbox& box, long deal) {
    std::ifstream in(box.root() + "/res/map/0_0.map", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    board::LevelMap map;
    std::string reason;
    EXPECT_TRUE(board::LevelMap::read(bytes.data(), bytes.size(), map, reason)) << reason;
    return board::Play(map, "0_0", deal);
}

// Home, then Tab until the cursor is on tile t (it is free), then Enter.
std::string keysTo(const board::Board& b, int t) {
    std::string s = "key home\n";
    for (int at = cursor::firstFree(b); at != t; at = cursor::nextFree(b, at, true)) s += "key tab\n";
    return s + "key enter\n";
}

TEST(Keyboard, AStageIsClearedByKeysAlone) {
    GameSandbox box;
    const long deal = 4242;
    board::Play play = smallPlay(box, deal);
    ASSERT_FALSE(play.board().empty());
    // the keys for each pair the hint would show, on the board the model predicts after each
    std::string s = "wait 3\nkey right\ndump\n";   // the first key shows the cursor where it is
    std::vector<std::pair<int, int>> pairs;
    bool firstDump = true;
    while (!play.board().empty()) {
        const auto hint = play.board().hint();
        ASSERT_TRUE(hint.has_value());
        const auto [a, c] = *hint;
        s += keysTo(play.board(), a);
        if (firstDump) s += "dump\n", firstDump = false;   // one tile chosen, under the cursor
        s += keysTo(play.board(), c);
        // the game takes the pair left tile first, as it lies on screen
        const bool cLeft = cursor::screenPoint(play.board().tile(c).pos).x < cursor::screenPoint(play.board().tile(a).pos).x;
        board::Outcome outcome;
        ASSERT_EQ(play.pair(cLeft ? c : a, cLeft ? a : c, &outcome), board::MoveError::None);
        pairs.push_back(cLeft ? std::make_pair(c, a) : std::make_pair(a, c));
        s += outcome.shuffled ? "wait 4\n" : "wait 0.7\n";
    }
    s += "wait 1.5\ndump\n";
    GameRun run = box.play(s, {"--deal", "0_0:" + std::to_string(deal)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 3u) << run.err;
    const auto& start = run.lines[0];
    EXPECT_EQ(start["scene"], 5);
    EXPECT_EQ(start["deal"], deal);
    EXPECT_EQ(start["cursor"], cursor::firstFree(smallPlay(box, deal).board())) << "shown on the first free tile";
    EXPECT_EQ(run.lines[1]["selected"], 1);
    EXPECT_EQ(run.lines[1]["cursor"], pairs.front().first == smallPlay(box, deal).board().hint()->first
                                          ? pairs.front().first : pairs.front().second);
    const auto& end = run.lines[2];
    EXPECT_EQ(end["cards"], 0);
    EXPECT_EQ(end["popup"], 4) << "the result popup";
    EXPECT_GT(end["score"].get<int>(), 0);
    EXPECT_EQ(end["cursor"], -1);
    std::vector<std::pair<int, int>> taken;
    for (const auto& e : end["record"]["events"])
        if (e.contains("pair")) taken.emplace_back(e["pair"][0].get<int>(), e["pair"][1].get<int>());
    EXPECT_EQ(taken, pairs);
}

TEST(Keyboard, TheCursorStaysOnTheBoardThroughUndoRedoAndShuffleAndHidesOnATouch) {
    GameSandbox box{GameSandbox::SmallBoards{}};
    const long deal = 99;
    board::Play play = smallPlay(box, deal);
    const auto [a, c] = *play.board().hint();
    const std::string s = "wait 3\nkey end\ndump\n" + keysTo(play.board(), a) + keysTo(play.board(), c) +
                          "wait 0.7\ndump\nkey z\nwait 0.7\ndump\nkey y\nwait 0.7\ndump\nkey s\nwait 4\ndump\n" +
                          "key shift+tab\ndump\ntapnode btnChoice\ndump\nkey left\ndump\n";
    GameRun run = box.play(s, {"--deal", "0_0:" + std::to_string(deal)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 8u) << run.err;
    EXPECT_EQ(run.lines[0]["cursor"], cursor::lastFree(play.board()));
    // after each change the cursor lies on a tile still on the board, on top of its stack
    for (size_t i = 1; i <= 5; ++i) {
        const int at = run.lines[i]["cursor"];
        ASSERT_GE(at, 0) << "dump " << i;
        bool onBoard = false;
        for (const auto& t : run.lines[i]["board"]) onBoard = onBoard || t[0] == at;
        EXPECT_TRUE(onBoard) << "dump " << i << ": tile " << at;
    }
    EXPECT_EQ(run.lines[2]["undoable"], 0);
    EXPECT_EQ(run.lines[3]["undoable"], 1);
    EXPECT_EQ(run.lines[6]["cursor"], -1) << "a touch hides it";
    EXPECT_EQ(run.lines[7]["cursor"], run.lines[5]["cursor"]) << "a key shows it again where it was";
}

}  // namespace
