// One tile on its own: the neighbour offsets and the free rule, taking a tile off, its colours and
// the points it flies between.
#include <gtest/gtest.h>

#include <vector>

#include "BoardFixture.h"

using eng::Color3B;
using eng::Vec2;

namespace {

struct Offset {
    int dx, dy, dz;
};

// A tile at (10, 10, 1) and others at these offsets, every ordered pair linked as the board does.
struct Cluster {
    explicit Cluster(const std::vector<Offset>& offsets) {
        tiles.push_back(Card::createWithData(10, 10, 1));
        for (const Offset& o : offsets) tiles.push_back(Card::createWithData(10 + o.dx, 10 + o.dy, 1 + o.dz));
        for (Card* a : tiles)
            for (Card* b : tiles)
                if (a != b) a->setNeighbors(b);
    }
    // Linked tiles hold each other; let go as the board does when it goes.
    ~Cluster() {
        for (Card* t : tiles) {
            t->leftCards.clear();
            t->rightCards.clear();
            t->topCards.clear();
            t->underCards.clear();
        }
    }
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;
    Card* centre() const { return tiles[0]; }
    std::vector<Card*> tiles;
};

class CardTest : public BoardTest {};

}  // namespace

TEST_F(CardTest, FreeRuleCountsHalfTileOffsetsAsTouching) {
    const struct {
        const char* what;
        std::vector<Offset> others;
        bool free;
    } cases[] = {
        {"alone", {}, true},
        {"left only", {{-2, 0, 0}}, true},
        {"right only, half a row up", {{2, 1, 0}}, true},
        {"both sides level", {{-2, 0, 0}, {2, 0, 0}}, false},
        {"both sides half a row off", {{-2, 1, 0}, {2, -1, 0}}, false},
        {"both sides, two rows off, not neighbours", {{-2, 2, 0}, {2, -2, 0}}, true},
        {"one column off each side, not neighbours", {{-1, 0, 0}, {1, 0, 0}}, true},
        {"squarely on top", {{0, 0, 1}}, false},
        {"half a tile on top", {{1, 1, 1}}, false},
        {"half a tile on top, other corner", {{-1, -1, 1}}, false},
        {"a whole tile aside on the layer above", {{2, 0, 1}}, true},
        {"two layers up", {{0, 0, 2}}, true},
        {"lying on a tile below", {{0, 0, -1}}, true},
    };
    for (const auto& c : cases) {
        Cluster cluster(c.others);
        EXPECT_EQ(cluster.centre()->bChoice(), c.free) << c.what;
    }
}

TEST_F(CardTest, NeighbourListsTakeEachOffsetInItsList) {
    Cluster c({{-2, -1, 0}, {2, 1, 0}, {1, -1, 1}, {-1, 1, -1}});
    Card* t = c.centre();
    EXPECT_EQ(t->leftCards.size(), 1u);
    EXPECT_EQ(t->rightCards.size(), 1u);
    EXPECT_EQ(t->topCards.size(), 1u);
    EXPECT_EQ(t->underCards.size(), 1u);
    EXPECT_EQ(t->leftCards[0], c.tiles[1]);
    EXPECT_EQ(t->rightCards[0], c.tiles[2]);
    EXPECT_EQ(t->topCards[0], c.tiles[3]);
    EXPECT_EQ(t->underCards[0], c.tiles[4]);
}

TEST_F(CardTest, OutCardLetsGoOfEveryEntryAndMarksTheTileTaken) {
    // the tile on top of the centre stands twice in the centre's list; both entries must go
    Cluster c({{0, 0, 1}, {-2, 0, 0}});
    Card* centre = c.centre();
    Card* top = c.tiles[1];
    Card* left = c.tiles[2];
    centre->setNeighbors(top);
    ASSERT_EQ(centre->topCards.size(), 2u);
    top->outCard();
    EXPECT_TRUE(centre->topCards.empty());
    EXPECT_EQ(top->getState(), 3);
    EXPECT_EQ(top->underCards.size(), 1u) << "a taken tile keeps its own lists";
    EXPECT_TRUE(centre->bChoice());
    left->outCard();
    EXPECT_TRUE(centre->leftCards.empty());
    centre->setNeighbors(left);
    EXPECT_EQ(centre->getState(), 2);
}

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

TEST_F(CardTest, HighlightGreysBlockedTilesEvenWhenSelected) {
    Cluster c({{-2, 0, 0}, {2, 0, 0}});
    for (Card* t : c.tiles) t->setCard(0, 1, 1);
    Card* blocked = c.centre();
    Card* free = c.tiles[1];
    blocked->setChoice();
    blocked->setCardColor(true);
    free->setCardColor(true);
    EXPECT_EQ(blocked->face->getColor(), Color3B(100, 100, 100));
    EXPECT_EQ(free->face->getColor(), Color3B(255, 255, 255));
    // depth mode leaves the selection colour on a selected tile
    free->setChoice();
    free->setMaxZ(5);
    free->setCardColor(false);
    EXPECT_EQ(free->face->getColor(), Color3B(233, 164, 216));
}

TEST_F(CardTest, TakenTileAndFacelessTileIgnoreColouringAndAnimations) {
    Card* taken = Card::createWithData(0, 0, 0);
    taken->setCard(0, 1, 1);
    taken->face->setColor(Color3B(1, 2, 3));
    taken->outCard();
    taken->setCardColor(true);
    EXPECT_EQ(taken->face->getColor(), Color3B(1, 2, 3));

    Card* bare = Card::createWithData(0, 0, 0);
    bare->setCard(0, 4, 4);
    bare->setCard(0, -1, -1);
    EXPECT_EQ(bare->face, nullptr);
    EXPECT_EQ(bare->getChildrenCount(), 0u);
    bare->setChoice();
    bare->setHint();
    bare->choiceFail(true);
    bare->setCardColor(true);
    EXPECT_FALSE(bare->bChoicedCard());
    EXPECT_EQ(bare->getNumberOfRunningActions(), 0u);
}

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
    eng::FileUtils::getInstance()->setDefaultResourceRootPath(std::string(MAHJONG_SOURCE_DIR) + "/res");
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("card/card1.plist");
    Card* t = Card::createWithData(0, 0, 0);
    t->setCard(1, 35, 37);
    ASSERT_NE(t->face, nullptr);
    EXPECT_EQ(t->face->getSpriteFrame(), eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("card/1/card37.png"));
    EXPECT_NE(t->face->getSpriteFrame(), nullptr);
    EXPECT_EQ(t->getType(), 35);
    EXPECT_EQ(t->getIdx(), 37);
    EXPECT_EQ(t->face->getPosition(), Vec2(43, 58));
    EXPECT_EQ(t->face->getLocalZOrder(), 5);
    EXPECT_EQ(t->getContentSize(), eng::Size(95, 124));
}
