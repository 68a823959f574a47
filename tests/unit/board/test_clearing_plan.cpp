// The script runner's clearing plan, on the board model: followed move by move it clears a dealt
// board, and it finds its place again when the board leaves the plan.
#include <gtest/gtest.h>

#include <numeric>

#include "ClearingPlan.h"
#include "ModelFixture.h"

namespace {

std::vector<ClearingPlan::TileId> identity(const board::Board& b) {
    std::vector<ClearingPlan::TileId> ids(b.size());
    std::iota(ids.begin(), ids.end(), 0);
    return ids;
}

// Takes the plan's pairs until the board is empty or the plan has none; the pairs taken.
int follow(ClearingPlan& plan, board::Board& b, int limit = 1000) {
    const auto ids = identity(b);
    int taken = 0;
    ClearingPlan::TileId x = 0, y = 0;
    while (!b.empty() && taken < limit && plan.next(b, ids, x, y)) {
        EXPECT_EQ(b.check(static_cast<int>(x), static_cast<int>(y)), board::MoveError::None);
        EXPECT_FALSE(b.match(static_cast<int>(x), static_cast<int>(y)).shuffled) << "the plan led to a shuffle";
        ++taken;
    }
    return taken;
}

}   // namespace

TEST(ClearingPlan, FollowedMoveByMoveItClearsDealtBoards) {
    const board::LevelMap turtle = model::mapOf(model::fixtureBytes("turtle.map"));
    for (long deal : {2L, 4L, 5L, 7L, 8L}) {
        board::Board b = board::Board::dealt(turtle, deal);
        ClearingPlan plan;
        EXPECT_EQ(follow(plan, b), 72) << "deal " << deal;
        EXPECT_TRUE(b.empty()) << "deal " << deal;
    }
}

TEST(ClearingPlan, AfterAnUndoItPlansAgainFromTheBoardAsItStands) {
    board::Board b = board::Board::dealt(model::mapOf(model::fixtureBytes("turtle.map")), 7);
    ClearingPlan plan;
    ASSERT_EQ(follow(plan, b, 5), 5);
    ASSERT_TRUE(b.undo());
    ASSERT_TRUE(b.undo());
    EXPECT_EQ(follow(plan, b), 69);
    EXPECT_TRUE(b.empty());
}

TEST(ClearingPlan, ABoardNoOrderClearsHasNoPlan) {
    // two stacks of two, each holding the other's partner: the tops differ, so nothing is free to pair
    board::Board b = model::boardWith(5, 1, {{0, 0, 0}, {0, 0, 1}, {4, 0, 0}, {4, 0, 1}}, {1, 2, 2, 1});
    ClearingPlan plan;
    ClearingPlan::TileId x = 0, y = 0;
    EXPECT_FALSE(plan.next(b, identity(b), x, y));
}
