#pragma once
// One timed play on a board: the clock and the record of what the player did.
//
// The clock runs on the play's own time, which only the caller advances (the play scene advances
// it in the frames where the board is in play and no popup is open; the replay checker advances it
// to each event's time). It starts at 120 s. A match adds 2 s (never above 120); a hint and a
// shuffle take 8 s (never below 0); an undo takes back what its pair added, and a pair taken again
// by redo adds nothing, so undoing and redoing cannot wind the clock back. The score is taken
// kScoreDelay after the last pair: the time left then, as a fraction of 120, times 10000,
// truncated. Once the board is cleared, no move is accepted.
//
// The time left is kept as a value at the last event and drains from there, so it depends on the
// event times alone and not on how the time between them was cut into frames: the play scene and
// a checker that sees only the events compute the same score, bit for bit.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Board.h"

namespace board {

constexpr double kTimeLimit = 120.0;
constexpr double kMatchBonus = 2.0;
constexpr double kPenalty = 8.0;
constexpr double kScoreDelay = 0.5;
constexpr int kMaxScore = 10000;

// The score for a time left (0 .. 120 s): 0 .. 10000.
int scoreFor(double timeLeft);

// One thing the player did, at the play's time t (seconds).
struct Event {
    enum class Kind { Pair, Undo, Redo, Hint, Shuffle };
    double t = 0;
    Kind kind = Kind::Pair;
    int a = -1, b = -1;   // a pair's tiles, left first, numbered in the map's order
};

// What a play starts from.
struct PlaySetup {
    int round = 0;
    int stage = 0;
    long deal = 0;      // the deal number: the play's generator is seeded with it
    int tileSet = 0;    // how the tiles look; no rule depends on it
    std::string mapName() const { return std::to_string(round) + "_" + std::to_string(stage); }
};

class Play {
public:
    Play() = default;
    // A new play of the map: the board is the proven deal from the deal number on, and deal() the
    // number shown (deal, or the next one proven clearable).
    Play(const LevelMap& map, std::string mapName, long deal);
    // The play a replay re-plays: exactly the deal numbered shown (no proof asked), its shuffles
    // taking the recorded tries (Board::followShuffles).
    static Play replaying(const LevelMap& map, std::string mapName, long shown, std::vector<int> shuffleTries, bool strict);

    Board& board() { return board_; }
    const Board& board() const { return board_; }
    const std::string& mapName() const { return mapName_; }
    const std::string& mapDigest() const { return mapDigest_; }   // digestOf the map
    long deal() const { return deal_; }

    // ---- time
    void advance(double seconds);          // the play's time moves on (negative or NaN: ignored)
    bool setTime(double t);                // to t; false when t lies before the play's time
    double elapsed() const { return now_; }
    double timeLeft() const;               // at the play's time

    // ---- moves, at the play's time; each returns false (and records nothing) when refused
    MoveError pair(int left, int right, Outcome* outcome = nullptr);
    bool undo(std::pair<int, int>* pair = nullptr);
    bool redo(std::pair<int, int>* pair = nullptr, Outcome* outcome = nullptr);
    std::optional<std::pair<int, int>> hint();   // the penalty applies whether or not a pair is shown
    bool hintAllowed() const { return !cleared(); }
    bool shuffle();

    // ---- the result
    bool cleared() const { return cleared_; }
    double clearTime() const { return clearAt_; }   // the time the score is taken (cleared only)
    int score() const { return score_; }            // 0 until cleared
    const std::vector<Event>& events() const { return events_; }

private:
    void drainTo(double t);
    void addTime(double seconds);

    Board board_;
    std::string mapName_;
    std::string mapDigest_;
    long deal_ = 0;
    double now_ = 0;
    double anchorTime_ = 0;          // the time left was anchorLeft_ at anchorTime_
    double anchorLeft_ = kTimeLimit;
    std::vector<double> bonusOfTaken_;   // per pair on the undo stack: the time it added
    bool cleared_ = false;
    double clearAt_ = 0;
    int score_ = 0;
    std::vector<Event> events_;
};

}  // namespace board
