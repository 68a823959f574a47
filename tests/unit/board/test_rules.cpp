// The rules of a play on small boards: touches, matching, what the board does after a match (the
// rescue of a single free tile, the automatic shuffle), the hint, the two colour modes and undo.
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardFixture.h"

using eng::Color3B;

namespace {

// Pink marks a selected or hinted tile, white a free tile on the top layer, grey a blocked one
// there in highlight mode, and blue a blocked tile that was just touched.
const Color3B kPink(233, 164, 216);
const Color3B kWhite(255, 255, 255);
const Color3B kGrey(100, 100, 100);
const Color3B kBlue(30, 144, 255);

// Tiles on one row, `gap` columns apart (2: side by side, 4: a free gap between).
std::vector<GridTile> row(int count, int gap) {
    // Places the tiles from x = 0 to the right: row(4, 4) gives columns 0, 4, 8 and 12. At a gap
    // of 2 the inner tiles are blocked from both sides; at 4 each tile is free.
    std::vector<GridTile> out;
    for (int i = 0; i < count; ++i) out.push_back({gap * i, 0, 0});
    return out;
}

class RulesTest : public BoardTest {
protected:
    // The width counts the columns a tile can start in, up to the last one used: four tiles at gap
    // 2 start at 0, 2, 4 and 6, so the width is 7.
    void buildRow(int count, int gap, std::initializer_list<int> pictures) {
        build(gap * (count - 1) + 1, 1, row(count, gap));
        setPictures(pictures);
    }
};

}  // namespace

TEST_F(RulesTest, SelectTouchAgainAndMatchUpToTheClear) {
    buildRow(4, 2, {1, 2, 2, 1});
    // The pointers are taken before the first touch because a match removes tiles from `cards` and
    // shifts the indices of the rest.
    Card* a = board->cards[0];
    Card* b = board->cards[1];
    Card* c = board->cards[2];
    Card* d = board->cards[3];
    touch(a);
    EXPECT_EQ(board->selectCount, 1);
    EXPECT_TRUE(a->bChoicedCard());
    EXPECT_EQ(a->face->getColor(), kPink);
    touch(a);   // touching the selection again keeps it
    EXPECT_EQ(board->selectCount, 1);
    EXPECT_TRUE(a->bChoicedCard());

    touch(d);
    EXPECT_EQ(board->selectCount, 0);
    // -1 stands for an empty selection slot; otherwise the slot holds an index into `cards`.
    EXPECT_EQ(board->selectIndex[0], -1);
    ASSERT_EQ(board->cards.size(), 2u);
    ASSERT_EQ(board->outCards.size(), 2u);
    EXPECT_EQ(board->outCards[0], a) << "left tile first";
    EXPECT_EQ(board->outCards[1], d);
    EXPECT_EQ(a->getState(), 3);
    EXPECT_TRUE(b->bChoice() && c->bChoice()) << "the match freed the middle pair at once";

    // The waits add up from the moment of the match: 0.4, 0.5 and 0.65 s. They fall on either side
    // of the 0.45 s when the tiles vanish and the 0.6 s when the delegate is told, so changing one
    // wait moves the later checks as well.
    settle(0.4);
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(delegate.calls.empty());
    settle(0.1);
    EXPECT_FALSE(a->isVisible()) << "gone at 0.45 s";
    EXPECT_TRUE(delegate.calls.empty());
    settle(0.15);
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"timeUp"}) << "bookkeeping at 0.6 s";

    touch(b);
    touch(c);
    settle(1);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"timeUp", "timeUp", "clear"}));
    EXPECT_TRUE(board->cards.empty());
}

TEST_F(RulesTest, AnotherKindMovesTheSelection) {
    buildRow(4, 2, {1, 2, 2, 3});
    Card* a = board->cards[0];
    Card* d = board->cards[3];
    touch(a);
    touch(d);
    EXPECT_FALSE(a->bChoicedCard());
    EXPECT_EQ(a->face->getColor(), kWhite);
    EXPECT_TRUE(d->bChoicedCard());
    EXPECT_EQ(board->selectCount, 1);
    // The new tile takes over the first slot, here with index 3, and the second slot stays empty.
    // A second touch of another kind thus starts a new selection and does not end with none.
    EXPECT_EQ(board->selectIndex[0], 3);
    EXPECT_EQ(board->selectIndex[1], -1);
    EXPECT_EQ(board->cards.size(), 4u);
}

