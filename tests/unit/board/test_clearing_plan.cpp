// The script runner's clearing plan, on the board model: followed move by move it clears a dealt
// board, and it finds its place again when the board leaves the plan.
#include <gtest/gtest.h>

#include "ClearingPlan.h"
#include "ModelFixture.h"

namespace {

// Takes the plan's pairs until the board is empty or the plan has none; the pairs taken.
int follow(ClearingPlan& plan, board::Board& b, int limit = 1000) {
    int taken = 0;
    int x = -1, y = -1;
    while (!b.empty() && taken < limit && plan.next(b, x, y)) {
        EXPECT_EQ(b.check(x, y), board::MoveError::None);
        EXPECT_FALSE(b.match(x, y).shuffled) << "the plan led to a shuffle";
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
    int x = -1, y = -1;
    EXPECT_FALSE(plan.next(b, x, y));
}

TEST(ClearingPlan, ANewDealOfTheSameMapIsPlannedAfresh) {
    // the same map numbers its tiles the same way: the old plan's pairs must not be handed over
    const board::LevelMap turtle = model::mapOf(model::fixtureBytes("turtle.map"));
    ClearingPlan plan;
    board::Board first = board::Board::dealt(turtle, 7);
    int x = -1, y = -1;
    ASSERT_TRUE(plan.next(first, x, y));
    board::Board second = board::Board::dealt(turtle, 8);
    EXPECT_EQ(follow(plan, second), 72);
    EXPECT_TRUE(second.empty());
}
