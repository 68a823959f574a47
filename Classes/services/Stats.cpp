/*
 * Counts plays, clears, streaks and helps for each round and overall, and keeps the daily
 * challenge results by date. A play runs from beginPlay through any count calls to endPlay, and
 * openRound_ is -1 outside it. beginPlay saves at once, which lets load find a play that never
 * ended and close it. Daily results live only in the store, so without a store they read as not
 * done while the other counts still work in memory.
 */
#include "Stats.h"

#include <algorithm>
#include <cmath>

#include "engine/eng.h"

namespace {
// a count no real player reaches; anything above it in the store is damage
constexpr int kMaxCount = 100000000;

// An invalid count becomes 0, not the nearest limit: -5 and 100000001 both give 0.
int clampCount(eng::UserDefault* s, const std::string& key, int top = kMaxCount) {
    const int v = s->getIntegerForKey(key.c_str());
    if (v >= 0 && v <= top) return v;
    eng::log("settings: %s holds %d, outside 0..%d; it counts as 0", key.c_str(), v, top);
    return 0;
}
}  // namespace

Stats* Stats::getInstance() {
    static Stats instance;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        instance.load(eng::UserDefault::getInstance());
    }
    return &instance;
}

Stats::Line Stats::readLine(const std::string& p) {
    Line l;
    // The order matters, as each value limits later ones: clears cannot exceed plays, nor stars
    // three times the clears. A stored 10 plays, 12 clears and 40 stars are read as 10, 10 and 30.
    l.plays = clampCount(store_, p + "plays");
    l.clears = std::min(clampCount(store_, p + "clears"), l.plays);
    l.stars = std::min(clampCount(store_, p + "stars"), 3 * l.clears);
    l.bestTenths = clampCount(store_, p + "best");
    l.sumTenths = clampCount(store_, p + "sum", 2147483647);
    l.streak = std::min(clampCount(store_, p + "streak"), l.clears);
    // The best streak is raised to the current one if it is lower, so a stored best of 3 beside a
    // streak of 5 reads as 5.
    l.bestStreak = std::max(std::min(clampCount(store_, p + "bestStreak"), l.clears), l.streak);
    l.hints = clampCount(store_, p + "hints");
    l.shuffles = clampCount(store_, p + "shuffles");
    l.undos = clampCount(store_, p + "undos");
    return l;
}

void Stats::writeLine(const std::string& p, const Line& l) {
    store_->setIntegerForKey((p + "plays").c_str(), l.plays);
    store_->setIntegerForKey((p + "clears").c_str(), l.clears);
    store_->setIntegerForKey((p + "stars").c_str(), l.stars);
    store_->setIntegerForKey((p + "best").c_str(), l.bestTenths);
    // tenths of a second fit the store's integers for years of play; past that the sum stops growing
    store_->setIntegerForKey((p + "sum").c_str(), static_cast<int>(std::min<long long>(l.sumTenths, 2147483647)));
    store_->setIntegerForKey((p + "streak").c_str(), l.streak);
    store_->setIntegerForKey((p + "bestStreak").c_str(), l.bestStreak);
    store_->setIntegerForKey((p + "hints").c_str(), l.hints);
    store_->setIntegerForKey((p + "shuffles").c_str(), l.shuffles);
    store_->setIntegerForKey((p + "undos").c_str(), l.undos);
}

void Stats::load(eng::UserDefault* store) {
    store_ = store;
    *this = Stats{};
    // The assignment above replaced every member, store_ included, so the pointer has to be set
    // again.
    store_ = store;
    if (!store_) return;
    if (!store_->getStringForKey("g").empty()) {
        for (int r = 0; r < kRounds; ++r) rounds_[r] = readLine("G" + std::to_string(r) + "_");
        all_ = readLine("Gall_");
        const int open = store_->getIntegerForKey("Gopen");
        // Gopen holds the round plus one, which leaves 0 for no open play: 3 means round 2, and a
        // value out of range gives -1.
        openRound_ = open >= 1 && open <= kRounds ? open - 1 : -1;
        openDaily_ = store_->getStringForKey("Gdaily");
        daily::Date d;
        // A date that does not parse is dropped, and the play then ends as an ordinary one.
        if (!openDaily_.empty() && !daily::parseDate(openDaily_, d)) openDaily_.clear();
    }
    if (!store_->getStringForKey("h").empty()) {
        dailyDone_ = clampCount(store_, "Hdone");
        dailyBestStreak_ = clampCount(store_, "Hbest");
    }
    // a play left open by a program that was killed ends as unfinished
    if (openRound_ >= 0) {
        eng::log("stats: the last play did not end; it counts as left unfinished");
        // The play was already counted when it began, so this only resets the streaks, clears the
        // open play and saves.
        endPlay(false, 0, 0);
    }
}

void Stats::save() {
    if (!store_) return;
    store_->setStringForKey("g", "0");
    for (int r = 0; r < kRounds; ++r) writeLine("G" + std::to_string(r) + "_", rounds_[r]);
    writeLine("Gall_", all_);
    store_->setIntegerForKey("Gopen", openRound_ + 1);
    store_->setStringForKey("Gdaily", openDaily_);
    store_->setStringForKey("h", "0");
    store_->setIntegerForKey("Hdone", dailyDone_);
    store_->setIntegerForKey("Hbest", dailyBestStreak_);
}

