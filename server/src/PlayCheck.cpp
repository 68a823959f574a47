#include "PlayCheck.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ModelCheck.h"

namespace mserver {

namespace {

constexpr int kRounds = 6;
constexpr int kStages = 72;
constexpr size_t kMaxEvents = 4096;
constexpr double kMaxElapsed = 24 * 3600.0;

PlayVerdict refuse(std::string reason) {
    PlayVerdict v;
    v.reason = std::move(reason);
    return v;
}

// "R_S" with R in 0..5 and S in 0..71, digits only, no leading zeros
bool parseMapName(const std::string& name, int& round, int& stage) {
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
    std::error_code ec;
    for (int r = 0; r < kRounds; ++r) {
        for (int s = 0; s < kStages; ++s) {
            const std::string name = std::to_string(r) + "_" + std::to_string(s);
            const std::filesystem::path path = std::filesystem::path(dir) / (name + ".map");
            std::ifstream in(path, std::ios::binary);
            if (!in) continue;
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string why;
            if (!modelAcceptsMap(bytes, why)) {
                error = path.string() + ": " + why;
                return false;
            }
            maps_[name] = std::move(bytes);
        }
    }
    if (maps_.empty()) {
        error = dir + ": no level maps (R_S.map) found";
        return false;
    }
    return true;
}

PlayVerdict PlayChecker::check(const nlohmann::json& replay) const {
    if (!replay.is_object()) return refuse("a replay is a JSON object");
    auto field = [&](const char* name) -> const nlohmann::json* {
        auto it = replay.find(name);
        return it == replay.end() ? nullptr : &*it;
    };
    const nlohmann::json* version = field("version");
    if (!version || !version->is_number_integer() || version->get<long long>() != 1) return refuse("unknown replay version");

    const nlohmann::json* map = field("map");
    int round = -1, stage = -1;
    if (!map || !map->is_string() || !parseMapName(map->get<std::string>(), round, stage)) return refuse("unknown map");
    auto mapIt = maps_.find(map->get<std::string>());
    if (mapIt == maps_.end()) return refuse("unknown map");

    const nlohmann::json* deal = field("deal");
    if (!deal || !deal->is_number_integer() || (deal->is_number_unsigned() ? deal->get<unsigned long long>() > 0xFFFFFFFFull : deal->get<long long>() < 0))
        return refuse("deal is not a whole number from 0 to 4294967295");

    const nlohmann::json* events = field("events");
    if (!events || !events->is_array()) return refuse("events is not a list");
    if (events->size() > kMaxEvents) return refuse("too many events");

    const nlohmann::json* score = field("score");
    if (!score || !score->is_number_integer() || score->get<long long>() < 0 || score->get<long long>() > 10000)
        return refuse("score is not a whole number from 0 to 10000");
    const nlohmann::json* elapsed = field("elapsed");
    if (!elapsed || !elapsed->is_number() || !std::isfinite(elapsed->get<double>()) || elapsed->get<double>() < 0 ||
        elapsed->get<double>() > kMaxElapsed)
        return refuse("elapsed is not a time in seconds");

    PlayVerdict v;
    if (const nlohmann::json* daily = field("daily")) {
        long long days = 0;
        if (!daily->is_string() || !parseDate(daily->get<std::string>(), days)) return refuse("daily is not a date YYYY-MM-DD");
        v.daily = daily->get<std::string>();
    }

    ModelResult m = modelReplay(mapIt->second, replay);
    if (!m.ok) return refuse(m.reason);
    if (!m.cleared) return refuse("the play does not clear the board");
    if (m.score != score->get<long long>()) return refuse("the score does not match the play");
    if (std::fabs(m.elapsed - elapsed->get<double>()) > 0.05) return refuse("the time does not match the play");
    v.valid = true;
    v.round = round;
    v.stage = stage;
    v.score = m.score;
    v.elapsed = m.elapsed;
    return v;
}

}  // namespace mserver
