// The daily deal as a function of the date, the calendar arithmetic under it, and the statistics
// the store keeps of plays, clears, streaks and daily challenges.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "Daily.h"
#include "Stats.h"
#include "engine/io/UserDefault.h"

namespace {

// A text that does not parse fails the test but does not stop it, and the caller goes on with
// whatever parseDate left in d, so pass only real dates here.
daily::Date date(const char* text) {
    daily::Date d;
    EXPECT_TRUE(daily::parseDate(text, d)) << text;
    return d;
}

class StatsTest : public ::testing::Test {
protected:
    // Every test starts on a new, empty in-memory store, so keys written by one test cannot reach
    // the next.
    void SetUp() override { eng::UserDefault::setStorage(std::make_unique<eng::MemoryStorage>()); }
    eng::UserDefault* ud() { return eng::UserDefault::getInstance(); }
    // Each call builds a new Stats from the store as it stands. A second call within one test
    // therefore plays the part of a program restart: what the first object did not write to the
    // store is gone.
    Stats fresh() {
        Stats s;
        s.load(ud());
        return s;
    }
};

}  // namespace

TEST(Daily, DatesParseOnlyAsRealCalendarDays) {
    struct Case { const char* text; bool ok; };
    // The leap rule is met from each side: 2024 divides by 4, 2000 by 400, and 2100 by 100 but not
    // by 400. The other refusals are each wrong in one respect, such as a month of 0 or 13, a day
    // before 1970, a month without its leading zero, a trailing character, or a sign where a digit
    // belongs.
    for (const Case& c : {Case{"2026-12-25", true}, Case{"2024-02-29", true}, Case{"2000-02-29", true},
                          Case{"2100-02-29", false}, Case{"2026-02-29", false}, Case{"2026-13-01", false},
                          Case{"2026-04-31", false}, Case{"2026-00-10", false}, Case{"1969-12-31", false},
                          Case{"2026-1-5", false}, Case{"2026/01/05", false}, Case{"", false},
                          Case{"2026-01-05x", false}, Case{"+026-01-05", false}}) {
        daily::Date d;
        std::string reason;
        EXPECT_EQ(daily::parseDate(c.text, d, &reason), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(reason.empty()) << c.text;
        }
    }
}

TEST(Daily, DayNumbersRoundTripAndKnownDaysFallRight) {
    EXPECT_EQ(daily::daysFromCivil(date("1970-01-01")), 0);
    // From 1970 to 2000 there are 30 x 365 = 10950 days plus 7 leap days, and January and February
    // 2000 add 31 + 29, which makes 11017. The leap day of 2000 is thus part of the count.
    EXPECT_EQ(daily::daysFromCivil(date("2000-03-01")), 11017);
    // Weekdays count from Monday = 0, so Friday is 4.
    EXPECT_EQ(daily::weekday(date("2026-12-25")), 4);   // a Friday
    EXPECT_EQ(daily::weekday(date("2024-02-29")), 3);   // a Thursday
    // Steps of 37 days reach from 1970 into 2079 and land on shifting days of the month and week,
    // without trying each day.
    for (long day = 0; day < 40000; day += 37)
        EXPECT_EQ(daily::daysFromCivil(daily::civilFromDays(day)), day);
}

TEST(Daily, TheDealIsAFunctionOfTheDateAlone) {
    const daily::Deal a = daily::dealOf(date("2026-12-25"));
    const daily::Deal b = daily::dealOf(date("2026-12-25"));
    EXPECT_EQ(a.round, b.round);
    EXPECT_EQ(a.stage, b.stage);
    EXPECT_EQ(a.deal, b.deal);
    // a year of days: all in range, rounds 3 to 6 (2..5) on most days, and no two days alike
    std::set<std::tuple<int, int, uint32_t>> seen;
    int late = 0;
    for (long day = daily::daysFromCivil(date("2027-01-01")), n = 0; n < 365; ++n, ++day) {
        const daily::Deal d = daily::dealOf(daily::civilFromDays(day));
        // A deal below 2^31 also fits a signed 32-bit integer.
        ASSERT_TRUE(d.round >= 0 && d.round < 6 && d.stage >= 0 && d.stage < 72 && d.deal < (1u << 31));
        late += d.round >= 2;
        seen.insert({d.round, d.stage, d.deal});
    }
    // The set drops repeats, so 365 entries mean that no two days share round, stage and deal
    // together; two days may still share one or two of them.
    EXPECT_EQ(seen.size(), 365u);
    // In whole numbers the bounds are 255 and 328, so between 256 and 327 of the 365 days must
    // fall in rounds 2 to 5.
    EXPECT_GT(late, 365 * 70 / 100);
    EXPECT_LT(late, 365 * 90 / 100);
}

TEST_F(StatsTest, AStoreFromBeforeStatisticsLoadsWithThemZeroed) {
    ud()->setStringForKey("a", "0");
    ud()->setIntegerForKey("D0_0", 9000);
    Stats s = fresh();
    EXPECT_EQ(s.all().plays, 0);
    EXPECT_EQ(s.dailyDone(), 0);
    EXPECT_EQ(ud()->getIntegerForKey("D0_0"), 9000);
    // A load alone must not create the key g, and the older keys keep their values.
    EXPECT_FALSE(ud()->hasKey("g"));
}

