// The deal a play shows, timed in the browser: the largest shipped map (by tile count, ties to the
// first name) dealt through Board::provenDeal for 1,000 deal numbers, as the play scene deals it.
// Built only for the web (tests/web/deal_bench.mjs serves it to Chromium and reads what it prints);
// the same figure on the desktop is board_bench's BM_ProvenDealLargestMap.
//   deal_bench [MAPDIR [DEALS]]      (MAPDIR defaults to /map, the maps packed with it)
// Prints one line: {"map":"R_S","tiles":N,"deals":D,"p50_ms":..,"p99_ms":..,"max_ms":..,"replaced":R}
// or {"error":"..."}; the timer is the browser's performance.now(), whose grain Chromium may coarsen
// (100 us without cross-origin isolation), so figures below that grain read as 0 or 0.1.
#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Board.h"
#include "LevelMap.h"

namespace {

int fail(const std::string& why) {
    std::printf("{\"error\":\"%s\"}\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "/map";
    const long deals = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1000;
    if (deals <= 0) return fail("the deal count is not a positive number");
    DIR* d = opendir(dir.c_str());
    if (!d) return fail("no map folder " + dir);
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".map") == 0) names.push_back(n.substr(0, n.size() - 4));
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    std::string best;
    board::LevelMap map;
    for (const std::string& n : names) {
        std::vector<uint8_t> bytes;
        std::string why;
        board::LevelMap m;
        if (!board::readSmallFile(dir + "/" + n + ".map", bytes, why) || !board::LevelMap::read(bytes.data(), bytes.size(), m, why))
            return fail(n + ".map: " + why);
        if (m.tiles.size() > map.tiles.size()) {
            map = std::move(m);
            best = n;
        }
    }
    if (best.empty()) return fail("no map in " + dir);

    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(deals));
    long replaced = 0;
    size_t keep = 0;
    for (long deal = 0; deal < deals; ++deal) {
        const auto t0 = std::chrono::steady_clock::now();
        long shown = deal;
        const board::Board b = board::Board::provenDeal(map, deal, &shown);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        replaced += shown != deal;
        keep += b.order().size();   // the deal is used, so it is not optimised away
    }
    std::sort(ms.begin(), ms.end());
    std::printf("{\"map\":\"%s\",\"tiles\":%zu,\"deals\":%ld,\"p50_ms\":%.4f,\"p99_ms\":%.4f,\"max_ms\":%.4f,\"replaced\":%ld,\"kept\":%zu}\n",
                best.c_str(), map.tiles.size(), deals, ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back(), replaced, keep);
    return 0;
}
