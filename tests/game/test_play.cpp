// A play: the clock and its stars, hint, shuffle, undo, pause, the clear and the result popup.
#include <sys/wait.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "GameRun.h"
#include "LevelMap.h"
#include "Play.h"
#include "Replay.h"

namespace {

// at() throws when the key is missing, so a renamed field fails the test instead of reading as
// zero. get<double>() also accepts a JSON integer, so a clock that happens to print as 120 still
// works.
double num(const nlohmann::json& j, const char* key) { return j.at(key).get<double>(); }

// Plays stage 0 of round 0 to the end, then compares four views of one result: the dumped state,
// the popup's text nodes, the star nodes and the settings left on disk. A dump or node step prints
// one line and the other steps print none, so this script gives eight: two dumps, four texts, two
// stars.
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
    // The marks are strict. On the 120 s clock, 72 s left is 60 percent and a score of 6000, which
    // still counts as two stars; 6001 is the first score with three.
    EXPECT_EQ(stars, expectStars);
    // Stage states run on from the stars: 2 is open but not cleared, and 3 to 6 are cleared with
    // none to three stars.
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
    // Node 0 is not simply the first star. It lights for one star or for three and stays dark for
    // two, while node 1 lights for two or more. One star therefore reads 0 and 255 on these two
    // lines, two read 255 and 0, and three read 255 twice.
    EXPECT_EQ(run.lines[7]["opacity"], stars == 3 || stars == 1 ? 255 : 0);
    auto settings = box.settings();
    ASSERT_TRUE(settings.is_object());
    EXPECT_EQ(settings["D0_0"], score);
    EXPECT_EQ(settings["E0_0"], after["time"]);
    const std::string a0 = settings["A0"];
    // A0 holds one character for each of the round's 72 stages, and the character's value is the
    // state itself, not a digit. A three-star clear is stored as '\x06'.
    ASSERT_EQ(a0.size(), 72u);
    EXPECT_EQ(a0[0], static_cast<char>(3 + stars));
    EXPECT_EQ(a0[1], '\x02');
    EXPECT_EQ(settings["F2"], 3);                // one more result towards the rating prompt
}

// The result has to reach the disk while the popup is showing, not when the player leaves it or
// the program closes. The dump just before the kill supplies the score and stars that the saved
// settings must match.
TEST(Play, AClearSurvivesTheProgramBeingKilledOnTheResultPopup) {
    GameSandbox box;
    GameRun run = box.play(steps::toPlay() + steps::clearBoard() + "wait 0.5\ndump\nkill\n");
    // 137 is 128 + 9, the usual exit status of a process ended by SIGKILL, which a program cannot
    // catch to save anything late.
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
    // Each button gets its own sandbox, because leaving the popup ends the situation under test.
    // Scene 5 is the play itself, with stage 1 after Next and stage 0 again after Replay; Menu
    // leads to scene 4 and keeps the stage.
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
            // runPlays counts the plays in a row without a return to the menu: the cleared one and
            // the new one make 2, while the menu branch expects it back at 0.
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
    // The cast above drops the fraction, so 61.9 s elapsed must show as 01:01, not 01:02.
    char shown[16];
    std::snprintf(shown, sizeof shown, "%02d:%02d", secs / 60, secs % 60);
    EXPECT_EQ(run.lines[1]["text"], shown);
    EXPECT_EQ(run.lines[3]["text"], shown);
    EXPECT_EQ(run.lines[4]["popup"], 0);
    EXPECT_NEAR(num(run.lines[5], "elapsed") - num(run.lines[4], "elapsed"), 2.0, 0.05);
    // the tiles are hidden for as long as the popup is open, and back once the play resumes
    for (size_t i : {0, 2}) EXPECT_EQ(run.lines[i]["boardVisible"], false) << i;
    for (size_t i : {4, 5}) EXPECT_EQ(run.lines[i]["boardVisible"], true) << i;
}

