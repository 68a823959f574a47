// The deal: what it keeps, how it places the pairs, that it ends on any board, and a golden hash of
// a seeded deal of the turtle so that any change in the deal's draws shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "BoardFixture.h"
#include "Solver.h"

namespace {

std::vector<uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(MAHJONG_SOURCE_DIR) + "/tests/data/maps/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Snapshot {
    std::vector<std::array<int, 5>> tiles;   // x, y, z, type, idx in list order
    bool operator==(const Snapshot& o) const { return tiles == o.tiles; }
};

Snapshot snapshot(const GamePlay* board) {
    Snapshot s;
    for (const Card* c : board->cards) s.tiles.push_back({c->x, c->y, c->z, c->type, c->idx});
    return s;
}

uint64_t fnv1a(const Snapshot& s) {
    uint64_t h = 1469598103934665603ull;
    for (const auto& t : s.tiles)
        for (int v : t)
            for (int b = 0; b < 4; ++b) {
                h ^= static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b));
                h *= 1099511628211ull;
            }
    return h;
}

class DealTest : public BoardTest {};

}  // namespace

TEST_F(DealTest, GoldenHashOfASeededTurtleDeal) {
    buildBytes(fixture("turtle.map"), "turtle.map", 20240601);
    const Snapshot s = snapshot(board);
    ASSERT_EQ(s.tiles.size(), 144u);
    EXPECT_EQ(fnv1a(s), 1213755018639671700ull) << "the deal's draws or its order changed";
    // the same seed deals the same board
    board->removeFromParentAndCleanup(true);
    buildBytes(fixture("turtle.map"), "turtle.map", 20240601);
    EXPECT_EQ(snapshot(board), s);
}

TEST_F(DealTest, DealKeepsPlacesKindsAndPicturesAndCanBeCleared) {
    for (long seed = 1; seed <= 6; ++seed) {
        if (board) board->removeFromParentAndCleanup(true);
        buildBytes(fixture("turtle.map"), "turtle.map", seed);
        std::map<int, int> kinds, pictures;
        std::vector<SolverTile> tiles;
        for (const Card* c : board->cards) {
            ++kinds[c->type];
            if (c->type >= 35) ++pictures[c->idx];
            EXPECT_EQ(c->type >= 35 ? (c->idx >= 39 ? 39 : 35) : c->idx, c->type);
            EXPECT_EQ(c->getState(), 2);
            tiles.push_back({c->x, c->y, c->z, c->type});
        }
        // 144 tiles: 37 kinds, the first 35 of the shuffled deck used twice over
        EXPECT_EQ(kinds.size(), 37u);
        int fours = 0;
        for (const auto& [kind, count] : kinds) fours += count == 4;
        EXPECT_EQ(fours, 35) << "seed " << seed;
        if (board->model().board().dealSplitPasses() == 0) {
            // every pair went to two tiles free at that moment: the board can be cleared
            Solver solver(tiles);
            EXPECT_TRUE(solver.solve().solvable) << "seed " << seed;
        }
        const Snapshot before = snapshot(board);
        std::map<int, int> kindsBefore = kinds;

        board->reShakeCard();
        settle(5);
        const Snapshot after = snapshot(board);
        std::map<int, int> kindsAfter, picturesAfter;
        for (size_t i = 0; i < after.tiles.size(); ++i) {
            EXPECT_EQ(after.tiles[i][0], before.tiles[i][0]);
            EXPECT_EQ(after.tiles[i][1], before.tiles[i][1]);
            EXPECT_EQ(after.tiles[i][2], before.tiles[i][2]);
            ++kindsAfter[after.tiles[i][3]];
            if (after.tiles[i][3] >= 35) ++picturesAfter[after.tiles[i][4]];
        }
        EXPECT_EQ(kindsAfter, kindsBefore);
        EXPECT_EQ(picturesAfter, pictures);
        for (const Card* c : board->cards) EXPECT_EQ(c->getPosition(), c->getV());
    }
}

TEST_F(DealTest, DealOfTheLastPair) {
    // two tiles left get the one pair there is
    build(5, 1, {{0, 0, 0}, {4, 0, 0}});
    EXPECT_EQ(board->cards[0]->type, board->cards[1]->type);
    EXPECT_FALSE(board->model().board().dealForced());
}

TEST_F(DealTest, EveryFixtureDealEnds) {
    for (const char* name : {"turtle.map", "pyramid.map", "row8.map", "two_adjacent.map"}) {
        for (long seed : {1L, 2L, 3L}) {
            if (board) board->removeFromParentAndCleanup(true);
            buildBytes(fixture(name), name, seed);
            for (Card* c : board->cards) EXPECT_NE(c->type, -1) << name;
        }
    }
}
