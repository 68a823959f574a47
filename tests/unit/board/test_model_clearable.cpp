// Maps that no deal can clear, and maps with nothing to play: the map reader and the check that
// mahjong-tool runs on every map.
#include <gtest/gtest.h>

#include "Clearable.h"
#include "ModelFixture.h"

using board::Clearable;
using model::Cell;

TEST(ModelMapRead, AMapWithNoTilesIsRefused) {
    for (const auto& bytes : {model::fixtureBytes("no_tiles.map"), model::bytesOf(36, 36, {}, 0)}) {
        board::LevelMap map;
        std::string reason;
        EXPECT_FALSE(board::LevelMap::read(bytes.data(), bytes.size(), map, reason));
        EXPECT_EQ(reason, "no tiles");
        EXPECT_TRUE(map.tiles.empty());
    }
}

TEST(ModelClearable, WhetherAnyDealCanClearTheMapsPlaces) {
    const struct {
        const char* what;
        int w, h;
        std::vector<Cell> tiles;
        Clearable want;
    } cases[] = {
        {"a pair side by side", 3, 1, {{0, 0, 0}, {2, 0, 0}}, Clearable::Yes},
        {"one tile stacked on another", 1, 1, {{0, 0, 0}, {0, 0, 1}}, Clearable::No},
        {"half a tile on another", 2, 2, {{0, 0, 0}, {1, 1, 1}}, Clearable::No},
        {"a stack of four", 1, 1, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, Clearable::No},
        {"two stacks of two", 5, 1, {{0, 0, 0}, {0, 0, 1}, {4, 0, 0}, {4, 0, 1}}, Clearable::Yes},
        {"a stack beside a pair", 7, 1, {{0, 0, 0}, {0, 0, 1}, {4, 0, 0}, {6, 0, 0}}, Clearable::Yes},
        // the top and the lone tile go first; the rescue then moves the middle tile off the bottom one
        {"a stack of three and a lone tile", 11, 1, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {10, 0, 0}}, Clearable::Yes},
        // the middle of a closed row of three is only ever free with its row-mates gone
        {"a row of three under a tile", 5, 1, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {2, 0, 1}}, Clearable::Yes},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(board::someDealClears(model::mapOf(c.w, c.h, c.tiles)), c.want) << c.what;
    }
    for (const char* name : {"turtle.map", "pyramid.map", "row8.map"})
        EXPECT_EQ(board::someDealClears(model::mapOf(model::fixtureBytes(name))), Clearable::Yes) << name;
    EXPECT_EQ(board::someDealClears(model::mapOf(model::fixtureBytes("stacked.map"))), Clearable::No);
    // a search cut short says so instead of guessing
    EXPECT_EQ(board::someDealClears(model::mapOf(model::fixtureBytes("turtle.map")), 3), Clearable::Undecided);
}
