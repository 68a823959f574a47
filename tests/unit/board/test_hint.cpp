// The hint: a pair of a clearing line while there is one, the way back once there is none.
#include <gtest/gtest.h>

#include "HintAdvisor.h"
#include "ModelFixture.h"

namespace {

// Two stacks and four single tiles, all apart. Kinds: A = 1, B = 2, C = 3.
//   (0,0): A under B   (4,0): B under A   (8,0): A   (12,0): A   (16,0): C   (20,0): C
// Taking the two single A first leaves the stacks waiting on each other: a dead board that still
// has a free pair (the C), so the board does not shuffle by itself. The first free pair in play
// order is exactly that move.
board::Board trap() {
    // map order: the table layer left to right (0..5), then the two tops (6, 7)
    return model::boardWith(22, 1, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {12, 0, 0}, {16, 0, 0}, {20, 0, 0},
                                    {0, 0, 1}, {4, 0, 1}},
                            {1, 2, 1, 1, 3, 3, 2, 1});
}

}  // namespace

TEST(Hint, ShowsAPairOfAClearingLineWhereThePlainHintLeadsIntoADeadEnd) {
    board::Board b = trap();
    ASSERT_EQ(clearsFrom(b, kHintNodeBudget), 1);
    ASSERT_EQ(b.hint(), std::make_pair(2, 3)) << "the fixture's plain hint is the fatal move";
    // following the hint alone clears the board, every step still clearable
    for (int step = 0; step < 4; ++step) {
        const HintAdvice h = adviseHint(b);
        ASSERT_EQ(h.kind, HintAdvice::Kind::Pair) << "step " << step;
        ASSERT_EQ(b.check(h.pair.first, h.pair.second), board::MoveError::None);
        b.match(std::min(h.pair.first, h.pair.second), std::max(h.pair.first, h.pair.second));
        if (!b.empty()) {
            EXPECT_EQ(clearsFrom(b, kHintNodeBudget), 1) << "step " << step;
        }
    }
    EXPECT_TRUE(b.empty());
}

TEST(Hint, OnADeadBoardItShowsNoPairAndCountsTheUndosBack) {
    board::Board b = trap();
    b.match(2, 3);
    ASSERT_TRUE(b.hasFreePair());
    HintAdvice h = adviseHint(b);
    EXPECT_EQ(h.kind, HintAdvice::Kind::Dead);
    EXPECT_EQ(h.undos, 1);
    // dead from the start, with nothing to undo: shuffle is the only way out
    board::Board fresh = model::boardWith(22, 1, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {12, 0, 0}, {0, 0, 1}, {4, 0, 1}},
                                          {1, 2, 3, 3, 2, 1});
    h = adviseHint(fresh);
    EXPECT_EQ(h.kind, HintAdvice::Kind::Dead);
    EXPECT_EQ(h.undos, -1);
}
