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
    // An ASSERT returns without a value and cannot be used in a function that returns one. A map
    // that cannot be read is therefore recorded as a failure and the play is still built.
    EXPECT_TRUE(board::LevelMap::read(bytes.data(), bytes.size(), map, reason)) << reason;
    return board::Play(map, "0_0", deal);
}

// Home, then Tab until the cursor is on tile t (it is free), then Enter.
std::string keysTo(const board::Board& b, int t) {
    // Home first makes the way to t independent of where earlier keys left the cursor.
    std::string s = "key home\n";
    // The model takes one nextFree step for each Tab sent, so the number of Tabs is right as long
    // as b is the same board the game shows when the keys arrive. A t that is not free would never
    // be reached.
    for (int at = cursor::firstFree(b); at != t; at = cursor::nextFree(b, at, true)) s += "key tab\n";
    return s + "key enter\n";
}

// The whole script is written before the game starts, so the model must stay in step with it: same
// map, same deal, same pairs in the same order. Three dumps come back: at the start, with the
// first tile chosen, and at the end.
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
        // The hint is asked for anew on each pass because the board has changed since the last
        // pair, possibly by a shuffle.
        const auto hint = play.board().hint();
        ASSERT_TRUE(hint.has_value());
        const auto [a, c] = *hint;
        s += keysTo(play.board(), a);
        if (firstDump) s += "dump\n", firstDump = false;   // one tile chosen, under the cursor
        // Choosing the first tile removes nothing, so the same board serves for finding the
        // second.
        s += keysTo(play.board(), c);
        // the game takes the pair left tile first, as it lies on screen
        const bool cLeft = cursor::screenPoint(play.board().tile(c).pos).x < cursor::screenPoint(play.board().tile(a).pos).x;
        board::Outcome outcome;
        // The order within the pair matters, since the pairs are later compared with the game's
        // own record. This call also removes the pair from the model, which moves the loop on
        // towards an empty board.
        ASSERT_EQ(play.pair(cLeft ? c : a, cLeft ? a : c, &outcome), board::MoveError::None);
        pairs.push_back(cLeft ? std::make_pair(c, a) : std::make_pair(a, c));
        // The next keys must wait until the game has finished with this pair; a shuffle after it
        // gets the longer wait.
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
    // The cursor should be on the first tile of the first hint, but that pair may have been stored
    // the other way round. With a hint of (a, c) and c further left, the pair is stored as (c, a),
    // and the second entry is the one wanted.
    EXPECT_EQ(run.lines[1]["cursor"], pairs.front().first == smallPlay(box, deal).board().hint()->first
                                          ? pairs.front().first : pairs.front().second);
    const auto& end = run.lines[2];
    EXPECT_EQ(end["cards"], 0);
    EXPECT_EQ(end["popup"], 4) << "the result popup";
    EXPECT_GT(end["score"].get<int>(), 0);
    EXPECT_EQ(end["cursor"], -1);
    EXPECT_EQ(end["announce"], "Stage cleared! Score " + std::to_string(end["score"].get<int>()) + ", time " +
                                   end["time"].get<std::string>() + ", " + std::to_string(end["stars"].get<int>()) +
                                   " stars");
    // The record also holds events without a pair, which are skipped. What is left must match the
    // model's list in number, order and left tile first.
    std::vector<std::pair<int, int>> taken;
    for (const auto& e : end["record"]["events"])
        if (e.contains("pair")) taken.emplace_back(e["pair"][0].get<int>(), e["pair"][1].get<int>());
    EXPECT_EQ(taken, pairs);
}

TEST(Keyboard, TheCursorStaysOnTheBoardThroughUndoRedoAndShuffleAndHidesOnATouch) {
    GameSandbox box{GameSandbox::SmallBoards{}};
    const long deal = 99;
    // This model is never advanced, so it remains the board as dealt. That is enough here, as the
    // keys for the one pair and the last free tile both refer to the start.
    board::Play play = smallPlay(box, deal);
    const auto [a, c] = *play.board().hint();
    // The dumps, in order: 0 after End, 1 after the pair, 2 after undo, 3 after redo, 4 after the
    // shuffle, 5 after Shift+Tab, 6 after a touch, 7 after the left arrow.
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
        // The first element of each board entry is the tile's number, the same number the cursor
        // is given in.
        for (const auto& t : run.lines[i]["board"]) onBoard = onBoard || t[0] == at;
        EXPECT_TRUE(onBoard) << "dump " << i << ": tile " << at;
    }
    EXPECT_EQ(run.lines[2]["undoable"], 0);
    EXPECT_EQ(run.lines[3]["undoable"], 1);
    EXPECT_EQ(run.lines[6]["cursor"], -1) << "a touch hides it";
    // The first key after a touch brings the cursor back without moving it, so the left arrow has
    // no other effect here.
    EXPECT_EQ(run.lines[7]["cursor"], run.lines[5]["cursor"]) << "a key shows it again where it was";
}

