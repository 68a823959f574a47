// One tile on its own: its colours and the points it flies between. (The free rule and the
// neighbours are the model's: test_model_board.cpp.)
#include <gtest/gtest.h>

#include <vector>

#include "BoardFixture.h"

using eng::Color3B;
using eng::Vec2;

namespace {

// The cases make single Card objects without a board, set their picture, layer or state, and read
// the face colour or position directly. BoardTest supplies the headless scene and the cleanup,
// which copes with a board that was not built.
class CardTest : public BoardTest {};

}  // namespace

// The level depends on maxZ - z: 0 gives 255, 1 gives 195, and each further layer takes off 30
// until 75, reached at 5. The last row has z above maxZ and still gets full brightness.
TEST_F(CardTest, DepthShadingByLayersBelowTheTop) {
    const struct {
        int maxZ, z, level;
    } cases[] = {{3, 3, 255}, {3, 2, 195}, {3, 1, 165}, {4, 1, 135}, {4, 0, 105},
                 {5, 0, 75},  {7, 0, 75},  {9, 1, 75},  {1, 2, 255}};
    for (const auto& c : cases) {
        Card* t = Card::createWithData(0, 0, c.z);
        t->setCard(0, 3, 3);
        t->setMaxZ(c.maxZ);
        t->setCardColor(false);
        const auto l = static_cast<uint8_t>(c.level);
        EXPECT_EQ(t->face->getColor(), Color3B(l, l, l)) << "maxZ " << c.maxZ << " z " << c.z;
    }
}

// Passing true to setCardColor selects highlighting, false selects depth shading.
TEST_F(CardTest, HighlightGreysBlockedTilesEvenWhenSelected) {
    Card* blocked = Card::createWithData(10, 10, 1);
    Card* free = Card::createWithData(8, 10, 1);
    for (Card* t : {blocked, free}) t->setCard(0, 1, 1);
    blocked->setFree(false);
    blocked->setChoice();
    blocked->setCardColor(true);
    free->setCardColor(true);
    EXPECT_EQ(blocked->face->getColor(), Color3B(100, 100, 100));
    EXPECT_EQ(free->face->getColor(), Color3B(255, 255, 255));
    // depth mode leaves the selection colour on a selected tile
    free->setChoice();
    // At z 1 under a top of 5 the depth shade would be 105, so the selection colour cannot be
    // mistaken for it.
    free->setMaxZ(5);
    free->setCardColor(false);
    EXPECT_EQ(free->face->getColor(), Color3B(233, 164, 216));
}

TEST_F(CardTest, TakenTileAndFacelessTileIgnoreColouringAndAnimations) {
    Card* taken = Card::createWithData(0, 0, 0);
    taken->setCard(0, 1, 1);
    // A colour that neither mode produces, so any recolouring would show.
    taken->face->setColor(Color3B(1, 2, 3));
    taken->outCard();
    taken->setCardColor(true);
    EXPECT_EQ(taken->face->getColor(), Color3B(1, 2, 3));

    Card* bare = Card::createWithData(0, 0, 0);
    bare->setCard(0, 4, 4);
    // The picture -1 removes the face the line before made. The calls below must then cope with a
    // null face, and setChoice must leave the tile unselected.
    bare->setCard(0, -1, -1);
    EXPECT_EQ(bare->face, nullptr);
    EXPECT_EQ(bare->getChildrenCount(), 0u);
    bare->setChoice();
    bare->setHint();
    bare->choiceFail({}, true);
    bare->setCardColor(true);
    EXPECT_FALSE(bare->bChoicedCard());
    EXPECT_EQ(bare->getNumberOfRunningActions(), 0u);
}

// Home is origin + (43x - 9z, 58y + 8z). In the second row that is (-23, 16); a negative x waits
// at -1000, any other at 1000, with y kept.
TEST_F(CardTest, HomeAndOffScreenPoints) {
    const struct {
        Vec2 origin;
        int x, y, z;
        Vec2 home, off;
    } cases[] = {
        {{0, 0}, 0, 0, 0, {0, 0}, {1000, 0}},                  // home x exactly 0 leaves on the right
        {{-100, -50}, 2, 1, 1, {-100 + 86 - 9, -50 + 58 + 8}, {-1000, 16}},
        {{-559, -406}, 28, 7, 0, {-559 + 1204, -406 + 406}, {1000, 0}},
    };
    for (const auto& c : cases) {
        Card* t = Card::createWithData(c.x, c.y, c.z);
        t->setCardPos(c.origin);
        EXPECT_EQ(t->getV(), c.home);
        EXPECT_EQ(t->getPosition(), c.off) << "waits off screen until the deal";
        EXPECT_EQ(t->offScreenPoint(), c.off);
    }
}

TEST_F(CardTest, FaceComesFromTheTileSetFrame) {
    // The real resources replace the fixture's test data here; TearDown resets the path and drops
    // the loaded frames.
    eng::FileUtils::getInstance()->setDefaultResourceRootPath(std::string(MAHJONG_SOURCE_DIR) + "/res");
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("card/card1.plist");
    Card* t = Card::createWithData(0, 0, 0);
    t->setCard(1, 35, 37);
    ASSERT_NE(t->face, nullptr);
    EXPECT_EQ(t->face->getSpriteFrame(), eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("card/1/card37.png"));
    // Without this check the comparison above would also pass with both frames null. The frame
    // name uses the picture 37, not the type 35.
    EXPECT_NE(t->face->getSpriteFrame(), nullptr);
    EXPECT_EQ(t->getType(), 35);
    EXPECT_EQ(t->getIdx(), 37);
    EXPECT_EQ(t->face->getPosition(), Vec2(43, 58));
    EXPECT_EQ(t->face->getLocalZOrder(), 5);
    EXPECT_EQ(t->getContentSize(), eng::Size(95, 124));
}
