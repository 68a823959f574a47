#pragma once
// What a player's plays add up to: per round and overall, plays, clears, stars, times, streaks of
// clears and the help used; and the daily challenges done. Kept in the settings store as a group
// of its own (marker "g", values "G..."; daily results marker "h", values "H..."), beside the
// game's older groups, which it never touches: a store written before it existed loads unchanged
// and starts from zeroed statistics.
//
// A play counts when its board is shown. It ends as a clear, or as a play left unfinished (the
// menu, a replay from the pause popup, the program closed); an unfinished play breaks the streaks.
// A play still open when the program starts again (it was killed) is counted as left unfinished.
#include <string>

#include "Daily.h"

namespace eng { class UserDefault; }

class Stats {
public:
    static constexpr int kRounds = 6;

    struct Line {
        int plays = 0;
        int clears = 0;
        int stars = 0;
        int bestTenths = 0;       // best clear time in tenths of a second; 0 = none yet
        long long sumTenths = 0;  // all clear times added, for the average
        int streak = 0;           // clears in a row, now
        int bestStreak = 0;
        int hints = 0, shuffles = 0, undos = 0;

        int clearRatePercent() const { return plays > 0 ? static_cast<int>(100LL * clears / plays) : 0; }
        int averageTenths() const { return clears > 0 ? static_cast<int>(sumTenths / clears) : 0; }
    };

    static Stats* getInstance();
    void load(eng::UserDefault* store);   // reads the groups (zeroed when absent), repairing odd values
    void save();                          // writes them back (the store is flushed with the rest)

    void beginPlay(int round, const std::string& dailyDate = "");
    // once per play; nothing without a play open. The score is kept as a daily challenge's best.
    void endPlay(bool cleared, int stars, float seconds, int score = 0);
    void countHint() { count(&Line::hints); }
    void countShuffle() { count(&Line::shuffles); }
    void countUndo() { count(&Line::undos); }
    bool playOpen() const { return openRound_ >= 0; }

    const Line& round(int r) const { return r >= 0 && r < kRounds ? rounds_[r] : all_; }
    const Line& all() const { return all_; }

    // Daily challenges: stars + 1 for a day done (1..4), 0 for a day not done.
    int dailyResult(const daily::Date& d) const;
    int dailyBestScore(const daily::Date& d) const;    // 0 for a day not done
    int dailyBestTenths(const daily::Date& d) const;   // 0 for a day not done
    int dailyDone() const { return dailyDone_; }
    int dailyStreak(const daily::Date& today) const;   // days done in a row, ending today or yesterday
    int dailyBestStreak() const { return dailyBestStreak_; }

    // For the script's state line: {"plays":P,"clears":C,"streak":S,"bestStreak":B} of all plays,
    // and {"date":"YYYY-MM-DD","map":"R_S","deal":N,"done":B,"streak":K} of today's challenge.
    std::string statsJson() const;
    std::string dailyJson() const;

private:
    void count(int Line::*field);
    void writeLine(const std::string& prefix, const Line& l);
    Line readLine(const std::string& prefix);

    eng::UserDefault* store_ = nullptr;
    Line rounds_[kRounds];
    Line all_;
    int openRound_ = -1;
    std::string openDaily_;
    int dailyDone_ = 0;
    int dailyBestStreak_ = 0;
};