TEST_F(StatsTest, PlaysClearsStreaksAndTimesAddUpAndSurviveARestart) {
    {
        // This object goes out of scope before the checks, so the numbers below can come only from
        // the store.
        Stats s = fresh();
        s.beginPlay(1);
        s.countHint();
        s.countUndo();
        s.countUndo();
        s.endPlay(true, 3, 42.04f);
        s.beginPlay(1);
        s.endPlay(true, 2, 61.0f);
        s.beginPlay(2);
        s.countShuffle();
        s.endPlay(false, 0, 0);         // left for the menu: the overall streak breaks
        s.beginPlay(1);
        s.endPlay(true, 1, 100.0f);
    }
    Stats s = fresh();
    const Stats::Line& r1 = s.round(1);
    EXPECT_EQ(r1.plays, 3);
    EXPECT_EQ(r1.clears, 3);
    // Stars add up over the clears, 3 + 2 + 1, rather than keeping the best.
    EXPECT_EQ(r1.stars, 6);
    // 42.04 s is kept as 420 tenths; the hundredths are dropped before the time enters the average
    // as well.
    EXPECT_EQ(r1.bestTenths, 420);
    EXPECT_EQ(r1.streak, 3);            // round 2's unfinished play is not round 1's
    EXPECT_EQ(r1.hints, 1);
    EXPECT_EQ(r1.undos, 2);
    EXPECT_EQ(s.round(2).plays, 1);
    EXPECT_EQ(s.round(2).clearRatePercent(), 0);
    EXPECT_EQ(s.round(2).shuffles, 1);
    const Stats::Line& all = s.all();
    EXPECT_EQ(all.plays, 4);
    EXPECT_EQ(all.clears, 3);
    EXPECT_EQ(all.clearRatePercent(), 75);
    // The overall line runs 1, 2, then 0 at round 2's lost play, then 1 again, while the best
    // stays at 2.
    EXPECT_EQ(all.streak, 1);
    EXPECT_EQ(all.bestStreak, 2);
    EXPECT_EQ(all.averageTenths(), 676);   // (42.0 + 61.0 + 100.0) / 3 s, in whole tenths
    EXPECT_GE(r1.averageTenths(), r1.bestTenths);
}

TEST_F(StatsTest, APlayLeftOpenByAKilledProgramBreaksTheStreak) {
    {
        Stats s = fresh();
        s.beginPlay(0);
        s.endPlay(true, 3, 30);
        s.beginPlay(0);                 // and the program is killed here
    }
    Stats s = fresh();
    // The second play never reached endPlay, yet after the reload it counts as played and lost:
    // two plays, the streak back at 0, and the best still 1 from the first clear.
    EXPECT_FALSE(s.playOpen());
    EXPECT_EQ(s.all().plays, 2);
    EXPECT_EQ(s.all().streak, 0);
    EXPECT_EQ(s.all().bestStreak, 1);
}

TEST_F(StatsTest, DamagedValuesAreBroughtBackToWhatPlaysCanGive) {
    ud()->setStringForKey("g", "0");
    ud()->setIntegerForKey("Gall_plays", 5);
    ud()->setIntegerForKey("Gall_clears", 2147483647);   // more clears than plays
    ud()->setIntegerForKey("Gall_hints", -4);
    ud()->setIntegerForKey("Gall_streak", 9);
    Stats s = fresh();
    EXPECT_EQ(s.all().plays, 5);
    // An impossible count goes to 0 and is not cut down to the 5 plays. With no clears a streak of
    // 9 cannot be either, so it falls to 0 too, while the plausible 5 plays are kept.
    EXPECT_EQ(s.all().clears, 0);
    EXPECT_EQ(s.all().hints, 0);
    EXPECT_EQ(s.all().streak, 0);
}

TEST_F(StatsTest, DailyResultsKeepTheBestAndTheStreakSpansDays) {
    Stats s = fresh();
    // The 22nd is left out on purpose, which gives two runs of two days each.
    for (const char* day : {"2026-12-20", "2026-12-21", "2026-12-23", "2026-12-24"}) {
        s.beginPlay(3, day);
        s.endPlay(true, 2, 50);
    }
    s.beginPlay(3, "2026-12-24");       // the same day again, better: kept, counted once
    s.endPlay(true, 3, 40);
    s.beginPlay(3, "2026-12-22");       // a day tried but not cleared stays a gap
    s.endPlay(false, 0, 0);
    EXPECT_EQ(s.dailyDone(), 4);
    // Three stars read back as 4 and a day without a clear as 0, so the result is not the bare
    // star count.
    EXPECT_EQ(s.dailyResult(date("2026-12-24")), 4);
    EXPECT_EQ(s.dailyResult(date("2026-12-22")), 0);
    EXPECT_EQ(s.dailyStreak(date("2026-12-24")), 2);
    EXPECT_EQ(s.dailyStreak(date("2026-12-25")), 2);   // today still open: the streak holds
    EXPECT_EQ(s.dailyStreak(date("2026-12-26")), 0);   // a whole day missed
    EXPECT_EQ(s.dailyBestStreak(), 2);
    s.beginPlay(3, "2026-12-22");
    s.endPlay(true, 1, 90);                            // the gap filled: five days in a row
    EXPECT_EQ(s.dailyStreak(date("2026-12-24")), 5);
    EXPECT_EQ(s.dailyBestStreak(), 5);
}