TEST_F(RulesTest, BlockedTileShakesAndTheSelectionStays) {
    // The middle tiles are blocked, so b has a neighbour on each side to shake with it. Touching a
    // first shows that a refused touch leaves an existing selection alone.
    buildRow(4, 2, {1, 2, 2, 1});
    Card* a = board->cards[0];
    Card* b = board->cards[1];
    Card* c = board->cards[2];
    touch(a);
    touch(b);
    EXPECT_EQ(b->face->getColor(), kBlue);
    EXPECT_GT(b->face->getNumberOfRunningActions(), 0u);
    EXPECT_GT(c->face->getNumberOfRunningActions(), 0u) << "its right neighbour shakes";
    EXPECT_GT(a->face->getNumberOfRunningActions(), 0u) << "and so does its left one";
    EXPECT_FALSE(b->bChoicedCard());
    EXPECT_TRUE(a->bChoicedCard());
    EXPECT_EQ(board->selectCount, 1);
    settle(0.7);
    EXPECT_EQ(b->face->getColor(), kGrey) << "back to the colour it had";
    EXPECT_EQ(b->face->getRotation(), 0);
}

TEST_F(RulesTest, ABlockedTileTappedTwiceReturnsToTheBoardsColour) {
    // the second tap comes while the first shake still fades; the tile must not keep the blue
    buildRow(4, 2, {1, 2, 3, 1});
    Card* b = board->cards[1];
    const struct {
        bool highlight;
        Color3B blocked;
    } modes[] = {{true, kGrey}, {false, kWhite}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.highlight ? "highlight" : "depth");
        // setChoice toggles the mode and does not set it, so it is called only when the board is
        // not already in the wanted one.
        if (board->getChoice() != m.highlight) board->setChoice();
        // The second tap lands once early in the shake and once near its end. After it 0.7 s is
        // enough for the tile to settle, and the expected colour is the mode's own: grey when
        // blocked tiles are darkened, white when only the layer counts.
        for (double gap : {0.2, 0.55}) {
            touch(b);
            settle(gap);
            touch(b);
            EXPECT_EQ(b->face->getColor(), kBlue);
            settle(0.7);
            EXPECT_EQ(b->face->getColor(), m.blocked) << "second tap " << gap << " s after the first";
            EXPECT_EQ(b->face->getRotation(), 0);
        }
    }
}

// Pictures 35 to 38 match one another, and so do 39 to 42; below 35 the numbers must be equal. The
// pairs 34 and 35, 35 and 39, and 38 and 41 check that the groups do not run into each other.
TEST_F(RulesTest, FlowersMatchFlowersAndSeasonsSeasons) {
    const struct {
        int a, b;
        bool match;
    } cases[] = {{35, 37, true}, {36, 38, true}, {39, 42, true}, {40, 40, true}, {35, 39, false},
                 {38, 41, false}, {5, 5, true}, {5, 6, false}, {34, 35, false}};
    for (const auto& c : cases) {
        // Each case builds a new board, so the one from the case before has to leave the scene
        // first.
        if (board) board->removeFromParentAndCleanup(true);
        build(5, 1, {{0, 0, 0}, {4, 0, 0}});
        setPictures({c.a, c.b});
        touch(board->cards[0]);
        touch(board->cards[1]);
        EXPECT_EQ(board->outCards.size(), c.match ? 2u : 0u) << c.a << " and " << c.b;
    }
}

