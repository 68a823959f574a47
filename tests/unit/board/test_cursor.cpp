// Where the keyboard's cursor goes: the arrows over the tops of the stacks, Tab through the free
// tiles in reading order, and the tile it settles on when its own leaves.
#include <gtest/gtest.h>

#include "Cursor.h"
#include "ModelFixture.h"

namespace {

namespace cursor = board::cursor;

// Two rows: below, three tiles side by side with a fourth on the middle one; above, two tiles.
struct CursorBoard : ::testing::Test {
    board::Board b{model::mapOf(model::bytesOf(8, 4, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {2, 0, 1}, {2, 2, 0}, {6, 2, 0}}))};
    int at(int x, int y, int z) const {
        for (size_t i = 0; i < b.size(); ++i)
            if (b.tile(static_cast<int>(i)).pos == board::Pos{x, y, z}) return static_cast<int>(i);
        ADD_FAILURE() << "no tile at " << x << "," << y << "," << z;
        return -1;
    }
};

TEST_F(CursorBoard, ArrowsGoToTheNearestTopTileInTheirDirection) {
    const int left = at(0, 0, 0), under = at(2, 0, 0), right = at(4, 0, 0), onTop = at(2, 0, 1);
    const int upLeft = at(2, 2, 0), upRight = at(6, 2, 0);
    const struct {
        int from, dx, dy, to;
    } cases[] = {
        {left, 1, 0, onTop},      // the tile on the stack, never the one under it
        {onTop, 1, 0, right},
        {right, 1, 0, upRight},   // the row ends: the nearest tile further right, a row up
        {upRight, 1, 0, upRight}, // nothing further: it stays
        {left, -1, 0, left},
        {onTop, 0, 1, upLeft},
        {upLeft, 0, -1, onTop},
        {upLeft, 1, 0, upRight},
        {upRight, 0, -1, right},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cursor::step(b, c.from, c.dx, c.dy), c.to) << "from " << c.from << " by " << c.dx << "," << c.dy;
    EXPECT_FALSE(cursor::onTop(b, under));
}

TEST_F(CursorBoard, TabWalksTheFreeTilesInReadingOrderAndWraps) {
    const std::vector<int> order{at(2, 2, 0), at(6, 2, 0), at(0, 0, 0), at(2, 0, 1), at(4, 0, 0)};
    EXPECT_EQ(cursor::freeTiles(b), order);
    EXPECT_EQ(cursor::firstFree(b), order.front());
    EXPECT_EQ(cursor::lastFree(b), order.back());
    int t = order.front();
    for (size_t i = 1; i <= order.size(); ++i) {
        t = cursor::nextFree(b, t, true);
        EXPECT_EQ(t, order[i % order.size()]);
    }
    EXPECT_EQ(cursor::nextFree(b, order.front(), false), order.back());
    // from a tile that is not free, Tab starts at the first free one and Shift+Tab at the last
    EXPECT_EQ(cursor::nextFree(b, at(2, 0, 0), true), order.front());
    EXPECT_EQ(cursor::nextFree(b, at(2, 0, 0), false), order.back());
}

TEST_F(CursorBoard, ItSettlesNearbyWhenItsTileLeavesAndNowhereOnAnEmptyBoard) {
    const int onTop = at(2, 0, 1), right = at(4, 0, 0);
    b.setPicture(onTop, 0);
    b.setPicture(right, 0);
    b.setPicture(at(0, 0, 0), 1);
    b.setPicture(at(2, 2, 0), 1);
    b.setPicture(at(2, 0, 0), 2);
    b.setPicture(at(6, 2, 0), 2);
    EXPECT_EQ(cursor::settle(b, onTop), onTop);
    EXPECT_EQ(cursor::settle(b, -1), cursor::firstFree(b));
    ASSERT_EQ(b.check(onTop, right), board::MoveError::None);
    b.match(onTop, right);
    // the tile it lay on is uncovered now and the nearest
    EXPECT_EQ(cursor::settle(b, onTop), at(2, 0, 0));
    ASSERT_TRUE(b.undo());
    EXPECT_EQ(cursor::settle(b, at(2, 0, 0)), onTop) << "covered again, it goes up to the returned tile";
    b.match(onTop, right);
    b.match(at(0, 0, 0), at(2, 2, 0));
    b.match(at(2, 0, 0), at(6, 2, 0));
    ASSERT_TRUE(b.empty());
    EXPECT_EQ(cursor::settle(b, onTop), -1);
    EXPECT_EQ(cursor::nextFree(b, -1, true), -1);
}

}  // namespace