// A tile's English name, written out here from the order of the pictures.
std::string englishName(int picture) {
    static const char* const numbers[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    static const char* const suits[] = {"circles", "bamboo", "characters"};
    static const char* const others[] = {"east wind", "south wind", "west wind", "north wind", "red dragon",
                                         "green dragon", "white dragon", "lantern", "plum flower", "orchid flower",
                                         "chrysanthemum flower", "bamboo flower", "spring", "summer", "autumn", "winter"};
    // The first 27 pictures are three suits of nine: 13 gives 13 % 9 = 4 and 13 / 9 = 1, "five of
    // bamboo". From 27 on, the list takes over, from 27 "east wind" to 42 "winter", which is the
    // highest number this accepts.
    if (picture < 27) return std::string(numbers[picture % 9]) + " of " + suits[picture / 9];
    return others[picture - 27];
}

TEST(Keyboard, WhatTheCursorAndTheMovesDoIsAnnouncedInTheGamesLanguage) {
    GameSandbox box;
    const long deal = 7;
    board::Play play = smallPlay(box, deal);
    const board::Board& b = play.board();
    const int first = cursor::firstFree(b);
    // The first tile that is on top of its stack and yet not free, or -1 if the deal has none. The
    // -1 is ruled out further down, before the tile is used.
    const int covered = [&b] {
        for (int t : cursor::topTiles(b))
            if (!b.isFree(t)) return t;
        return -1;
    }();
    const auto [a, c] = *b.hint();
    // Five dumps: on the first free tile, with one tile chosen, after the pair, after the long
    // wait that costs a star, and in the pause popup once Down has moved the focus. The same keys
    // serve all the languages.
    const std::string keys = "wait 3\nkey home\ndump\n" + keysTo(b, a) + "dump\n" + keysTo(b, c) + "dump\n" +
                             "wait 50\ndump\nkey p\nwait 0.4\nkey down\ndump\n";
    const struct {
        const char* lang;
        std::string free, selected, pair, starLost;
    } cases[] = {
        {"en", ", free", " selected", "Pair taken, ", "A star lost, 2 left"},
        {"ja", "、取れる", "を選択", "ペアを取りました。", "星をひとつ失いました。残り2個"},
        {"de", ", frei", " gewählt", "Paar entfernt, ", "Ein Stern verloren, noch 2"},
    };
    for (const auto& lang : cases) {
        GameRun run = box.play(keys, {"--deal", "0_0:" + std::to_string(deal), "--lang", lang.lang});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_EQ(run.lines.size(), 5u) << run.err;
        const std::string onFirst = run.lines[0]["announce"];
        // The tile's name comes first and differs between languages, so the end of the text is
        // compared. Both sizes are in bytes, which keeps the cut right for the Japanese text too.
        EXPECT_EQ(onFirst.substr(onFirst.size() - lang.free.size()), lang.free) << lang.lang << ": " << onFirst;
        const std::string chosen = run.lines[1]["announce"];
        EXPECT_NE(chosen.find(lang.selected), std::string::npos) << lang.lang << ": " << chosen;
        const std::string taken = run.lines[2]["announce"];
        // Searching backwards from position 0 can match at the start alone, so this asks whether
        // the text begins with the phrase.
        EXPECT_EQ(taken.rfind(lang.pair, 0), 0u) << lang.lang << ": " << taken;
        // The model's board was not played on, so the two tiles just taken have to be subtracted.
        EXPECT_NE(taken.find(std::to_string(b.size() - 2)), std::string::npos) << "the tiles left: " << taken;
        EXPECT_EQ(run.lines[3]["announce"], lang.starLost);
        EXPECT_EQ(run.lines[3]["stars"], 2);
        EXPECT_EQ(run.lines[4]["popup"], 3);
        EXPECT_FALSE(run.lines[4]["announce"].get<std::string>().empty()) << "the pause popup's focus is named";
        // A text left over from the lost star would not be empty either, so it must also have
        // changed.
        EXPECT_NE(run.lines[4]["announce"], run.lines[3]["announce"]);
    }
    // in English, the names themselves
    GameRun run = box.play("wait 3\nkey home\ndump\n", {"--deal", "0_0:7"});
    ASSERT_EQ(run.lines.size(), 1u) << run.err;
    EXPECT_EQ(run.last()["announce"], englishName(b.tile(first).picture) + ", free");
    ASSERT_GE(covered, 0) << "the deal has a blocked tile on top of its stack";
    {
        // walk onto a blocked top tile with the arrows: it is named as covered
        std::string s = "wait 3\nkey home\n";
        int at = first;
        // The model walks the route first and writes down the key for each step. The limit of 40
        // ends a walk that goes round in circles.
        for (int i = 0; i < 40 && at != covered; ++i) {
            const board::cursor::Point p = cursor::screenPoint(b.tile(at).pos), q = cursor::screenPoint(b.tile(covered).pos);
            // Sideways comes first, until the two tiles are within 20 of each other in x, and then
            // up or down. From x = 100, a target at 130 gives a step right, while one at 115
            // counts as the same column. A larger y is further up.
            const int dx = q.x > p.x + 20 ? 1 : q.x < p.x - 20 ? -1 : 0;
            const int dy = dx == 0 ? (q.y > p.y ? 1 : -1) : 0;
            const int next = cursor::step(b, at, dx, dy);
            // The same tile again means there is nowhere to go in that direction. The walk ends
            // short of its goal and the assertion after the loop reports it.
            if (next == at) break;
            s += dx > 0 ? "key right\n" : dx < 0 ? "key left\n" : dy > 0 ? "key up\n" : "key down\n";
            at = next;
        }
        ASSERT_EQ(at, covered) << "the arrows reach every top tile";
        {
            GameRun walk = box.play(s + "dump\n", {"--deal", "0_0:7"});
            ASSERT_EQ(walk.lines.size(), 1u) << walk.err;
            EXPECT_EQ(walk.last()["cursor"], covered);
            EXPECT_EQ(walk.last()["announce"], englishName(b.tile(covered).picture) + ", covered");
        }
    }
}

TEST(Keyboard, UndoAndRedoSayWhichPairCameBackOrLeft) {
    GameSandbox box;
    const long deal = 7;
    board::Play play = smallPlay(box, deal);
    const board::Board& b = play.board();
    const auto [a, c] = *b.hint();
    // the game takes the pair left tile first, as it lies on screen, and names it so
    const bool cLeft = cursor::screenPoint(b.tile(c).pos).x < cursor::screenPoint(b.tile(a).pos).x;
    const int left = cLeft ? c : a, right = cLeft ? a : c;
    // Three dumps: after the undo, after the redo, and after a second redo that has nothing left
    // to do.
    const std::string keys = "wait 3\n" + keysTo(b, a) + keysTo(b, c) + "wait 0.7\nkey z\nwait 0.7\ndump\n" +
                             "key y\nwait 0.7\ndump\nkey y\ndump\n";
    // The model still has the full board, so its size is the count after the undo and two fewer is
    // the count after the redo.
    const std::string all = std::to_string(b.size()), less = std::to_string(b.size() - 2);
    const struct {
        const char* lang;
        // English is given up to the end of the count, with both names in left to right order. The
        // other languages give just the opening words, and their counts are checked separately
        // below.
        std::string undone, redone;
    } cases[] = {
        {"en", "Undone: " + englishName(b.tile(left).picture) + " and " + englishName(b.tile(right).picture) +
                   " are back, " + all + " tiles left",
         "Redone: " + englishName(b.tile(left).picture) + " and " + englishName(b.tile(right).picture) +
             " taken again, " + less + " tiles left"},
        {"ja", "元に戻しました：", "やり直しました："},
        {"ru", "Отменено: ", "Повторено: "},
    };
    for (const auto& lang : cases) {
        SCOPED_TRACE(lang.lang);
        GameRun run = box.play(keys, {"--deal", "0_0:" + std::to_string(deal), "--lang", lang.lang});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_EQ(run.lines.size(), 3u) << run.err;
        const std::string undone = run.lines[0]["announce"], redone = run.lines[1]["announce"];
        EXPECT_EQ(run.lines[0]["undoable"], 0);
        EXPECT_EQ(undone.rfind(lang.undone, 0), 0u) << undone;
        EXPECT_EQ(redone.rfind(lang.redone, 0), 0u) << redone;
        EXPECT_NE(undone.find(all), std::string::npos) << "the tiles left: " << undone;
        EXPECT_NE(redone.find(less), std::string::npos) << "the tiles left: " << redone;
        EXPECT_EQ(run.lines[2]["announce"], redone) << "nothing left to redo: nothing said";
        // The text alone would look the same if the redo message were announced a second time; the
        // number of announcements shows that it was not.
        EXPECT_EQ(run.lines[2]["announcements"], run.lines[1]["announcements"]);
    }
}

}  // namespace
