// The exact solver against plain exhaustive search on small random boards, and its clearing orders
// replayed under the game's own free rule.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>

#include "Board.h"
#include "LevelMap.h"
#include "Solver.h"

using board::LevelMap;

namespace {

// The model's board of these places (kinds stay the solver's); its free rule is the game's.
board::Board modelOf(const std::vector<SolverTile>& tiles) {
    board::LevelMap map;
    for (const SolverTile& t : tiles) map.tiles.push_back({t.x, t.y, t.z});
    return board::Board(map);
}

// Every order of free pairs, with nothing clever but a table of boards already seen.
bool bruteForce(const std::vector<SolverTile>& tiles, const board::Board& model, std::vector<char>& present,
                std::set<std::vector<char>>& dead) {
    bool any = false;
    for (char p : present) any |= p != 0;
    if (!any) return true;
    if (dead.count(present)) return false;
    const int n = static_cast<int>(tiles.size());
    for (int a = 0; a < n; ++a) {
        if (!present[a] || !model.freeAmong(a, present)) continue;
        for (int b = a + 1; b < n; ++b) {
            if (!present[b] || tiles[b].type != tiles[a].type || !model.freeAmong(b, present)) continue;
            present[a] = present[b] = 0;
            const bool ok = bruteForce(tiles, model, present, dead);
            present[a] = present[b] = 1;
            if (ok) return true;
        }
    }
    dead.insert(present);
    return false;
}

// Replays moves under the free rule: every tile once, in pairs of one kind, both free at the time.
bool replays(const std::vector<SolverTile>& tiles, const std::vector<std::pair<int, int>>& moves) {
    const board::Board model = modelOf(tiles);
    std::vector<char> present(tiles.size(), 1);
    for (const auto& [a, b] : moves) {
        if (a == b || !present[a] || !present[b] || tiles[a].type != tiles[b].type) return false;
        if (!model.freeAmong(a, present) || !model.freeAmong(b, present)) return false;
        present[a] = present[b] = 0;
    }
    return moves.size() * 2 == tiles.size();
}

// Random positions on two or three layers, packed enough that tiles block each other, with
// `perKind` tiles of each kind.
std::vector<SolverTile> randomBoard(std::mt19937& rng, int count, int perKind) {
    std::vector<SolverTile> tiles;
    std::set<std::tuple<int, int, int>> used;
    std::uniform_int_distribution<int> col(0, 8), rowPick(0, 2), layer(0, 2);
    while (static_cast<int>(tiles.size()) < count) {
        const int z = layer(rng);
        const int x = col(rng) + (z > 0 ? 1 : 0);
        const int y = 2 * rowPick(rng) + (z == 1 ? (x & 1) : 0);
        if (!used.insert({x, y, z}).second) continue;
        // keep it a plausible board: a tile above lies on something
        tiles.push_back({x, y, z, 0});
    }
    std::vector<int> kinds;
    for (int i = 0; i < count; ++i) kinds.push_back(i / perKind);
    std::shuffle(kinds.begin(), kinds.end(), rng);
    for (int i = 0; i < count; ++i) tiles[i].type = kinds[i];
    return tiles;
}

// Solves the board and holds the answer to the exhaustive search's, and a clearing to a replay under
// the free rule; *clears gets the exhaustive search's answer. `which` names the board on a failure.
void matchesExhaustiveSearch(const std::vector<SolverTile>& tiles, const std::string& which, bool* clears) {
    std::vector<char> present(tiles.size(), 1);
    std::set<std::vector<char>> dead;
    *clears = bruteForce(tiles, modelOf(tiles), present, dead);
    Solver solver(tiles);
    const SolveResult r = solver.solve();
    ASSERT_TRUE(r.decided) << which;
    ASSERT_EQ(r.solvable, *clears) << which;
    if (r.solvable) {
        EXPECT_TRUE(replays(tiles, r.moves)) << which;
    }
}

}  // namespace

TEST(Solver, AgreesWithExhaustiveSearchOnSmallBoards) {
    std::mt19937 rng(12345);
    int solvable = 0, unsolvable = 0;
    const struct {
        int count, perKind, boards;
    } sizes[] = {{12, 4, 300}, {16, 4, 300}, {16, 2, 150}, {18, 6, 150}, {20, 4, 150}, {24, 4, 80}, {24, 2, 60}};
    for (const auto& size : sizes) {
        for (int i = 0; i < size.boards; ++i) {
            const std::vector<SolverTile> tiles = randomBoard(rng, size.count, size.perKind);
            bool expected = false;
            ASSERT_NO_FATAL_FAILURE(matchesExhaustiveSearch(
                tiles, std::to_string(size.count) + " tiles, " + std::to_string(size.perKind) + " a kind, board " + std::to_string(i),
                &expected));
            (expected ? solvable : unsolvable)++;
        }
    }
    // the boards must exercise both answers
    EXPECT_GT(solvable, 100);
    EXPECT_GT(unsolvable, 100);
}

