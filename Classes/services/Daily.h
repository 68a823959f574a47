#pragma once
// The daily challenge: one deal a day, the same for every player on that date. Which map and which
// deal number a date gets is a function of the date alone (below), so two devices agree without
// asking anyone, and a date's deal never changes once the game has shipped.
//
// The function, for a date D (a day of the proleptic Gregorian calendar):
//   d   = days from 1970-01-01 to D (negative before it)
//   h1  = mix(d + 0x6d61686a6f6e6721)       mix is splitmix64's finaliser over 64-bit words
//   h2  = mix(h1), h3 = mix(h2), h4 = mix(h3)
//   round = (h1 % 100 < 80) ? 2 + h2 % 4 : h2 % 2      rounds counted from 0: 4 days in 5 fall on
//                                                       rounds 3 to 6, the rest on rounds 1 and 2
//   stage = h3 % 72
//   deal  = h4 % 2^31
// The game then plays map "round_stage" from deal number `deal` as any play would (a deal that
// cannot be cleared moves on to the next number the same way everywhere).
#include <cstdint>
#include <string>

namespace daily {

struct Date {
    int year = 1970, month = 1, day = 1;
    bool operator==(const Date& o) const { return year == o.year && month == o.month && day == o.day; }
};

// "YYYY-MM-DD" with a real calendar day, years 1970 to 9999; false (and `reason`) otherwise.
bool parseDate(const std::string& text, Date& out, std::string* reason = nullptr);
std::string formatDate(const Date& d);                 // "YYYY-MM-DD"
long daysFromCivil(const Date& d);                     // days since 1970-01-01
Date civilFromDays(long days);
int daysInMonth(int year, int month);
int weekday(const Date& d);                            // 0 Monday .. 6 Sunday
Date localToday();                                     // the device's local date

struct Deal {
    int round = 0;     // 0..5
    int stage = 0;     // 0..71
    uint32_t deal = 0; // deal number, below 2^31
};
Deal dealOf(const Date& d);

// The daily play under way: set as the challenge starts, read by the play scene, cleared when a
// play of anything else starts. "" when the play is not a daily challenge.
const std::string& activeDate();
void setActiveDate(const std::string& date);

// The date the game treats as today: the device's local date unless a run set one (--date).
Date today();
void setToday(const Date& d);

}  // namespace daily