TEST_F(RulesTest, WhereBoxesOverlapTheLaterTileInTheListTakesTheTouch) {
    const struct {
        const char* what;
        int w, h;
        std::vector<GridTile> tiles;
        GridTile winner;
    } cases[] = {
        {"higher layer", 2, 2, {{0, 0, 0}, {1, 1, 1}}, {1, 1, 1}},
        {"column further right", 2, 1, {{0, 0, 0}, {1, 0, 0}}, {1, 0, 0}},
        {"lower row", 1, 2, {{0, 1, 0}, {0, 0, 0}}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        if (board) board->removeFromParentAndCleanup(true);
        build(c.w, c.h, c.tiles);
        // Different kinds, so that the two tiles could not match and the single touch can end only
        // in a selection.
        setPictures({1, 2});
        Card* p = board->cards[0];
        Card* q = board->cards[1];
        // Halfway between the two centres lies inside both boxes, so either tile could take the
        // touch.
        board->touchDown((centre(p) + centre(q)) / 2);
        // The expected tile is looked up by its place on the map and not by its index, since the
        // order of the list is the very thing that decides.
        Card* won = at(c.winner.x, c.winner.y, c.winner.z);
        ASSERT_NE(won, nullptr);
        EXPECT_TRUE(won->bChoicedCard()) << c.what;
        EXPECT_EQ(board->selectIndex[0], indexOf(won)) << c.what;
    }
}

TEST_F(RulesTest, TouchOnNoTileOrOnATakenTileSelectsNothing) {
    buildRow(4, 4, {1, 1, 2, 2});
    board->touchDown(eng::Vec2(5, 5));
    EXPECT_EQ(board->selectCount, 0);
    touch(board->cards[0]);
    touch(board->cards[1]);
    ASSERT_EQ(board->outCards.size(), 2u);
    // the taken tile is out of `cards`; a touch where it was reaches nothing
    board->touchDown(centre(board->outCards[0]));
    EXPECT_EQ(board->selectCount, 0);
}

TEST_F(RulesTest, WithEqualXTheFirstSelectedIsTheLeftTile) {
    // Both tiles stand in column 0, so x cannot tell left from right. Running both orders of touch
    // shows that the first one selected wins the tie, not the upper or the lower one.
    for (bool topFirst : {true, false}) {
        if (board) board->removeFromParentAndCleanup(true);
        build(1, 5, {{0, 0, 0}, {0, 4, 0}});
        setPictures({8, 8});
        Card* first = topFirst ? at(0, 4) : at(0, 0);
        Card* second = topFirst ? at(0, 0) : at(0, 4);
        const float startX = first->getPositionX();
        touch(first);
        touch(second);
        ASSERT_EQ(board->outCards.size(), 2u);
        EXPECT_EQ(board->outCards[0], first);
        // Still during the flight, before the tiles vanish at 0.45 s, so the sideways swing can be
        // measured against the start.
        settle(0.2);
        EXPECT_LT(first->getPositionX(), startX) << "the left tile swings left";
        EXPECT_GT(second->getPositionX(), startX);
    }
}

TEST_F(RulesTest, TouchesCountOnlyWhileThePlayRuns) {
    // setPictures is not called here, and the board is still dealing. Waits of 0.98 and then 0.05
    // s come to 1.03 s, so step 1 is seen just before the one-second mark and step 2 just after.
    build(5, 1, {{0, 0, 0}, {4, 0, 0}});
    EXPECT_EQ(board->getStep(), 1) << "dealing";
    touch(board->cards[0]);
    EXPECT_EQ(board->selectCount, 0);
    settle(0.98);
    EXPECT_EQ(board->getStep(), 1);
    settle(0.05);
    EXPECT_EQ(board->getStep(), 2) << "a map of one layer: the play starts 0.3 + 0.7 s after the deal";
    touch(board->cards[0]);
    EXPECT_EQ(board->selectCount, 1);
}

TEST_F(RulesTest, SingleFreeTileIsMovedBesideTheTable) {
    // a pair on top of each other and a free pair: after the free pair, only the top tile is free
    build(15, 1, {{0, 0, 0}, {0, 0, 1}, {10, 0, 0}, {14, 0, 0}});
    // Pictures follow the order of `cards`, where the lower layer comes first, not the order given
    // to build. The tile underneath gets 5, the two free ones 7 and 7, and the top one 5, so the
    // stack is a pair that blocks itself.
    setPictures({5, 7, 7, 5});
    Card* under = at(0, 0, 0);
    Card* top = at(0, 0, 1);
    touch(at(10, 0));
    touch(at(14, 0));
    // Just past the 0.6 s bookkeeping, which is when the board notices the single free tile. Its
    // coordinates and links change at once, while the move on screen still needs the wait further
    // down.
    settle(0.65);
    EXPECT_EQ(top->z, 0);
    EXPECT_EQ(top->x, 3);
    EXPECT_EQ(top->y, 3);
    EXPECT_TRUE(under->bChoice()) << "the moved tile let go of the one it covered";
    EXPECT_TRUE(top->bChoice());
    EXPECT_EQ(top->getState(), 2);
    EXPECT_EQ(board->getStep(), 2) << "a move exists now: no shuffle";
    settle(0.3);
    // A column is 43 units wide and a row 58 high, so place (3, 3) on the table lies 129 to the
    // right of the origin and 174 above it.
    EXPECT_EQ(top->getPosition(), board->origin + eng::Vec2(43 * 3, 58 * 3));
    touch(top);
    touch(under);
    settle(1);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"timeUp", "timeUp", "clear"}));
    // the board is cleared: undo brings nothing back
    board->undoCard();
    settle(0.6);
    EXPECT_TRUE(board->cards.empty());
    EXPECT_FALSE(top->isVisible());
}

