/*
 * Decides whether a submitted play counts, and reads the dates the service is given. loadMaps must
 * fill the map table first; check then parses a replay, finds its map in that table, plays the
 * moves on the board model and returns either a refusal with its reason or the model's own
 * results. The cheap tests come before the replay is played.
 */
#include "PlayCheck.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Replay.h"

namespace mserver {

namespace {

constexpr int kRounds = 6;
constexpr int kStages = 72;
constexpr size_t kMaxEvents = 4096;

// Leaves valid false and round and stage at -1, so a refusal carries nothing but its reason.
PlayVerdict refuse(std::string reason) {
    PlayVerdict v;
    v.reason = std::move(reason);
    return v;
}

// "R_S" with R in 0..5 and S in 0..71, digits only, no leading zeros
bool parseMapName(const std::string& name, int& round, int& stage) {
    // The longest form has two digits on each side, hence 5 characters. "5_71" gives 5 and 71;
    // "5_72" fails the range test, and a second underscore fails the digit test. Leading zeros are
    // refused so that a map has one spelling, the one used as key in maps_.
    const size_t us = name.find('_');
    if (us == std::string::npos || name.size() > 5) return false;
    auto number = [](const std::string& s, int& out) {
        if (s.empty() || s.size() > 2 || (s.size() > 1 && s[0] == '0')) return false;
        out = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    return number(name.substr(0, us), round) && number(name.substr(us + 1), stage) && round < kRounds && stage < kStages;
}

}  // namespace

bool parseDate(const std::string& text, long long& days) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    std::tm tm{};
    tm.tm_year = std::stoi(text.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(text.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(text.substr(8, 2));
    // Noon lies in the middle of the UTC day, so the division below drops the half: 2000-01-01
    // gives 946728000 / 86400 = 10957. It also keeps a real date from ever equalling the error
    // value -1.
    tm.tm_hour = 12;
    const std::tm asked = tm;
    const time_t t = timegm(&tm);
    // timegm normalises 2026-02-30 to March; a real date comes back unchanged
    if (t == static_cast<time_t>(-1) || tm.tm_year != asked.tm_year || tm.tm_mon != asked.tm_mon || tm.tm_mday != asked.tm_mday)
        return false;
    if (tm.tm_year < 2000 - 1900 || tm.tm_year > 2999 - 1900) return false;
    days = static_cast<long long>(t) / 86400;
    return true;
}

bool PlayChecker::loadMaps(const std::string& dir, std::string& error) {
    for (int r = 0; r < kRounds; ++r) {
        for (int s = 0; s < kStages; ++s) {
            const std::string name = std::to_string(r) + "_" + std::to_string(s);
            const std::string path = (std::filesystem::path(dir) / (name + ".map")).string();
            // A gap among the 6 * 72 = 432 possible names is allowed, but a file that exists and
            // cannot be read stops the load.
            if (!std::filesystem::exists(path)) continue;
            std::vector<uint8_t> bytes;
            board::LevelMap map;
            std::string why;
            if (!board::readSmallFile(path, bytes, why) || !board::LevelMap::read(bytes.data(), bytes.size(), map, why)) {
                error = path + ": " + why;
                return false;
            }
            maps_[name] = std::move(map);
        }
    }
    if (maps_.empty()) {
        error = dir + ": no level maps (R_S.map) found";
        return false;
    }
    return true;
}

PlayVerdict PlayChecker::check(std::string_view replayJson) const {
    board::Replay replay;
    std::string reason;
    if (!board::parseReplay(replayJson, replay, reason)) return refuse(reason);
    if (replay.version < 1 || replay.version > board::kReplayVersion) return refuse("unknown replay version");
    int round = -1, stage = -1;
    if (!parseMapName(replay.map, round, stage)) return refuse("unknown map");
    const auto it = maps_.find(replay.map);
    // A well-formed name whose file was absent at start gets the same answer as a malformed one.
    if (it == maps_.end()) return refuse("unknown map");
    // Bounds the work that one request can cause in the model.
    if (replay.events.size() > kMaxEvents) return refuse("too many events");
    const board::ReplayCheck c = board::checkReplay(replay, it->second);
    if (!c.valid) return refuse(c.reason);
    if (!c.cleared) return refuse("the play does not clear the board");
    PlayVerdict v;
    v.valid = true;
    v.round = round;
    v.stage = stage;
    v.deal = replay.deal;
    // Score and time are taken from the model's result, not from the replay's text.
    v.score = c.score;
    v.elapsed = c.elapsed;
    v.canonical = board::toJson(board::upgraded(replay, c));   // a version-1 sending is the same play as its version 2
    return v;
}

}  // namespace mserver