void Stats::beginPlay(int round, const std::string& dailyDate) {
    if (round < 0 || round >= kRounds) return;
    // Starting a new play while one is open ends the old one as not cleared, which breaks the
    // streak.
    if (openRound_ >= 0) endPlay(false, 0, 0);
    openRound_ = round;
    openDaily_ = dailyDate;
    ++rounds_[round].plays;
    ++all_.plays;
    save();
}

void Stats::endPlay(bool cleared, int stars, float seconds, int score) {
    if (openRound_ < 0) return;
    Line* lines[2] = {&rounds_[openRound_], &all_};
    for (Line* l : lines) {
        if (!cleared) {
            l->streak = 0;
            continue;
        }
        ++l->clears;
        l->stars += std::clamp(stars, 0, 3);
        // Rounds to tenths: 61.27 seconds become 613. Negative or non-finite times become 0, which
        // adds nothing to the sum and cannot become the best, since a best of 0 means none yet.
        const int tenths = std::isfinite(seconds) ? static_cast<int>(std::clamp(seconds, 0.0f, 1.0e6f) * 10 + 0.5f) : 0;
        if (tenths > 0 && (l->bestTenths == 0 || tenths < l->bestTenths)) l->bestTenths = tenths;
        l->sumTenths += tenths;
        ++l->streak;
        l->bestStreak = std::max(l->bestStreak, l->streak);
    }
    daily::Date d;
    if (cleared && !openDaily_.empty() && daily::parseDate(openDaily_, d)) {
        const std::string key = "H" + openDaily_;
        const int before = store_ ? store_->getIntegerForKey(key.c_str()) : 0;
        // Stored as stars plus one, so that a clear without stars is 1 and differs from 0, a day
        // not done. Two stars give 3.
        const int result = std::clamp(stars, 0, 3) + 1;
        if (before < 1 || before > 4) ++dailyDone_;
        if (store_ && result > before) store_->setIntegerForKey(key.c_str(), result);
        const int tenths = std::isfinite(seconds) ? static_cast<int>(std::clamp(seconds, 0.0f, 1.0e6f) * 10 + 0.5f) : 0;
        // Score and time are improved separately, so the two bests of a date may come from
        // different plays.
        if (store_ && std::clamp(score, 0, 10000) > dailyBestScore(d))
            store_->setIntegerForKey(("HS" + openDaily_).c_str(), std::clamp(score, 0, 10000));
        if (store_ && tenths > 0 && (dailyBestTenths(d) == 0 || tenths < dailyBestTenths(d)))
            store_->setIntegerForKey(("HT" + openDaily_).c_str(), tenths);
        // the run of days done that this day joins, both ways (a day made up later can join two)
        int run = dailyStreak(d);
        // This must follow the write of the day's result, or the day would not count itself. With
        // three days done before it and two after, dailyStreak gives 4 and this loop raises the
        // run to 6.
        for (long day = daily::daysFromCivil(d) + 1; run < 100000 && dailyResult(daily::civilFromDays(day)); ++day) ++run;
        dailyBestStreak_ = std::max(dailyBestStreak_, run);
    }
    // Reset before saving, so that Gopen is written as 0 and the next load does not end this play
    // again.
    openRound_ = -1;
    openDaily_.clear();
    save();
}

// Takes a pointer to a Line member, such as &Line::hints, and raises it for the open round and the
// total. Nothing is saved here; the counts reach the store when the play ends.
void Stats::count(int Line::*field) {
    if (openRound_ < 0) return;
    ++(rounds_[openRound_].*field);
    ++(all_.*field);
}

std::string Stats::statsJson() const {
    return "{\"plays\":" + std::to_string(all_.plays) + ",\"clears\":" + std::to_string(all_.clears) +
           ",\"streak\":" + std::to_string(all_.streak) + ",\"bestStreak\":" + std::to_string(all_.bestStreak) + "}";
}

std::string Stats::dailyJson() const {
    const daily::Date today = daily::today();
    const daily::Deal deal = daily::dealOf(today);
    return "{\"date\":\"" + daily::formatDate(today) + "\",\"map\":\"" + std::to_string(deal.round) + "_" +
           std::to_string(deal.stage) + "\",\"deal\":" + std::to_string(deal.deal) +
           ",\"done\":" + (dailyResult(today) ? "true" : "false") + ",\"streak\":" +
           std::to_string(dailyStreak(today)) + "}";
}

int Stats::dailyResult(const daily::Date& d) const {
    if (!store_) return 0;
    const int v = store_->getIntegerForKey(("H" + daily::formatDate(d)).c_str());
    return v >= 1 && v <= 4 ? v : 0;
}

int Stats::dailyBestScore(const daily::Date& d) const {
    const int v = store_ ? store_->getIntegerForKey(("HS" + daily::formatDate(d)).c_str()) : 0;
    return v > 0 && v <= 10000 ? v : 0;
}

// The limit of 10000000 tenths equals the 1000000 seconds to which endPlay clamps a time.
int Stats::dailyBestTenths(const daily::Date& d) const {
    const int v = store_ ? store_->getIntegerForKey(("HT" + daily::formatDate(d)).c_str()) : 0;
    return v > 0 && v <= 10000000 ? v : 0;
}

int Stats::dailyStreak(const daily::Date& today) const {
    long day = daily::daysFromCivil(today);
    // today not done yet does not break the streak: it still counts from yesterday
    if (!dailyResult(today)) --day;
    int streak = 0;
    while (streak < 100000 && dailyResult(daily::civilFromDays(day))) {
        ++streak;
        --day;
    }
    return streak;
}