// A solve reuses what the last one on its thread built for the same places, and its scratch: deals
// of one set of places with other kinds, other places of the same count, and boards of other sizes,
// taken in turn, must each still get the exhaustive search's answer.
TEST(Solver, BoardsInTurnOnOneThreadKeepTheirOwnAnswers) {
    std::mt19937 rng(777);
    int checked = 0;
    for (int round = 0; round < 40; ++round) {
        std::vector<SolverTile> a = randomBoard(rng, 16, 4);
        const std::vector<SolverTile> b = randomBoard(rng, 16, 4);
        const std::vector<SolverTile> c = randomBoard(rng, round % 2 ? 24 : 12, 4);
        std::vector<std::vector<SolverTile>> turn = {a, b, a, c, a};
        // a's places dealt other kinds on its second and third turn
        for (size_t i : {size_t{2}, size_t{4}}) {
            std::vector<int> kinds;
            for (const SolverTile& t : turn[i]) kinds.push_back(t.type);
            std::shuffle(kinds.begin(), kinds.end(), rng);
            for (size_t j = 0; j < kinds.size(); ++j) turn[i][j].type = kinds[j];
        }
        for (const std::vector<SolverTile>& tiles : turn) {
            bool expected = false;
            ASSERT_NO_FATAL_FAILURE(matchesExhaustiveSearch(
                tiles, "round " + std::to_string(round) + ", " + std::to_string(tiles.size()) + " tiles", &expected));
            ++checked;
        }
    }
    EXPECT_EQ(checked, 200);
}

