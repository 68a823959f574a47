// The exact solver against plain exhaustive search on small random boards, and its clearing orders
// replayed on the game's board model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>

#include "Board.h"
#include "GamePlay.h"
#include "Solver.h"

namespace {

bool isFree(const std::vector<SolverTile>& tiles, const std::vector<char>& present, int t) {
    bool top = false, left = false, right = false;
    for (size_t p = 0; p < tiles.size(); ++p) {
        if (!present[p] || static_cast<int>(p) == t) continue;
        const int dx = tiles[p].x - tiles[t].x, dy = tiles[p].y - tiles[t].y, dz = tiles[p].z - tiles[t].z;
        if (dy < -1 || dy > 1) continue;
        top |= dz == 1 && dx >= -1 && dx <= 1;
        left |= dz == 0 && dx == -2;
        right |= dz == 0 && dx == 2;
    }
    return !top && (!left || !right);
}

// Every order of free pairs, with nothing clever but a table of boards already seen.
bool bruteForce(const std::vector<SolverTile>& tiles, std::vector<char>& present, std::set<std::vector<char>>& dead) {
    bool any = false;
    for (char p : present) any |= p != 0;
    if (!any) return true;
    if (dead.count(present)) return false;
    const int n = static_cast<int>(tiles.size());
    for (int a = 0; a < n; ++a) {
        if (!present[a] || !isFree(tiles, present, a)) continue;
        for (int b = a + 1; b < n; ++b) {
            if (!present[b] || tiles[b].type != tiles[a].type || !isFree(tiles, present, b)) continue;
            present[a] = present[b] = 0;
            const bool ok = bruteForce(tiles, present, dead);
            present[a] = present[b] = 1;
            if (ok) return true;
        }
    }
    dead.insert(present);
    return false;
}

// Replays moves on the game's own board model: every move must be one the board accepts, none may
// leave the board without a free pair (it would shuffle) or with one free tile (it would move it),
// and the board must end empty.
bool replays(const std::vector<SolverTile>& tiles, const std::vector<std::pair<int, int>>& moves) {
    board::LevelMap map;
    map.width = map.height = board::LevelMap::kMaxSide;
    for (const SolverTile& t : tiles) {
        map.tiles.push_back(board::Pos{t.x, t.y, t.z});
        map.layers = std::max(map.layers, t.z + 1);
    }
    board::Board b(map);
    for (size_t i = 0; i < tiles.size(); ++i) b.setPicture(static_cast<int>(i), tiles[i].type);
    for (const auto& [l, r] : moves) {
        if (b.check(l, r) != board::MoveError::None) return false;
        const board::Outcome o = b.match(l, r);
        if (o.shuffled || o.rescued >= 0) return false;
    }
    return b.empty();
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
            std::vector<char> present(tiles.size(), 1);
            std::set<std::vector<char>> dead;
            const bool expected = bruteForce(tiles, present, dead);
            Solver solver(tiles);
            const SolveResult r = solver.solve();
            ASSERT_TRUE(r.decided);
            ASSERT_EQ(r.solvable, expected) << size.count << " tiles, " << size.perKind << " a kind, board " << i;
            if (r.solvable) {
                EXPECT_TRUE(replays(tiles, r.moves));
            }
            (expected ? solvable : unsolvable)++;
        }
    }
    // the boards must exercise both answers
    EXPECT_GT(solvable, 100);
    EXPECT_GT(unsolvable, 100);
}

namespace {
LevelMap turtle() {
    std::ifstream in(std::string(MAHJONG_SOURCE_DIR) + "/tests/data/maps/turtle.map", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LevelMap map;
    std::string reason;
    EXPECT_TRUE(LevelMap::read(bytes.data(), bytes.size(), map, reason)) << reason;
    return map;
}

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

// Deals that once took the search millions of boards: 62 and 486 are dead, 30 and 169 clear.
TEST(Solver, DecidesOnceHardUniformTurtleDeals) {
    const LevelMap map = turtle();
    const struct {
        long seed;
        bool solvable;
    } deals[] = {{62, false}, {486, false}, {30, true}, {169, true}};
    for (const auto& d : deals) {
        Solver solver(uniformDeal(map, d.seed));
        const SolveResult r = solver.solve(2'000'000);
        ASSERT_TRUE(r.decided) << "seed " << d.seed;
        EXPECT_EQ(r.solvable, d.solvable) << "seed " << d.seed;
        if (r.solvable) {
            EXPECT_TRUE(replays(uniformDeal(map, d.seed), r.moves)) << "seed " << d.seed;
        }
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
