// mahjong-replays: prints cleared plays, one replay a line, for the service's tests.
//   mahjong-replays --maps DIR --map R_S [--map ...] [--count N] [--first-deal D]
//   mahjong-replays --maps DIR --daily YYYY-MM-DD
// N deals from D for each map, or a clear of that day's daily deal.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MakePlays.h"
#include "services/Daily.h"

int main(int argc, char** argv) {
    std::string dir = "res/map";
    std::vector<std::string> names;
    long count = 1, first = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--maps") dir = v;
        else if (a == "--map") names.push_back(v);
        else if (a == "--count") count = std::atol(v.c_str());
        else if (a == "--first-deal") first = std::atol(v.c_str());
        else if (a == "--daily") {
            daily::Date d;
            if (!daily::parseDate(v, d)) {
                std::fprintf(stderr, "mahjong-replays: %s is not a date\n", v.c_str());
                return 2;
            }
            const daily::Deal deal = daily::dealOf(d);
            names.push_back(std::to_string(deal.round) + "_" + std::to_string(deal.stage));
            first = deal.deal;
            count = 1;
        }
        else {
            std::fprintf(stderr, "mahjong-replays: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (names.empty()) names.push_back("0_0");
    std::map<std::string, board::LevelMap> maps;
    std::string reason;
    if (!playmaker::loadMaps(dir, names, maps, reason)) {
        std::fprintf(stderr, "mahjong-replays: %s\n", reason.c_str());
        return 1;
    }
    for (const std::string& name : names) {
        for (long d = first; d < first + count; ++d) {
            const std::string r = playmaker::clearingReplay(maps[name], name, static_cast<uint32_t>(d), playmaker::stepFor(static_cast<uint32_t>(d)));
            if (r.empty()) {
                std::fprintf(stderr, "mahjong-replays: %s deal %ld was not cleared\n", name.c_str(), d);
                return 1;
            }
            std::printf("%s\n", r.c_str());
        }
    }
    return 0;
}
