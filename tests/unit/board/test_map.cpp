// Reading level maps and building the board from them: what the format allows, what is refused and
// how, the order of the tiles, and the first choice of kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "BoardFixture.h"

namespace {

// A file that cannot be opened gives an empty vector, just as a file of no bytes does, so a
// misspelt name shows up as a refused map and not as an error here.
std::vector<uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(MAHJONG_SOURCE_DIR) + "/tests/data/maps/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The 16 header bytes alone.
std::vector<uint8_t> header(int w, int h, int layers) {
    // All 16 bytes are overwritten with four 32-bit words, low byte first. The cast to unsigned
    // comes before the shift so that negative sizes are written as their bit pattern: -1 becomes
    // four bytes of 255.
    std::vector<uint8_t> out = mapBytes(1, 1, {}, 0);
    const int words[4] = {w, h, 0, layers};
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(words[i]) >> (8 * b));
    return out;
}

}  // namespace

TEST(LevelMapRead, FixtureFilesAreReadOrRefusedWithTheirReason) {
    // Every refusal has a fixture of its own and is recognised by a piece of its text, so
    // rewording a reason in the reader means changing this table. The 20 bytes that short.map
    // needs are the 16 of the header and 4 cells of one byte each.
    const struct {
        const char* file;
        bool ok;
        size_t tiles;
        int layers;
        const char* reason;   // part of the refusal
    } cases[] = {
        {"turtle.map", true, 144, 5, ""},
        {"pyramid.map", true, 20, 3, ""},
        {"two_adjacent.map", true, 2, 1, ""},
        {"empty.map", false, 0, 0, "header"},
        {"header_only.map", false, 0, 0, "header needs 16 bytes"},
        {"odd.map", false, 0, 0, "odd tile count 3"},
        {"no_tiles.map", false, 0, 0, "no tiles"},
        {"wide.map", false, 0, 0, "width 37"},
        {"short.map", false, 0, 0, "need 20 bytes, the file has 19"},
        {"truncated_layers.map", false, 0, 0, "3 layers"},
        {"too_many.map", false, 0, 0, "more than 400 tiles"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = fixture(c.file);
        LevelMap map;
        std::string reason;
        EXPECT_EQ(LevelMap::read(bytes.data(), bytes.size(), map, reason), c.ok) << c.file << ": " << reason;
        // This holds for refused maps too: their expected count is 0, so a refusal must not leave
        // tiles behind in the map.
        EXPECT_EQ(map.tiles.size(), c.tiles) << c.file;
        if (c.ok) {
            EXPECT_EQ(map.layers, c.layers) << c.file;
        } else {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.file << ": " << reason;
        }
    }
}

TEST(LevelMapRead, HeaderLimitsAreCheckedBeforeAnyLayerByte) {
    // The cases made by header() carry no cell bytes at all, so a bad width, height or layer count
    // has to be found from the header itself. The huge layer count asks for 36 x 36 x 2147483647
    // cells, about 2.8 million million bytes, far beyond 32 bits.
    const struct {
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {header(0, 5, 1), "width 0"},
        {header(36, 37, 0), "height 37"},
        {header(-1, 5, 1), "width -1"},
        {header(5, 5, -2), "layer count -2"},
        // a layer count that would overflow a 32-bit size must still be measured against the file
        {header(36, 36, 0x7fffffff), "need"},
        // a map with nothing to play is refused, with no layers or with empty ones
        {mapBytes(36, 36, {}, 0), "no tiles"},
        {mapBytes(4, 4, {}, 2), "no tiles"},
    };
    for (const auto& c : cases) {
        LevelMap map;
        std::string reason;
        EXPECT_FALSE(LevelMap::read(c.bytes.data(), c.bytes.size(), map, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    // the largest grid is allowed
    for (const auto& bytes : {mapBytes(36, 36, {{0, 0, 0}, {35, 35, 0}})}) {
        // Column and row 35 are the last ones in a grid of 36, so this also checks the far corner.
        // The second tile keeps the count even, without which the map would be refused.
        LevelMap map;
        std::string reason;
        EXPECT_TRUE(LevelMap::read(bytes.data(), bytes.size(), map, reason)) << reason;
    }
}

TEST(LevelMapRead, OnlyByteOneMarksATileAndTrailingDataIsIgnored) {
    std::vector<uint8_t> bytes = header(8, 1, 1);
    // Eight cells fill the one row of width 8. The ones stand in columns 0 and 4, and 2 and 255
    // count as empty, although they are not zero.
    for (uint8_t b : {1, 0, 2, 255, 1, 0, 0, 0}) bytes.push_back(b);
    // Were this byte read as a cell, there would be three tiles and the map would be refused as
    // odd.
    bytes.push_back(1);   // beyond the last layer
    LevelMap map;
    std::string reason;
    ASSERT_TRUE(LevelMap::read(bytes.data(), bytes.size(), map, reason)) << reason;
    ASSERT_EQ(map.tiles.size(), 2u);
    EXPECT_EQ(map.tiles[0].x, 0);
    EXPECT_EQ(map.tiles[1].x, 4);
}

TEST(LevelMapRead, TilesComeLayerByLayerColumnByColumnTopRowFirst) {
    // given in a scrambled order; the reader must put them in the board's order
    const std::vector<GridTile> tiles = {{1, 0, 0}, {0, 0, 0}, {0, 2, 0}, {1, 1, 1}, {0, 2, 1}, {1, 2, 0}};
    const std::vector<uint8_t> bytes = mapBytes(2, 3, tiles, 2, 777);
    LevelMap map;
    std::string reason;
    ASSERT_TRUE(LevelMap::read(bytes.data(), bytes.size(), map, reason)) << reason;
    // Within a layer x grows slowest and y runs downwards from the highest row, so column 0 gives
    // rows 2 and 0 before column 1 begins. Tile numbers on the board follow this order, and tests
    // that name tiles by number depend on it.
    const std::vector<std::array<int, 3>> expected = {{0, 2, 0}, {0, 0, 0}, {1, 2, 0}, {1, 0, 0}, {0, 2, 1}, {1, 1, 1}};
    ASSERT_EQ(map.tiles.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(map.tiles[i].x, expected[i][0]) << i;
        EXPECT_EQ(map.tiles[i].y, expected[i][1]) << i;
        EXPECT_EQ(map.tiles[i].z, expected[i][2]) << i;
    }
    // The header word that the reader has no use for is still handed on unchanged.
    EXPECT_EQ(map.unused, 777);
}

class MapBoardTest : public BoardTest {};

TEST_F(MapBoardTest, BoardFollowsTheMapOrderOriginAndDrawingOrder) {
    build(3, 3, {{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {1, 1, 1}});
    ASSERT_EQ(board->cards.size(), 4u);
    EXPECT_EQ(board->rows, 3);
    EXPECT_EQ(board->origin, eng::Vec2(-43, -58));
    const std::vector<std::array<int, 3>> order = {{0, 2, 0}, {0, 0, 0}, {2, 2, 0}, {1, 1, 1}};
    for (size_t i = 0; i < order.size(); ++i) {
        Card* c = board->cards[i];
        EXPECT_EQ(c->x, order[i][0]);
        EXPECT_EQ(c->y, order[i][1]);
        EXPECT_EQ(c->z, order[i][2]);
        // Higher layers draw later, and within a layer the lower rows draw over the upper ones.
        // With 3 rows the four cards get 0, 4, 2 and 103, so the drawing order differs from the
        // list order: the card at (2, 2, 0) is drawn before the one at (0, 0, 0), though it comes
        // after it in the list.
        EXPECT_EQ(c->getLocalZOrder(), 2 * (50 * c->z + 3 - 1 - c->y) + c->x);
        EXPECT_EQ(c->getParent(), board->boardNode);
    }
    // one tile alone in a 1 x 1 grid sits at the board centre
    board->removeFromParentAndCleanup(true);
    // The two tiles are stacked because a map with an odd count is refused; the origin comes out
    // the same as for one tile in the middle.
    build(1, 1, {{0, 0, 0}, {0, 0, 1}});
    EXPECT_EQ(board->origin, eng::Vec2(0, 0));
}

TEST_F(MapBoardTest, TwoTilesOneColumnApartAreNotNeighbours) {
    // Tiles count as side neighbours at two columns apart, so at one column they neither list each
    // other nor block each other.
    build(2, 1, {{0, 0, 0}, {1, 0, 0}});
    for (Card* c : board->cards) {
        EXPECT_TRUE(board->model().board().sideNeighbours(c->tile).empty());
        EXPECT_TRUE(c->bChoice());
    }
}

TEST_F(MapBoardTest, FirstChoiceGivesConsecutiveTilesOneKindAndCyclesTheDeck) {
    // the first choice alone, on 80 tiles: 40 pairs, so the 37-entry deck wraps after pair 37
    std::vector<GridTile> tiles;
    // Ten columns and eight rows at even coordinates reach x = 18 and y = 14, hence the grid of 19
    // x 15 below.
    for (int i = 0; i < 80; ++i) tiles.push_back({2 * (i % 10), 2 * (i / 10), 0});
    const std::vector<uint8_t> bytes = mapBytes(19, 15, tiles);
    LevelMap map;
    std::string reason;
    ASSERT_TRUE(LevelMap::read(bytes.data(), bytes.size(), map, reason));
    board::Board b(map, 1);
    // Called directly on a board built from the map, this shows the kinds before a deal moves them
    // about. On a dealt board the two tiles of a pair would no longer have consecutive numbers.
    b.firstChoice();
    std::map<int, int> kinds;
    for (int i = 0; i < 80; i += 2) {
        const board::Tile& x = b.tile(i);
        const board::Tile& y = b.tile(i + 1);
        EXPECT_EQ(x.kind, y.kind) << i;
        ++kinds[x.kind];
        if (x.kind < 35) {
            EXPECT_EQ(x.picture, x.kind);
        }
        // Pictures 35 to 38 share kind 35, and 39 to 42 share kind 39. The second tile of a pair
        // takes the next picture of its group, wrapping at the end: 38 is followed by 35, since
        // (38 - 35 + 1) % 4 is 0.
        if (x.kind == 35) {
            EXPECT_TRUE(x.picture >= 35 && x.picture <= 38 && y.picture == 35 + (x.picture - 35 + 1) % 4);
        }
        if (x.kind == 39) {
            EXPECT_TRUE(x.picture >= 39 && x.picture <= 42 && y.picture == 39 + (x.picture - 39 + 1) % 4);
        }
    }
    EXPECT_EQ(kinds.size(), 37u);
    // Pairs 37, 38 and 39 start the deck again, so tiles 0 and 74, 2 and 76, and 4 and 78 share
    // their kinds.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b.tile(2 * i).kind, b.tile(2 * (i + 37)).kind);
}

// LevelMap::read refuses the empty file for its missing header, but loadMap reports it as an open
// error, the same as a file that does not exist.
TEST_F(MapBoardTest, MissingOrEmptyFileLogsTheOpenErrorAndLeavesAnEmptyBoard) {
    for (const char* name : {"maps/no_such.map", "maps/empty.map"}) {
        logs.clear();
        // The layer is not added to the scene, because entering it reads the stage map and would
        // log lines of its own. The board node therefore has to be made by hand before loadMap.
        board = GamePlay::createLayer();
        board->createBoardNode();
        board->loadMap(name);
        EXPECT_TRUE(board->cards.empty());
        ASSERT_FALSE(logs.empty()) << name;
        EXPECT_EQ(logs[0], "LoadMap Open file error.") << name;
        EXPECT_EQ(logsContaining(name).size(), 1u) << "the next line names the file";
        board->reShakeCard();   // a shuffle of an empty board does nothing
        board->undoCard();
        board->hintCard();
        // Shuffle, undo and hint must neither count a step nor start an action when there are no
        // cards.
        EXPECT_EQ(board->getStep(), 0);
        EXPECT_EQ(board->getNumberOfRunningActions(), 0u);
    }
    board = nullptr;
}

TEST_F(MapBoardTest, MapOutsideTheFormatIsRefusedWithOneLineNamingFileAndReason) {
    for (const char* name : {"maps/odd.map", "maps/wide.map", "maps/truncated_layers.map", "maps/too_many.map",
                             "maps/header_only.map"}) {
        logs.clear();
        board = GamePlay::createLayer();
        board->createBoardNode();
        board->loadMap(name);
        EXPECT_TRUE(board->cards.empty()) << name;
        // The refusal comes before any card is put on the board node, so no half-built board is
        // left.
        EXPECT_EQ(board->boardNode->getChildrenCount(), 0u) << name;
        // Exactly one line is allowed here, whereas a file that cannot be opened logs the error
        // and then a line with its name.
        ASSERT_EQ(logs.size(), 1u) << name;
        EXPECT_NE(logs[0].find(name), std::string::npos) << logs[0];
        EXPECT_NE(logs[0].find("refused"), std::string::npos) << logs[0];
    }
    board = nullptr;
}

TEST_F(MapBoardTest, TheStageMapIsReadWhenTheBoardComesOnScreen) {
    // tests/data has no map/0_0.map: the board logs and stays empty, the scene keeps running
    board = GamePlay::createLayer();
    // Adding the board to the scene is enough to make its board node and try the stage map;
    // nothing here calls createBoardNode or loadMap.
    scene->addChild(board);
    ASSERT_NE(board->boardNode, nullptr);
    EXPECT_TRUE(board->cards.empty());
    EXPECT_EQ(logsContaining("LoadMap Open file error.").size(), 1u);
    EXPECT_EQ(logsContaining("map/0_0.map").size(), 1u);
    settle(1);
}
