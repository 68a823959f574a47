/*
 * Turns a calendar date into the round, stage and deal of that day's challenge, and holds the date
 * arithmetic this needs. dealOf() numbers the day and hashes that number, so one date gives the
 * same deal on every device. today() supplies the local date unless setToday() has replaced it;
 * the active date is a separate text that is stored unchecked.
 */
#include "Daily.h"

#include <cstdio>
#include <ctime>

namespace daily {
namespace {
// The SplitMix64 step, relying on unsigned wrap-around. Changing a constant changes the deal of
// every date.
uint64_t mix(uint64_t z) {
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool overridden = false;
Date overrideDate;
}  // namespace

int daysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

bool parseDate(const std::string& text, Date& out, std::string* reason) {
    auto fail = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    // Shape and digits are checked first, so the stoi calls below cannot throw.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return fail("a date is written YYYY-MM-DD");
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return fail("a date is written YYYY-MM-DD");
    Date d;
    d.year = std::stoi(text.substr(0, 4));
    d.month = std::stoi(text.substr(5, 2));
    d.day = std::stoi(text.substr(8, 2));
    if (d.year < 1970) return fail("the year is before 1970");
    if (d.month < 1 || d.month > 12) return fail("there is no such month");
    if (d.day < 1 || d.day > daysInMonth(d.year, d.month)) return fail("there is no such day in that month");
    // Written only on success; a refused text leaves the caller's date untouched.
    out = d;
    return true;
}

std::string formatDate(const Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

// Howard Hinnant's days-from-civil: exact for every Gregorian date.
long daysFromCivil(const Date& date) {
    // January and February belong to the year before, which puts the leap day at the year's end.
    const long y = date.year - (date.month <= 2);
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long m = date.month;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil().
Date civilFromDays(long z) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    Date d;
    d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2));
    return d;
}

int weekday(const Date& d) {
    // 1970-01-01 was a Thursday (3 when Monday is 0)
    const long w = (daysFromCivil(d) + 3) % 7;
    // The remainder is negative for early dates: day -4 gives -1, which becomes 6, a Sunday.
    return static_cast<int>(w < 0 ? w + 7 : w);
}

Date localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    Date d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    return d;
}

Deal dealOf(const Date& date) {
    const uint64_t h1 = mix(static_cast<uint64_t>(daysFromCivil(date)) + 0x6d61686a6f6e6721ULL);
    // Each value is hashed from the previous one, so stage and deal do not reuse the round's bits.
    const uint64_t h2 = mix(h1), h3 = mix(h2), h4 = mix(h3);
    Deal out;
    // Of 100 remainders, 80 lead to rounds 2 to 5 and 20 to rounds 0 and 1.
    out.round = h1 % 100 < 80 ? static_cast<int>(2 + h2 % 4) : static_cast<int>(h2 % 2);
    out.stage = static_cast<int>(h3 % 72);
    out.deal = static_cast<uint32_t>(h4 % (1ULL << 31));
    return out;
}

namespace {
std::string& active() {
    static std::string date;
    return date;
}
}  // namespace

const std::string& activeDate() { return active(); }
void setActiveDate(const std::string& date) { active() = date; }

Date today() { return overridden ? overrideDate : localToday(); }

// Stays in force until the program ends, as nothing resets the flag.
void setToday(const Date& d) {
    overridden = true;
    overrideDate = d;
}

}  // namespace daily