TEST_F(RulesTest, NoFreePairAfterAMatchShufflesTheBoard) {
    build(15, 1, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {10, 0, 0}, {14, 0, 0}});
    // With the two 9s gone, the row reads 1, 2, 1, 2 and its free ends are 1 and 2. Two tiles are
    // free but do not match, so the board shuffles where a single free tile would have been moved.
    setPictures({1, 2, 1, 2, 9, 9});
    touch(at(10, 0));
    touch(at(14, 0));
    settle(0.65);
    EXPECT_EQ(board->getStep(), 1) << "the shuffle started";
    touch(at(0, 0));
    EXPECT_EQ(board->selectCount, 0) << "touches wait for the shuffle";
    settle(2);
    EXPECT_EQ(board->getStep(), 2);
    // one row deals from both ends inward
    EXPECT_EQ(at(0, 0)->type, at(6, 0)->type);
    EXPECT_EQ(at(2, 0)->type, at(4, 0)->type);
    // Sorted, so that the check is on which kinds there are and not where they lie: a shuffle
    // moves the pictures around and must neither add nor lose one.
    std::vector<int> kinds;
    for (Card* c : board->cards) kinds.push_back(c->type);
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int>{1, 1, 2, 2}));
    EXPECT_TRUE(board->checkCard());
}

TEST_F(RulesTest, HintBlinksOnePairOfAKindOrNothingOnADeadBoard) {
    // 35 and 36 are different pictures of one kind and may blink together. In the last case the
    // two 1s are free and match, yet 2 and 3 have no partner, so the hint stays dark.
    const struct {
        std::vector<int> pictures;
        bool blinks;
    } cases[] = {
        {{1, 2, 2, 1}, true},
        {{35, 3, 36, 3}, true},
        {{1, 1, 1, 1}, true},
        {{1, 2, 3, 4}, false},   // no pair can ever be taken: the hint shows none
        {{1, 2, 1, 3}, false},   // a pair is free but the board can never be cleared
    };
    for (const auto& c : cases) {
        if (board) board->removeFromParentAndCleanup(true);
        build(13, 1, row(4, 4));
        setPictures(c.pictures);
        board->hintCard();
        // The colours are read in the middle of the blink. The later wait of 1 s brings the total
        // to 1.3 s, when the tiles must be white again.
        settle(0.3);
        std::vector<int> pink;
        for (int i = 0; i < 4; ++i)
            if (board->cards[i]->face->getColor() == kPink) pink.push_back(i);
        if (c.blinks) {
            ASSERT_EQ(pink.size(), 2u) << c.pictures[0] << c.pictures[1] << c.pictures[2] << c.pictures[3];
            // Compares kinds and not picture numbers, as flowers such as 35 and 36 would fail an
            // equality test.
            EXPECT_EQ(board::kindOfPicture(c.pictures[pink[0]]), board::kindOfPicture(c.pictures[pink[1]]));
        } else {
            EXPECT_TRUE(pink.empty());
        }
        settle(1);
        for (Card* t : board->cards) EXPECT_EQ(t->face->getColor(), kWhite);
    }
}

TEST_F(RulesTest, HintClearsAPendingSelectionAndEndsWhiteInDepthMode) {
    build(5, 1, {{0, 0, 0}, {4, 0, 0}, {0, 0, 1}, {4, 0, 1}});
    // The table tiles come first and get 1 and 2, the two on top get 3 and 3. The hint therefore
    // has a pair on the top layer, and the selected tile is part of it.
    setPictures({1, 2, 3, 3});
    board->setChoice();   // depth mode
    ASSERT_FALSE(board->getChoice());
    Card* top = at(0, 0, 1);
    touch(top);
    ASSERT_EQ(board->selectCount, 1);
    board->hintCard();
    EXPECT_EQ(board->selectCount, 0);
    EXPECT_FALSE(top->bChoicedCard());
    settle(1.3);
    EXPECT_EQ(top->face->getColor(), kWhite);
    // The table tile lies one layer down and must keep its depth shade; a hint that ended by
    // painting the whole board white would fail here.
    EXPECT_EQ(at(0, 0, 0)->face->getColor(), Color3B(195, 195, 195));
}

