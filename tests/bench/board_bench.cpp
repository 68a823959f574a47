// The board's costs: building and dealing the 144-tile turtle as a play does (map read, the model's
// deal, tiles and their faces made, fit and colours), the model's deal alone, and the exact solver on uniformly random deals of the
// standard 144-tile set on the turtle, with the share of deals that cannot be cleared even with
// every tile in sight.
//
// Reading the solver's counters: deals_per_s is over every deal of the run, undecided deals (those
// that reached the node limit) included in the time; p50/p99/max_ms are per deal; unsolvable_pct
// counts only decided deals; peak_rss_mb is the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Board.h"
#include "GameData.h"
#include "GamePlay.h"
#include "Solver.h"
#include "engine/core/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

std::vector<uint8_t> turtleBytes() {
    std::ifstream in(std::string(MAHJONG_SOURCE_DIR) + "/tests/data/maps/turtle.map", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_BuildAndDealTurtle(benchmark::State& state) {
    // the faces come from the game's own tile atlas, loaded once as the board's readTile does
    eng::FileUtils::getInstance()->setDefaultResourceRootPath(std::string(MAHJONG_SOURCE_DIR) + "/res");
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("card/card0.plist");
    const std::vector<uint8_t> bytes = turtleBytes();
    GameData::getInstance()->tileIndex = 0;
    long seed = 1;
    for (auto _ : state) {
        board::PlaySetup setup;
        setup.deal = seed++;
        GamePlay* board = GamePlay::createLayer(setup);
        board->retain();
        board->createBoardNode();
        board->buildBoard(bytes.data(), bytes.size(), "turtle.map");
        benchmark::DoNotOptimize(board->cards.size());
        state.PauseTiming();
        board->cleanup();
        board->release();
        eng::AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildAndDealTurtle)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The deal alone, on the board model: what mahjong-tool and the replay checker pay per deal.
void BM_DealTurtleModel(benchmark::State& state) {
    const std::vector<uint8_t> bytes = turtleBytes();
    board::LevelMap map;
    std::string reason;
    board::LevelMap::read(bytes.data(), bytes.size(), map, reason);
    long seed = 1;
    for (auto _ : state) {
        const board::Board b = board::Board::dealt(map, seed++);
        benchmark::DoNotOptimize(b.order().size());
    }
}
BENCHMARK(BM_DealTurtleModel)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The largest shipped map by tile count (ties go to the first name), read as the game reads it.
bool largestShippedMap(board::LevelMap& out, std::string& name, std::string& reason) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::string(MAHJONG_SOURCE_DIR) + "/res/map"))
        if (e.path().extension() == ".map") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    out = board::LevelMap();
    for (const std::string& n : names) {
        std::vector<uint8_t> bytes;
        board::LevelMap m;
        if (!board::readSmallFile(std::string(MAHJONG_SOURCE_DIR) + "/res/map/" + n + ".map", bytes, reason) ||
            !board::LevelMap::read(bytes.data(), bytes.size(), m, reason)) {
            reason = n + ".map: " + reason;
            return false;
        }
        if (m.tiles.size() > out.tiles.size()) {
            out = std::move(m);
            name = n;
        }
    }
    if (name.empty()) reason = "no map in res/map";
    return !name.empty();
}

// The deal a play shows on the largest shipped map (by tile count): dealt, proven clearable by the
// solver, and dealt again from the next number while not. p50/p99/max over 1,000 deal numbers. The
// browser's figure is tests/web/deal_bench.mjs.
void BM_ProvenDealLargestMap(benchmark::State& state) {
    board::LevelMap map;
    std::string name, reason;
    if (!largestShippedMap(map, name, reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    state.SetLabel(name + ", " + std::to_string(map.tiles.size()) + " tiles");
    std::vector<double> ms;
    long replaced = 0;
    for (auto _ : state) {
        ms.clear();
        replaced = 0;
        for (long deal = 0; deal < 1000; ++deal) {
            const auto t0 = std::chrono::steady_clock::now();
            long shown = deal;
            const board::Board b = board::Board::provenDeal(map, deal, &shown);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            replaced += shown != deal;
            benchmark::DoNotOptimize(b.order().size());
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
    state.counters["max_ms"] = ms.back();
    state.counters["replaced"] = static_cast<double>(replaced);
}
BENCHMARK(BM_ProvenDealLargestMap)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same uniform deal as mahjong-tool solve --uniform --seed N.
std::vector<SolverTile> uniformDeal(const LevelMap& map, long seed) {
    std::vector<int> kinds;
    for (int k = 0; k < 34; ++k) kinds.insert(kinds.end(), 4, k);
    kinds.insert(kinds.end(), 4, 35);
    kinds.insert(kinds.end(), 4, 39);
    srand48(seed);
    for (size_t i = kinds.size(); i-- > 1;) std::swap(kinds[i], kinds[static_cast<size_t>(lrand48() % (i + 1))]);
    std::vector<SolverTile> tiles;
    for (size_t i = 0; i < map.tiles.size(); ++i)
        tiles.push_back(SolverTile{map.tiles[i].x, map.tiles[i].y, map.tiles[i].z, kinds[i]});
    return tiles;
}

// One iteration solves state.range(0) deals; each repetition takes fresh seeds.
void BM_SolveUniformTurtle(benchmark::State& state) {
    const std::vector<uint8_t> bytes = turtleBytes();
    LevelMap map;
    std::string reason;
    if (!LevelMap::read(bytes.data(), bytes.size(), map, reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    // MAHJONG_BENCH_DEALS and MAHJONG_BENCH_LIMIT shorten the run (the test script's one pass)
    auto fromEnv = [](const char* name, long fallback) {
        const char* v = std::getenv(name);
        char* end = nullptr;
        const long n = v ? std::strtol(v, &end, 10) : 0;
        return v && *v && end && !*end && n > 0 ? n : fallback;
    };
    const int deals = static_cast<int>(fromEnv("MAHJONG_BENCH_DEALS", static_cast<long>(state.range(0))));
    const uint64_t limit = static_cast<uint64_t>(fromEnv("MAHJONG_BENCH_LIMIT", static_cast<long>(state.range(1))));
    static long nextSeed = 1;
    long unsolvable = 0, undecided = 0, total = 0;
    uint64_t nodes = 0;
    std::vector<double> times;
    for (auto _ : state) {
        for (int d = 0; d < deals; ++d) {
            std::vector<SolverTile> deal = uniformDeal(map, nextSeed++);
            const auto start = std::chrono::steady_clock::now();
            Solver solver(std::move(deal));
            const SolveResult r = solver.solve(limit);
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            nodes += r.nodes;
            ++total;
            if (!r.decided) ++undecided;
            else if (!r.solvable) ++unsolvable;
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["deals_per_s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
    state.counters["unsolvable_pct"] = 100.0 * static_cast<double>(unsolvable) / static_cast<double>(std::max(1L, total - undecided));
    state.counters["undecided"] = static_cast<double>(undecided);
    auto at = [&](double q) { return times.empty() ? 0.0 : times[std::min(times.size() - 1, static_cast<size_t>(q * static_cast<double>(times.size())))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = times.empty() ? 0 : times.back();
    // the whole process's peak: the solver's fixed table and scratch, and the benchmark's own data
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["nodes_per_deal"] = static_cast<double>(nodes) / static_cast<double>(std::max(1L, total));
}
// 10 000 deals in one run on one core, at most 2 000 000 boards searched per deal
BENCHMARK(BM_SolveUniformTurtle)->Args({10'000, 2'000'000})->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

}  // namespace
