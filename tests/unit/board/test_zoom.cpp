// Fitting the board to the screen: the scale from the tiles' extent, the clamp at full size and
// the centring, and when the fit is (not) made again.
#include <gtest/gtest.h>

#include <cmath>

#include "BoardFixture.h"

namespace {

class ZoomTest : public BoardTest {
protected:
    void expectFit(float scale, eng::Vec2 position, const char* what) {
        EXPECT_NEAR(board->boardNode->getScale(), scale, 1e-3) << what;
        EXPECT_NEAR(board->boardNode->getPositionX(), position.x, 0.05) << what;
        EXPECT_NEAR(board->boardNode->getPositionY(), position.y, 0.05) << what;
    }
};

std::vector<GridTile> line(int count, int dx, int dy) {
    std::vector<GridTile> out;
    for (int i = 0; i < count; ++i) out.push_back({dx * i, dy * i, 0});
    return out;
}

}  // namespace

TEST_F(ZoomTest, FitScalesByTheTighterSideAndNeverAboveOne) {
    const struct {
        const char* what;
        eng::Size screen;
        int w, h;
        std::vector<GridTile> tiles;
        float scale;
        eng::Vec2 position;
    } cases[] = {
        // two tiles side by side fit: full size, centred on (520, 360)
        {"fits", {1024, 768}, 3, 1, line(2, 2, 0), 1, {520, 360}},
        // 18 tiles in a row: home x from -731 to 731; (1024 - 80) / (1462 + 95)
        {"too wide", {1024, 768}, 35, 1, line(18, 2, 0), 944.f / 1557, {520, 360}},
        // 18 tiles in a column: home y from -986 to 986. Fitted to (768 - 80) it would reach under
        // the control row, so it takes the room between the row (668) and the bottom margin (40),
        // 628 high, centred on 354.
        {"too tall", {1024, 768}, 1, 35, line(18, 0, 2), 628.f / 2096, {520, 354}},
        {"too wide on 16:9", {1024, 576}, 35, 1, line(18, 2, 0), 944.f / 1557, {520, 360}},
        // on 16:9 the visible band is 96 .. 672: the room is 136 .. 572
        {"too tall on 16:9", {1024, 576}, 1, 35, line(18, 0, 2), 436.f / 2096, {520, 354}},
        // six in a column (y -290 .. 290) would fit at 496 / 704 but its top would reach 608
        {"under the controls on 16:9", {1024, 576}, 1, 11, line(6, 0, 2), 436.f / 704, {520, 354}},
        // two in a column reach only 480 at full size: kept where the plain fit puts them
        {"clear of the controls on 16:9", {1024, 576}, 1, 3, line(2, 0, 2), 1, {520, 360}},
        // 14 tiles on a diagonal: x from -559 to 559, y from -754 to 754; height wins
        {"both, height wins", {1024, 768}, 27, 27, line(14, 2, 2), 628.f / (1508 + 124), {520, 354}},
        // every tile left of the centre: the extent still reaches x = 0
        {"left of centre", {1024, 768}, 9, 1, {{0, 0, 0}, {2, 0, 0}}, 1, {520 + 86, 360}},
    };
    for (const auto& c : cases) {
        if (board) board->removeFromParentAndCleanup(true);
        GameData::getInstance()->screenSize = c.screen;
        build(c.w, c.h, c.tiles);
        ASSERT_EQ(board->cards.size(), c.tiles.size()) << c.what;
        settle(1.1);
        expectFit(c.scale, c.position, c.what);
    }
}

TEST_F(ZoomTest, AutoZoomRefitsAsTheBoardEmptiesAndOffKeepsTheFirstFit) {
    for (bool autoZoom : {true, false}) {
        if (board) board->removeFromParentAndCleanup(true);
        GameData::getInstance()->autoZoom = autoZoom;
        build(35, 1, line(18, 2, 0));
        ASSERT_EQ(board->cards.size(), 18u);
        board->cards[0]->setCard(0, 30, 30);   // the two ends match
        board->cards[17]->setCard(0, 30, 30);
        for (int i = 1; i < 17; ++i) board->cards[i]->setCard(0, 1 + (i - 1) / 2, 1 + (i - 1) / 2);
        board->setCardColor();
        settle();
        const float first = board->boardNode->getScale();
        touch(board->cards[0]);
        touch(board->cards[17]);
        settle(4);   // the fit at the match, then again after the shuffle that follows it
        const float expected = autoZoom ? 944.f / (1290 + 95) : first;
        EXPECT_NEAR(board->boardNode->getScale(), expected, 1e-3);
        EXPECT_NEAR(board->boardNode->getPositionX(), 520, 0.05);
    }
}

TEST_F(ZoomTest, OneTileLeftMovesNothing) {
    build(5, 1, {{0, 0, 0}, {4, 0, 0}});
    settle();
    const eng::Vec2 before = board->boardNode->getPosition();
    board->cards.popBack();
    board->setBoardSize(true, 1.0f);
    EXPECT_EQ(board->boardNode->getNumberOfRunningActions(), 0u);
    board->cards.clear();
    board->setBoardSize(true, 1.0f);
    EXPECT_EQ(board->boardNode->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(board->boardNode->getPosition(), before);
}