namespace {
LevelMap mapAt(const std::string& path) {
    std::ifstream in(std::string(MAHJONG_SOURCE_DIR) + "/" + path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LevelMap map;
    std::string reason;
    EXPECT_TRUE(LevelMap::read(bytes.data(), bytes.size(), map, reason)) << path << ": " << reason;
    return map;
}
LevelMap turtle() { return mapAt("tests/data/maps/turtle.map"); }

// the uniform deal of mahjong-tool solve --uniform --seed N
std::vector<SolverTile> uniformDeal(const LevelMap& map, long seed) {
    std::vector<int> kinds;
    for (int k = 0; k < 34; ++k) kinds.insert(kinds.end(), 4, k);
    kinds.insert(kinds.end(), 4, 35);
    kinds.insert(kinds.end(), 4, 39);
    srand48(seed);
    for (size_t i = kinds.size(); i-- > 1;) std::swap(kinds[i], kinds[static_cast<size_t>(lrand48() % (i + 1))]);
    std::vector<SolverTile> tiles;
    for (size_t i = 0; i < map.tiles.size(); ++i) tiles.push_back({map.tiles[i].x, map.tiles[i].y, map.tiles[i].z, kinds[i]});
    return tiles;
}
}  // namespace

// The largest shipped map has kinds of six tiles: no walk over pairings then, and the search goes
// move by move, so the plain searches with their cheap proofs and the restarts carry it. Its
// first 20 deals as shown take some 10,000 boards in all; without those, over 800,000, four of them
// undecided.
TEST(Solver, DecidesDealsOfAMapWithKindsOfSixInFewBoards) {
    const LevelMap map = mapAt("res/map/4_71.map");
    uint64_t boards = 0;
    for (long seed = 1; seed <= 20; ++seed) {
        const board::Board dealt = board::Board::provenDeal(map, seed);
        std::vector<SolverTile> tiles;
        std::map<int, int> ofKind;
        for (int i : dealt.order()) {
            const board::Tile& t = dealt.tile(i);
            tiles.push_back({t.pos.x, t.pos.y, t.pos.z, t.kind});
            ++ofKind[t.kind];
        }
        bool six = false;
        for (const auto& [kind, count] : ofKind) six |= count > 4;
        ASSERT_TRUE(six) << "the map no longer has a kind of more than four tiles";
        Solver solver(tiles);
        const SolveResult r = solver.solve(200'000);
        ASSERT_TRUE(r.decided) << "deal " << seed;
        EXPECT_TRUE(r.solvable) << "deal " << seed;
        if (r.solvable) {
            EXPECT_TRUE(replays(tiles, r.moves)) << "deal " << seed;
        }
        boards += r.nodes;
    }
    EXPECT_LT(boards, 60'000u);
}

// Deals that once took the search millions of boards: 62, 486 and 7719 are dead, 30 and 169 clear.
// 7719 is dead before any search once loose play lets a tile leave only with a partner its kind's
// remaining pairings allow (it was undecided after 2,000,000 boards when any partner not lying on
// it would do). While the search branched only on kinds with two tiles free, the most free first,
// 3674 and 8985 (dead) were undecided after 2,000,000 boards and 2081 (clears) took 8,449;
// branching on the kinds that have stood in loose play's way most often decides each in a few
// thousand.
TEST(Solver, DecidesOnceHardUniformTurtleDeals) {
    const LevelMap map = turtle();
    const struct {
        long seed;
        bool solvable;
        uint64_t limit;
    } deals[] = {{62, false, 2'000'000}, {486, false, 2'000'000}, {7719, false, 1000},
                  {3674, false, 20'000}, {8985, false, 20'000}, {2081, true, 4000},
                  {30, true, 2'000'000}, {169, true, 2'000'000}};
    for (const auto& d : deals) {
        Solver solver(uniformDeal(map, d.seed));
        const SolveResult r = solver.solve(d.limit);
        ASSERT_TRUE(r.decided) << "seed " << d.seed;
        EXPECT_EQ(r.solvable, d.solvable) << "seed " << d.seed;
        if (r.solvable) {
            EXPECT_TRUE(replays(uniformDeal(map, d.seed), r.moves)) << "seed " << d.seed;
        }
    }
}

// Clearable deals whose exact search runs long (400 to 1,500 boards) and learns many sets of
// pairings that no clearing has all of: one learned wrong would rule out every clearing and call the
// deal stuck. Each set must join the reasons of the pairings ruled out before it; left without them,
// a stuck tile's set calls 7862, 7290, 2588 and 6754 stuck, a failed branch's set 7862, and the set
// of kinds settled together (each left with one pairing) 7862, 7290, 2588, 66 and 8356.
TEST(Solver, LearnsNoSetOfPairingsAClearingNeeds) {
    const LevelMap map = turtle();
    for (const long seed : {7862L, 7290L, 2588L, 6754L, 66L, 8356L}) {
        Solver solver(uniformDeal(map, seed));
        const SolveResult r = solver.solve(3000);
        ASSERT_TRUE(r.decided) << "seed " << seed;
        EXPECT_TRUE(r.solvable) << "seed " << seed;
        EXPECT_TRUE(replays(uniformDeal(map, seed), r.moves)) << "seed " << seed;
    }
}

// Deals the plain searches miss: the walk over pairings clears them within a budget of 300 boards
// (seed 318 after some 3,400 of its plays), in orders the game accepts.
TEST(Solver, WalkOverPairingsClearsDealsThePlainSearchesMiss) {
    const LevelMap map = turtle();
    for (const long seed : {593L, 251L, 318L}) {
        Solver solver(uniformDeal(map, seed));
        const SolveResult r = solver.solve(300);
        ASSERT_TRUE(r.decided) << "seed " << seed;
        EXPECT_TRUE(r.solvable) << "seed " << seed;
        EXPECT_TRUE(replays(uniformDeal(map, seed), r.moves)) << "seed " << seed;
    }
}

// Out of nodes or out of time, the answer is "undecided", never a guess.
TEST(Solver, GivesUpUndecidedAtItsBudget) {
    const LevelMap map = turtle();
    Solver byNodes(uniformDeal(map, 486));
    const SolveResult n = byNodes.solve(20);
    EXPECT_FALSE(n.decided);
    EXPECT_FALSE(n.solvable);
    EXPECT_LE(n.nodes, 21u);
    Solver byTime(uniformDeal(map, 486));
    const SolveResult t = byTime.solve(2'000'000, 0.001);
    EXPECT_FALSE(t.decided);
    EXPECT_FALSE(t.solvable);
}

TEST(Solver, ClearsUniformTurtleDealsWithOrdersTheGameAccepts) {
    const LevelMap map = turtle();
    std::mt19937 rng(7);
    int cleared = 0;
    for (int deal = 0; deal < 6; ++deal) {
        std::vector<int> kinds;
        for (int k = 0; k < 36; ++k) kinds.insert(kinds.end(), 4, k);
        std::shuffle(kinds.begin(), kinds.end(), rng);
        std::vector<SolverTile> tiles;
        for (size_t i = 0; i < map.tiles.size(); ++i) tiles.push_back({map.tiles[i].x, map.tiles[i].y, map.tiles[i].z, kinds[i]});
        Solver solver(tiles);
        const SolveResult r = solver.solve(2'000);
        if (!r.solvable) continue;
        ++cleared;
        EXPECT_TRUE(replays(tiles, r.moves)) << "deal " << deal;
        // the replay can fail: the same moves backwards start with tiles that lie under others
        const std::vector<std::pair<int, int>> backwards(r.moves.rbegin(), r.moves.rend());
        EXPECT_FALSE(replays(tiles, backwards)) << "deal " << deal;
    }
    EXPECT_GE(cleared, 3);
}

TEST(Solver, OddKindAndStackedPairAreUnsolvable) {
    // a kind of three can never go
    Solver odd({{0, 0, 0, 1}, {4, 0, 0, 1}, {8, 0, 0, 1}, {12, 0, 0, 2}});
    EXPECT_FALSE(odd.solve().solvable);
    // two of a kind, one on the other
    Solver stacked({{0, 0, 0, 1}, {0, 0, 1, 1}});
    const SolveResult r = stacked.solve();
    EXPECT_FALSE(r.solvable);
    EXPECT_TRUE(r.decided);
    // crossed: A lies on B and B' lies on A'
    Solver crossed({{0, 0, 0, 2}, {0, 0, 1, 1}, {4, 0, 0, 1}, {4, 0, 1, 2}});
    EXPECT_FALSE(crossed.solve().solvable);
    Solver empty({});
    EXPECT_TRUE(empty.solve().solvable);
}