TEST_F(RulesTest, HighlightAndDepthModes) {
    // two stacks and a free pair on the table
    build(13, 1, {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {12, 0, 0}, {0, 0, 1}, {4, 0, 1}});
    setPictures({1, 2, 3, 3, 4, 4});
    auto colours = [&] {
        std::vector<Color3B> out;
        for (Card* c : board->cards) out.push_back(c->face->getColor());
        return out;
    };
    // highlight: free tiles light, blocked ones dark; the table, one layer down, a little darker
    // than the top in both, so the layer shows too
    const Color3B grey1(91, 91, 91), white1(233, 233, 233);
    const std::vector<Color3B> highlight = {grey1, grey1, white1, white1, kWhite, kWhite};
    EXPECT_EQ(colours(), highlight);
    board->setChoice();
    const Color3B d1(195, 195, 195);
    EXPECT_EQ(colours(), (std::vector<Color3B>{d1, d1, d1, d1, kWhite, kWhite}));
    board->setChoice();
    EXPECT_EQ(colours(), highlight) << "toggling twice gives the colours back";
    board->setChoice();
    touch(at(0, 0, 1));
    touch(at(4, 0, 1));
    // Depth is counted from the highest layer still in use. Once the top pair is gone the table is
    // that layer, and its tiles turn from 195 to full white without being touched.
    EXPECT_EQ(board->maxZ, 0);
    EXPECT_EQ(colours(), (std::vector<Color3B>{kWhite, kWhite, kWhite, kWhite})) << "the table is the top now";
}