// The five dumps are the start, after the hint, after an undo with nothing to undo, after the
// shuffle, and five seconds later. Neighbouring dumps are subtracted, so each difference isolates
// one button.
TEST(Play, HintAndShuffleCostEightSecondsUndoNothing) {
    GameSandbox box;
    const std::string s = steps::toPlay() + "dump\ntapnode btnHint\ndump\ntapnode btnUndo\ndump\n" +
                          "tapnode btnShake\ndump\nwait 5\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 5u) << run.err;
    const double frame = 1.0 / 60;
    // A tapnode step takes two frames of 1/60 s, and the clock runs during them. The hint
    // therefore shows as about 8.033 s, and the empty undo on the next line as only 0.033 s.
    EXPECT_NEAR(num(run.lines[0], "timeLeft") - num(run.lines[1], "timeLeft"), 8 + 2 * frame, 0.02);
    EXPECT_NEAR(num(run.lines[1], "timeLeft") - num(run.lines[2], "timeLeft"), 2 * frame, 0.02);
    // The wider tolerance accepts the clock running or standing still during the tap's two frames
    // once the shuffle has begun.
    EXPECT_NEAR(num(run.lines[2], "timeLeft") - num(run.lines[3], "timeLeft"), 8, 2 * frame + 0.02);
    EXPECT_EQ(run.lines[4]["step"], 2);   // the shuffle has ended and play goes on
    EXPECT_EQ(run.lines[4]["cards"], run.lines[0]["cards"]);
}

TEST(Play, PenaltiesNeverTakeTheClockBelowZeroAndStarsFollow) {
    GameSandbox box;
    std::string s = steps::toPlay();
    // Sixteen hints at 8 s ask for 128 s from a clock of 120 s, so the last ones can only pass if
    // the time is held at zero. The check below is for exactly 0.0, not for something near it.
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
    // The button and the key must behave alike, so the whole script runs once for each of them in
    // a new sandbox.
    for (const char* undo : {"tapnode btnUndo", "key z"}) {
        SCOPED_TRACE(undo);
        GameSandbox box;
        const std::string s = steps::toPlay() + "dump\npair\nwait 1\ndump\n" + undo + "\nwait 1.5\ndump\n";
        GameRun run = box.play(s);
        ASSERT_EQ(run.lines.size(), 3u) << run.err;
        const int n = run.lines[0]["cards"];
        EXPECT_EQ(run.lines[1]["cards"], n - 2);
        EXPECT_EQ(run.lines[2]["cards"], n);
        // 1.5 s passed, and the undo took back the 2 s its pair gave
        EXPECT_NEAR(run.lines[1]["timeLeft"].get<double>() - run.lines[2]["timeLeft"].get<double>(), 3.5, 0.05);
        // undoable and redoable are counts, not flags: the undo moves the one pair from the first
        // count to the second.
        EXPECT_EQ(run.lines[1]["undoable"], 1);
        EXPECT_EQ(run.lines[2]["undoable"], 0);
        EXPECT_EQ(run.lines[2]["redoable"], 1);
    }
}

// The first dump is taken with the pair undone, giving counts of 0 and 1. The later ones follow a
// redo by ctrl+y, ctrl+shift+z and plain y, and each must end with the pair taken again, at 1 and
// 0.
TEST(Play, RedoKeysTakeTheUndonePairAgain) {
    GameSandbox box;
    const std::string s = steps::toPlay() + "pair\nwait 1\nkey z\nwait 0.7\ndump\nkey ctrl+y\nwait 1\ndump\n" +
                          "key ctrl+z\nwait 0.7\nkey ctrl+shift+z\nwait 1\ndump\nkey shift+z\nwait 0.7\nkey y\nwait 1\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 4u) << run.err;
    const struct {
        int undoable, redoable;
    } expected[] = {{0, 1}, {1, 0}, {1, 0}, {1, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(run.lines[i]["undoable"], expected[i].undoable) << i;
        EXPECT_EQ(run.lines[i]["redoable"], expected[i].redoable) << i;
    }
    EXPECT_EQ(run.lines[1]["cards"], run.lines[0]["cards"].get<int>() - 2);
}

// The model re-played from a play's record: the board it must show.
board::Play replayed(const nlohmann::json& dump, const std::string& resRoot) {
    board::Replay r;
    std::string reason;
    // The checks in this function are EXPECT because gtest's ASSERT macros return without a value
    // and do not compile in a function that returns a board::Play.
    EXPECT_TRUE(board::parseReplay(dump.at("record").dump(), r, reason)) << reason;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(board::readSmallFile(resRoot + "/res/map/" + r.map + ".map", bytes, reason)) << reason;
    board::LevelMap map;
    EXPECT_TRUE(board::LevelMap::read(bytes.data(), bytes.size(), map, reason)) << reason;
    // The map name and the deal number from the record are enough to set up the starting board;
    // the events below then turn it into the current one.
    board::Play play(map, r.map, r.deal);
    for (const board::Event& e : r.events) {
        // The time is set before the move, so the model applies each event at the moment it was
        // recorded. The clock carries bonuses and penalties and stops at zero, so applying them at
        // other times could give a different time left.
        play.setTime(e.t);
        switch (e.kind) {
        case board::Event::Kind::Pair: EXPECT_EQ(play.pair(e.a, e.b), board::MoveError::None); break;
        case board::Event::Kind::Undo: EXPECT_TRUE(play.undo()); break;
        case board::Event::Kind::Redo: EXPECT_TRUE(play.redo()); break;
        case board::Event::Kind::Hint: play.hint(); break;
        case board::Event::Kind::Shuffle: EXPECT_TRUE(play.shuffle()); break;
        }
    }
    return play;
}

TEST(Play, MatchUndoAndRedoEndWithTheBoardTheModelPredicts) {
    GameSandbox box;
    // With n tiles at the start, three pairs leave n - 6 and two undos bring that to n - 2, with
    // one undo and two redos left. Two redos give n - 6 again, the third redo tap finds nothing to
    // redo, and the last pair gives n - 8 with four undos.
    const std::string s = steps::toPlay() + "dump\npair\npair\npair\nwait 1\nkey z\nwait 0.7\ntapnode btnUndo\nwait 0.7\n" +
                          "dump\nkey y\nwait 1\ntapnode btnRedo\nwait 1\ntapnode btnRedo\npair\nwait 1\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 3u) << run.err;
    const auto& start = run.lines[0];
    const auto& undone = run.lines[1];
    const auto& end = run.lines[2];
    EXPECT_EQ(undone["undoable"], 1);
    EXPECT_EQ(undone["redoable"], 2);
    EXPECT_EQ(undone["cards"], start["cards"].get<int>() - 2);
    EXPECT_EQ(end["undoable"], 4) << "two redone, one more matched";
    EXPECT_EQ(end["redoable"], 0) << "the new match cleared what could be redone";
    EXPECT_EQ(end["cards"], start["cards"].get<int>() - 8);
    EXPECT_EQ(end["deal"], start["deal"]);
    // the board on screen is the board the model gives for the recorded events
    board::Play play = replayed(end, box.root());
    // The last event lies about a second before the dump. Without moving the model on to the
    // dump's elapsed time, its time left would be too high by that second.
    play.setTime(num(end, "elapsed"));
    const board::Board& b = play.board();
    ASSERT_EQ(end["board"].size(), b.order().size());
    for (size_t i = 0; i < b.order().size(); ++i) {
        // order() is compared place by place, so a board with the right tiles in another order
        // also fails. Each dumped entry is the tile's number, its x, y and z, its kind and its
        // picture.
        const int t = b.order()[i];
        const board::Tile& tile = b.tile(t);
        EXPECT_EQ(end["board"][i], nlohmann::json({t, tile.pos.x, tile.pos.y, tile.pos.z, tile.kind, tile.picture})) << i;
    }
    EXPECT_NEAR(play.timeLeft(), num(end, "timeLeft"), 0.05);
    // the record holds the two undos and the two redos
    int undos = 0, redos = 0;
    for (const auto& e : end["record"]["events"]) {
        // contains() gives a bool that adds 0 or 1. Exactly two redos are expected although the
        // script taps for three, so a redo that does nothing must leave no event.
        undos += e.contains("undo");
        redos += e.contains("redo");
    }
    EXPECT_EQ(undos, 2);
    EXPECT_EQ(redos, 2);
}

TEST(Play, EachPlayDealsItsOwnNumberAndTheSeedMakesThemAgain) {
    // Both rounds run the same script in a sandbox of their own, so nothing saved by the first can
    // steer the second. Each collects two deal numbers, one from the first play and one from the
    // replay started in the pause popup.
    std::vector<long> deals[2];
    for (auto& d : deals) {
        GameSandbox box;
        GameRun run = box.play(steps::toPlay() + "dump\ntapnode btnPause\nwait 0.3\ntapnode btnReplay\nwait 3\ndump\n");
        for (const auto& line : run.lines)
            if (line.contains("deal")) d.push_back(line["deal"]);
    }
    ASSERT_EQ(deals[0].size(), 2u);
    EXPECT_EQ(deals[0], deals[1]) << "--seed 7 gives the same deal numbers";
    EXPECT_NE(deals[0][0], deals[0][1]) << "a new play draws a new number";
}

// Runs mahjong-tool replay on a file; its answer line and exit status.
// Runs mahjong-tool with these arguments; what it printed and its exit status.
std::pair<std::string, int> tool(const std::string& args) {
    // 2>&1 joins the error output to the normal output, so a failed run's message ends up in the
    // text the tests print.
    const std::string cmd = std::string(MAHJONG_TOOL_BIN) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    // The output can be longer than the buffer, so it is gathered in pieces: 10000 bytes arrive as
    // 4096, 4096 and 1808, and the next read of 0 ends the loop.
    char buf[4096];
    size_t n;
    while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose returns a wait status, not the exit code, so the macros must take the code out of it.
    // The -1 used when popen failed does not count as a normal exit and is returned as -1, which
    // no expected status matches.
    const int status = p ? pclose(p) : -1;
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::pair<std::string, int> toolReplay(const std::string& file, const std::string& resDir) {
    // The single quotes keep a path with spaces in it as one argument for the shell that popen
    // starts.
    return tool("replay '" + file + "' --res '" + resDir + "'");
}

TEST(Play, ThePlaysBoardIsTheBoardTheToolDealsForItsNumber) {
    GameSandbox box;
    GameRun run = box.play(steps::toPlay() + "dump\n");
    ASSERT_EQ(run.lines.size(), 1u) << run.err;
    const auto& d = run.last();
    const auto [out, status] = tool("deal '" + box.root() + "/res/map/0_0.map' --seed " + d["deal"].dump());
    ASSERT_EQ(status, 0) << out;
    const nlohmann::json dealt = nlohmann::json::parse(out);
    // An empty board would let the loop below pass without comparing anything.
    ASSERT_GT(d["board"].size(), 0u) << "no board";
    ASSERT_EQ(dealt["cards"].size(), d["board"].size());
    for (size_t i = 0; i < d["board"].size(); ++i) {
        const auto& c = dealt["cards"][i];
        // Nothing has been matched yet, so entry i on the board must be tile i itself, at the
        // place and with the face that the tool prints for card i.
        EXPECT_EQ(d["board"][i], nlohmann::json({i, c["x"], c["y"], c["z"], c["type"], c["idx"]})) << i;
    }
}

TEST(Play, AClearedPlayWritesAReplayThatTheToolFindsValidWithThePopupsScore) {
    GameSandbox box{GameSandbox::SmallBoards{}};
    // The order of these steps fixes the event numbers checked below: pair 0, undo 1, redo 2, hint
    // 3, shuffle 4, and after them the pairs that clear the board.
    std::string s = steps::toPlay() + "pair\nwait 1\nkey z\nwait 0.7\nkey y\nwait 1\ntapnode btnHint\nwait 0.5\n" +
                    "tapnode btnShake\nwait 1.5\n";
    s += steps::clearBoard() + "dump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 1u) << run.err;
    ASSERT_EQ(run.last()["popup"], 4);
    const int score = run.last()["score"];
    const std::string text = box.readFile("replays/last.json");
    ASSERT_FALSE(text.empty()) << "no replays/last.json";
    const nlohmann::json replay = nlohmann::json::parse(text);
    EXPECT_EQ(replay["score"], score);
    EXPECT_EQ(replay["deal"], run.last()["deal"]);
    EXPECT_TRUE(replay["events"][1].contains("undo"));
    EXPECT_TRUE(replay["events"][2].contains("redo"));
    EXPECT_TRUE(replay["events"][3].contains("hint"));
    EXPECT_TRUE(replay["events"][4].contains("shuffle")) << "the proven shuffle is replayed alike";
    EXPECT_FALSE(box.exists("replays/last.json.tmp"));

    const std::string res = box.root() + "/res";
    const auto [valid, status] = toolReplay(box.dir() + "/replays/last.json", res);
    EXPECT_EQ(status, 0) << valid;
    // rfind with a start position of 0 can match only at the very beginning, so this is a prefix
    // test. The fields after the score are left unchecked.
    EXPECT_EQ(valid.rfind("{\"valid\":true,\"cleared\":true,\"score\":" + std::to_string(score) + ",", 0), 0u) << valid;

    // one changed: the score, and a move (the first pair's tiles swapped for two others)
    nlohmann::json scored = replay;
    // The changed score must differ but stay in range: 7421 becomes 7420, while 0 becomes 1
    // because 0 - 1 would be negative.
    scored["score"] = score == 0 ? 1 : score - 1;
    nlohmann::json moved = replay;
    // Event 0 now names its first tile twice, so a pair [12, 40] becomes [12, 12]. The score is
    // left as it was, so the tool has to reject the move itself.
    moved["events"][0]["pair"] = {replay["events"][0]["pair"][0], replay["events"][0]["pair"][0]};
    const struct {
        nlohmann::json json;
        std::string reason;
    } cases[] = {{scored, "score " + scored["score"].dump() + " differs from the " + std::to_string(score)},
                 {moved, "event 0: illegal move: the same tile twice"}};
    for (const auto& c : cases) {
        const std::string path = box.dir() + "/changed.json";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string bytes = c.json.dump();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // The file must be closed before the tool runs, since the bytes may sit in the stdio
        // buffer until then.
        std::fclose(f);
        const auto [answer, code] = toolReplay(path, res);
        EXPECT_EQ(code, 1) << answer;
        EXPECT_NE(answer.find("{\"valid\":false,\"reason\":"), std::string::npos) << answer;
        EXPECT_NE(answer.find(c.reason), std::string::npos) << answer;
    }
}

TEST(Play, UndoRedoShuffleAndHintDoNothingBetweenTheLastMatchAndTheResult) {
    GameSandbox box{GameSandbox::SmallBoards{}};
    // pairs with no wait between them: the keys come in the frames right after the last match
    std::string s = steps::toPlay();
    // Sixty pairs are more than the small board needs. The surplus steps must change nothing, and
    // the two ASSERTs on the first dump confirm that the board is empty while the result is not up
    // yet.
    for (int i = 0; i < 60; ++i) s += "pair\n";
    s += "dump\nkey z\nkey y\nkey s\nkey h\ntapnode btnUndo\ntapnode btnRedo\ndump\nwait 1.5\ndump\n";
    GameRun run = box.play(s);
    ASSERT_EQ(run.lines.size(), 3u) << run.err;
    ASSERT_EQ(run.lines[0]["cards"], 0) << "the board was not cleared";
    ASSERT_EQ(run.lines[0]["popup"], 0) << "the result came before the keys";
    EXPECT_EQ(run.lines[1]["cards"], 0);
    // The clock still runs in this gap. Four keys at one frame and two taps at two frames make 8
    // frames, or 0.133 s; a single hint or shuffle taking effect would add 8 s and fail.
    EXPECT_NEAR(num(run.lines[0], "timeLeft") - num(run.lines[1], "timeLeft"), 8.0 / 60, 0.05) << "no penalty";
    EXPECT_EQ(run.lines[1]["undoable"], run.lines[0]["undoable"]);
    EXPECT_EQ(run.lines[1]["redoable"], 0);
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

// A pair is matched first so that there is progress to give up. Both buttons leave the stage open
// and not cleared, but Menu resets the run's play counter and Replay raises it to 2.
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
        // Comparing with menu checks both ways: the event must be in the log after btnMenu and
        // must be missing after btnReplay.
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
    // A key step takes one frame where a tap takes two, hence 8 + 1/60 here.
    EXPECT_NEAR(num(run.lines[0], "timeLeft") - num(run.lines[1], "timeLeft"), 8 + 1.0 / 60, 0.02);
    EXPECT_EQ(run.lines[2]["popup"], 3);
    const std::string focus = run.lines[3]["focus"];   // the arrows move between the popup's buttons
    EXPECT_TRUE(focus.rfind("btn", 0) == 0 || focus.rfind("cb", 0) == 0) << focus;
    EXPECT_EQ(run.lines[4]["popup"], 3);   // space pauses again after the back key resumed
    EXPECT_EQ(run.lines[5]["popup"], 0);   // and P resumes
    EXPECT_EQ(run.lines[1]["boardVisible"], true);
    EXPECT_EQ(run.lines[2]["boardVisible"], false);   // a pause by key hides the tiles too
    EXPECT_EQ(run.lines[4]["boardVisible"], false);
    EXPECT_EQ(run.lines[5]["boardVisible"], true);
}

TEST(Play, EnterPressesTheFocusedMenuButton) {
    GameSandbox box;
    GameRun run = box.play(steps::toTitle() + "key enter\nwait 0.5\ndump\nkey enter\nwait 0.5\ndump\n" +
                           "back\nwait 0.3\nkey down\ndump\nkey enter\nwait 0.5\ndump\n");
    // The fourth dump exists only if the last Enter did not end the program, and that depends on
    // which button had the focus. Three lines are therefore the minimum, and the exact count is
    // checked per branch below.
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
    // The settings have to be written before play() starts the program, so that it finds stage 71
    // already open.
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
    // Stages are numbered 0 to 71, so Next has moved the number one past the end. That is why the
    // game goes to round selection, scene 3, instead of starting another play.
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
    // Seven hints take 56 s and leave 64 of 120 s, about 53 percent, between the marks for two and
    // three stars. The state afterwards is the larger of the old state and 3 + stars: state 4 with
    // two stars gives 5, and state 6 with none stays 6. The star counter grows only in the rows
    // where a two-star result raised the state.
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
        // Every stage but the first starts at state 1, so nextState must rise to 2 in each row,
        // even where stage 0 had been cleared before.
        std::string a0(72, '\x01');
        a0[0] = c.before;
        // B1 starts at 10 so that a lost or reset counter can be told apart from one that merely
        // did not grow.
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
    // Eleven hints take 88 s, which leaves a little under 32 s once the frames used by the taps
    // are counted.
    for (int i = 0; i < 11; ++i) hints += "tapnode btnHint\n";
    // This first run only measures what is left after the hints, so the wait in the second run can
    // be worked out from it instead of assuming how long the steps take.
    GameRun probe = box.play(hints + "dump\n");
    ASSERT_EQ(probe.lines.size(), 1u) << probe.err;
    const double drain = probe.last()["timeLeft"].get<double>() - 23.3;
    ASSERT_GT(drain, 0.0);
    // The second run repeats the hints in a new sandbox, waits until about 23.3 s are left and
    // takes a pair: 23.3 + 2 - 0.7 is about 24.6 s at the second dump, just over the 24 s mark.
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
    // The second star's mark is 40 percent, or 48 s, so it must stay fully hidden.
    EXPECT_EQ(run.lines[3]["opacity"], 0);
}

}  // namespace

TEST(Play, APlayOfHintsAloneClearsAStageOfEveryRound) {
    GameSandbox box;
    std::string s = "wait 2\ndump\n";
    // Ninety steps are enough for up to 180 tiles. On a smaller board the surplus must record
    // neither a pair nor a hint, or the counts below would not fit.
    for (int i = 0; i < 90; ++i) s += "hintpair\nwait 0.6\n";
    s += "dump\n";
    // Each entry is a map and a deal number, with one map from each of the rounds 0 to 5. --deal
    // opens that play directly, so the script needs no steps through the menus.
    for (const char* deal : {"0_0:1", "1_40:2", "2_30:7", "3_50:5", "4_71:423", "5_60:3"}) {
        GameRun run = box.play(s, {"--deal", deal});
        ASSERT_EQ(run.lines.size(), 2u) << deal << run.err;
        const int cards = run.lines[0]["cards"];
        ASSERT_GT(cards, 0) << deal;
        EXPECT_EQ(run.lines[1]["cards"], 0) << deal << ": not cleared by hints";
        // every pair taken was one the hint showed, and every hint showed one
        int pairs = 0, hints = 0;
        for (const auto& e : run.lines[1]["record"]["events"]) {
            if (e.contains("pair")) ++pairs;
            else if (e.contains("hint")) ++hints;
        }
        // Two tiles go with each pair, so a board of 144 must record exactly 72 pairs and as many
        // hints.
        EXPECT_EQ(pairs, cards / 2) << deal;
        EXPECT_EQ(hints, pairs) << deal;
    }
}

TEST(Play, ADealNotProvenClearableIsReplacedByTheNextNumberEverywhereItShows) {
    GameSandbox box;
    // 1_22's raw deal 12 splits pairs and the solver cannot clear it; 13 is proven
    GameRun run = box.play("wait 2\ndump\ntapnode btnPause\nwait 0.4\nnode node/txtDeal\n", {"--deal", "1_22:12"});
    ASSERT_EQ(run.lines.size(), 2u) << run.err;
    ASSERT_GT(run.lines[0]["cards"], 0);
    // The replacement must show in three places: the play's own number, the number in its record,
    // and the text on the pause popup.
    EXPECT_EQ(run.lines[0]["deal"], 13);
    EXPECT_EQ(run.lines[0]["record"]["deal"], 13);
    EXPECT_NE(run.lines[1].dump().find("#13"), std::string::npos) << run.lines[1].dump();
}

TEST(Play, CarelessPairsLeadToADeadEndWhoseHintSaysHowManyUndosBringItBack) {
    GameSandbox box;
    std::string s = "wait 3\n";
    for (int i = 0; i < 40; ++i) s += "deadpair\nwait 0.3\n";
    // The six lines are the dead board, the note and its plate after the hint, a dump to show the
    // hint moved nothing, and the note and plate again after the undo.
    s += "dump\ntapnode btnHint\nwait 0.3\nnode txtHintNote\nnode hintNotePlate\ndump\ntapnode btnUndo\nwait 0.3\nnode txtHintNote\nnode hintNotePlate\n";
    // careless pairs on a large board soon leave no clear; the first of these deals where they do
    for (const char* deal : {"5_71:1", "5_71:2", "5_50:1", "5_50:2", "5_60:1"}) {
        GameRun run = box.play(s, {"--deal", deal});
        ASSERT_EQ(run.lines.size(), 6u) << deal << run.err;
        const nlohmann::json& before = run.lines[0];
        const std::string note = run.lines[1]["text"];
        if (note.empty()) continue;   // this deal held no trap (the pairs cleared it, or 40 were not enough)
        ASSERT_GT(before["freePairs"].get<int>(), 0) << deal << ": the dead board still has a pair, so it did not shuffle itself";
        EXPECT_EQ(note.rfind("No clear is left: undo ", 0), 0u) << deal << ": " << note;
        // The space before the 1 matters: "undo 11 moves" is correct and must not be caught, while
        // "undo 1 moves" must be.
        EXPECT_EQ(note.find(" 1 moves"), std::string::npos) << "one move reads as one: " << note;
        EXPECT_TRUE(run.lines[2]["visible"].get<bool>()) << "the note has its plate";
        EXPECT_EQ(run.lines[3]["cards"], before["cards"]) << "the hint takes no pair";
        // the player's next move takes the note and its plate away
        EXPECT_EQ(run.lines[4]["text"], "");
        EXPECT_FALSE(run.lines[5]["visible"].get<bool>());
        // One deal that reaches a dead end proves the behaviour, so the remaining ones are not
        // played.
        return;
    }
    // Deals without a note are skipped above, so without this line the test would pass even if no
    // hint ever showed one.
    ADD_FAILURE() << "no deal tried reached a dead end with its note shown";
}