TEST_F(RulesTest, MatchDuringAHintStopsTheBlink) {
    buildRow(4, 4, {1, 1, 2, 2});
    board->hintCard();
    settle(0.1);
    touch(board->cards[2]);
    touch(board->cards[3]);
    // No time is allowed to pass after the second touch, so the match itself has to stop the blink
    // and restore the colour. Waiting first would let the blink run out and hide a mistake.
    for (Card* c : board->cards) {
        EXPECT_EQ(c->face->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(c->face->getColor(), kWhite);
    }
}

TEST_F(RulesTest, UndoBringsPairsBackInReverseOrder) {
    buildRow(8, 4, {1, 1, 2, 2, 3, 3, 4, 4});
    // A copy of the dealing order, because `cards` shrinks with each match and undo puts tiles
    // back at its end and not at their old index.
    std::vector<Card*> dealt(board->cards.begin(), board->cards.end());
    for (int p = 0; p < 3; ++p) {
        touch(dealt[2 * p]);
        touch(dealt[2 * p + 1]);
    }
    settle(1);
    ASSERT_EQ(board->cards.size(), 2u);
    for (int p = 2; p >= 0; --p) {
        board->undoCard();
        // The loop runs from the last pair to the first: after undoing pair 2, four tiles are
        // still out, then two, then none.
        ASSERT_EQ(board->outCards.size(), static_cast<size_t>(2 * p));
        const size_t n = board->cards.size();
        EXPECT_EQ(board->cards[n - 2], dealt[2 * p + 1]) << "the right tile comes back first";
        EXPECT_EQ(board->cards[n - 1], dealt[2 * p]);
        EXPECT_EQ(dealt[2 * p]->type, p + 1);
    }
    // Undo puts the tiles back in the list at once, but they need time to fly home, so position,
    // visibility and draw order are checked after this wait.
    settle(0.55);
    for (Card* c : dealt) {
        EXPECT_TRUE(c->isVisible());
        EXPECT_EQ(c->getPosition(), c->getV());
        EXPECT_EQ(c->getLocalZOrder(), Card::drawOrder(c->x, c->y, c->z, board->rows));
        EXPECT_EQ(c->getState(), 2);
    }
    board->undoCard();   // nothing left to take back
    EXPECT_EQ(board->cards.size(), 8u);
}

TEST_F(RulesTest, OnceTheBoardIsClearedUndoShuffleAndHintDoNothing) {
    buildRow(4, 4, {1, 1, 2, 2});
    touch(board->cards[0]);
    touch(board->cards[1]);
    // The same indices name other tiles now: the first pair has left `cards`, so the remaining two
    // have moved up to 0 and 1.
    touch(board->cards[0]);
    touch(board->cards[1]);
    ASSERT_TRUE(board->isCleared());
    // Early enough that the last pair is still visible and the delegate has not heard of the
    // clear. The board must refuse all three actions from the last match on, not from the end of
    // the animation.
    settle(0.1);   // the last pair still flies out
    board->undoCard();
    board->hintCard();
    board->reShakeCard();
    EXPECT_TRUE(board->cards.empty());
    EXPECT_EQ(board->outCards.size(), 4u);
    // A shuffle would have set step 1, so a step of 2 shows that none began.
    EXPECT_EQ(board->getStep(), 2);
    settle(1);
    board->undoCard();
    EXPECT_TRUE(board->cards.empty());
    EXPECT_NE(std::find(delegate.calls.begin(), delegate.calls.end(), "clear"), delegate.calls.end());
}

TEST_F(RulesTest, UndoRelinksTheTilesThePairCovered) {
    build(9, 1, {{0, 0, 0}, {8, 0, 0}, {0, 0, 1}, {8, 0, 1}});
    setPictures({1, 1, 2, 2});
    Card* under = at(0, 0, 0);
    touch(at(0, 0, 1));
    touch(at(8, 0, 1));
    EXPECT_TRUE(under->bChoice());
    // Undo comes without any wait, so the links between the tiles are tested apart from the
    // animation. The tile below is blocked again and the count of free tiles is back to the two on
    // top.
    board->undoCard();
    EXPECT_FALSE(under->bChoice());
    EXPECT_EQ(board->getSelectCardCnt(), 2);
}

TEST_F(RulesTest, UndoWithNothingMatchedKeepsTheSelection) {
    buildRow(4, 4, {1, 1, 2, 2});
    touch(board->cards[0]);
    board->undoCard();
    EXPECT_EQ(board->selectCount, 1);
    EXPECT_TRUE(board->cards[0]->bChoicedCard());
}

TEST_F(RulesTest, UndoAfterAShuffleBringsThePairBackWithItsKind) {
    buildRow(6, 4, {7, 7, 1, 1, 2, 2});
    Card* a = board->cards[0];
    touch(a);
    touch(board->cards[1]);
    settle(1);
    // Only the four tiles still on the board are dealt anew. The 7s are out at this moment, and
    // undo must return them as 7s, not with a kind from the new deal; two 7s in the end shows that
    // none was duplicated.
    board->reShakeCard();
    settle(3);
    ASSERT_EQ(board->getStep(), 2);
    board->undoCard();
    EXPECT_EQ(a->type, 7);
    int sevens = 0;
    for (Card* c : board->cards) sevens += c->type == 7;
    EXPECT_EQ(sevens, 2);
}

TEST_F(RulesTest, ShuffleClearsAPendingSelection) {
    buildRow(4, 4, {1, 1, 2, 2});
    touch(board->cards[0]);
    board->reShakeCard();
    // Checked right after the call, since a selection slot holds an index into `cards` and must
    // not outlive the start of a shuffle.
    EXPECT_EQ(board->selectCount, 0);
    EXPECT_FALSE(board->cards[0]->bChoicedCard());
    EXPECT_EQ(board->getStep(), 1);
}

TEST_F(RulesTest, ChangeTileGivesNewFacesAndTheSameSetChangesNothing) {
    buildRow(4, 4, {1, 1, 2, 2});
    touch(board->cards[0]);
    touch(board->cards[1]);
    eng::Sprite* face = board->cards[0]->face;
    face->retain();   // so that a new face cannot take the old one's address
    board->changeTile(board->tileSet);
    EXPECT_EQ(board->cards[0]->face, face);
    board->changeTile(2);
    EXPECT_EQ(board->tileSet, 2);
    EXPECT_NE(board->cards[0]->face, face);
    // Balances the retain above, and only after the addresses were compared; released earlier, the
    // old face could be freed and its address reused.
    face->release();
    // The set changes how a tile looks, not what it is: the tile left at index 0 after the match
    // is a 2 and stays one. Tiles already taken get a face too, as undo may bring them back.
    EXPECT_EQ(board->cards[0]->type, 2);
    EXPECT_NE(board->outCards[0]->face, nullptr);
    EXPECT_FALSE(board->outCards[0]->isVisible()) << "a matched tile stays hidden";
}
