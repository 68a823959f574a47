// The board model on its own: the generator, the free rule, the deal, matches, undo and redo, the
// rescue of a lone free tile and the shuffle of a board without a free pair.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "ModelFixture.h"
#include "Solver.h"

using model::Cell;

namespace {

// This is 64-bit FNV-1a over five integers for each tile, each fed in as four bytes from the low
// end, so the byte order of the machine does not matter. The order x, y, z, kind, picture must
// stay the same as in the hash of test_deal.cpp, or the two tests could not share one golden
// number.
uint64_t fnv1a(const board::Board& b) {
    uint64_t h = 1469598103934665603ull;
    // The walk follows the play order, so a deal that puts the same tiles in another order changes
    // the hash as well.
    for (int i : b.order()) {
        const board::Tile& t = b.tile(i);
        for (int v : {t.pos.x, t.pos.y, t.pos.z, t.kind, t.picture})
            for (int k = 0; k < 4; ++k) {
                h ^= static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
                h *= 1099511628211ull;
            }
    }
    return h;
}

// The gap decides who is free: at 2 the tiles touch and just the two ends are free, at 4 they
// stand apart and all of them are.
std::vector<Cell> row(int count, int gap) {
    std::vector<Cell> out;
    for (int i = 0; i < count; ++i) out.push_back({gap * i, 0, 0});
    return out;
}

}  // namespace

TEST(ModelRandom, DrawsWhatSrand48ThenLrand48Draw) {
    // srand48 uses the low 32 bits of its seed, so where long has 64 bits the last value must draw
    // the same as 0x456789ab, and -5 the same as 0xfffffffb. The deal rests on these draws, so a
    // difference here would change every seeded board.
    for (long seed : {0L, 1L, 7L, 20240601L, -5L, 0x7fffffffL, 0x123456789abL}) {
        srand48(seed);
        board::Random r(seed);
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(static_cast<long>(r.next()), lrand48()) << "seed " << seed << " draw " << i;
    }
}

TEST(ModelDeal, GoldenHashOfASeededTurtleDeal) {
    const board::LevelMap turtle = model::mapOf(model::fixtureBytes("turtle.map"));
    const board::Board b = board::Board::dealt(turtle, 20240601);
    ASSERT_EQ(b.size(), 144u);
    // the same hash the game's own board gives for this deal (tests/unit/board/test_deal.cpp)
    EXPECT_EQ(fnv1a(b), 1213755018639671700ull) << "the deal's draws or its order changed";
    EXPECT_EQ(fnv1a(board::Board::dealt(turtle, 20240601)), fnv1a(b));
    // Without this, a deal that ignored its seed would pass the line above.
    EXPECT_NE(fnv1a(board::Board::dealt(turtle, 20240602)), fnv1a(b));
}

TEST(ModelDeal, ADealWithoutSplitPairsCanBeCleared) {
    const board::LevelMap turtle = model::mapOf(model::fixtureBytes("turtle.map"));
    int checked = 0;
    for (long seed = 1; seed <= 8; ++seed) {
        const board::Board b = board::Board::dealt(turtle, seed);
        std::map<int, int> kinds;
        std::vector<SolverTile> tiles;
        for (int i : b.order()) {
            const board::Tile& t = b.tile(i);
            ++kinds[t.kind];
            EXPECT_EQ(board::kindOfPicture(t.picture), t.kind);
            // The solver is given kinds and not pictures, because two different pictures of one
            // group still match.
            tiles.push_back({t.pos.x, t.pos.y, t.pos.z, t.kind});
        }
        EXPECT_EQ(kinds.size(), 37u);
        // A split pass means that some pair was not placed on two tiles free at the same moment,
        // and then nothing promises that the board can be cleared.
        if (b.dealSplitPasses() > 0) continue;
        ++checked;
        EXPECT_TRUE(Solver(tiles).solve().solvable) << "seed " << seed;
    }
    // If every seed were skipped, the loop would prove nothing, so at least one deal must have
    // gone to the solver.
    EXPECT_GT(checked, 0);
}

TEST(ModelFreeRule, HalfTileOffsetsCountAsTouching) {
    // Taken together, a side neighbour is two columns away and at most one row off, and a cover
    // lies on the very next layer at most one column and one row off. A tile is free when nothing
    // covers it and at least one side is open. The centre stands on layer 1 so that a case can
    // also put a tile below it.
    const struct {
        const char* what;
        std::vector<Cell> others;   // offsets from the tile at (10, 10, 1)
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
        std::vector<Cell> tiles = {{10, 10, 1}};
        for (const Cell& o : c.others) tiles.push_back({10 + o.x, 10 + o.y, 1 + o.z});
        board::LevelMap map;   // any count of tiles: the map reader would refuse an odd one
        map.width = map.height = 24;
        for (const Cell& t : tiles) map.tiles.push_back({t.x, t.y, t.z});
        board::Board b(map);
        // The centre is looked up by its position, so the cases do not depend on how the board
        // numbers its tiles.
        int centre = -1;
        for (int i = 0; i < static_cast<int>(b.size()); ++i)
            if (b.tile(i).pos == board::Pos{10, 10, 1}) centre = i;
        ASSERT_GE(centre, 0);
        EXPECT_EQ(b.isFree(centre), c.free) << c.what;
    }
}

TEST(ModelMoves, MatchUndoRedoKeepThePlayOrderAndTheFreeRule) {
    // a pair on top of a pair: taking the top frees the bottom
    board::Board b = model::boardWith(9, 1, {{0, 0, 0}, {8, 0, 0}, {0, 0, 1}, {8, 0, 1}}, {1, 1, 2, 2});
    // map order: layer 0 first, so 0 = (0,0,0), 1 = (8,0,0), 2 = (0,0,1), 3 = (8,0,1)
    EXPECT_FALSE(b.isFree(0));
    EXPECT_EQ(b.check(0, 1), board::MoveError::NotFree);
    EXPECT_EQ(b.check(2, 2), board::MoveError::SameTile);
    // Four tiles have the numbers 0 to 3, so 4 is the first one out of range.
    EXPECT_EQ(b.check(2, 4), board::MoveError::OutOfRange);
    ASSERT_EQ(b.check(2, 3), board::MoveError::None);
    b.match(2, 3);
    EXPECT_TRUE(b.isFree(0));
    // Tiles that have been taken keep their numbers, so the answer is that they are gone and not
    // that the number is out of range.
    EXPECT_EQ(b.check(2, 3), board::MoveError::NotOnBoard);
    EXPECT_EQ(b.order(), (std::vector<int>{0, 1}));

    std::pair<int, int> p;
    ASSERT_TRUE(b.undo(&p));
    EXPECT_EQ(p, std::make_pair(2, 3));
    // Undo does not restore the earlier play order, which was 0, 1, 2, 3. The hint goes by that
    // order, so after an undo it may name another pair than before.
    EXPECT_EQ(b.order(), (std::vector<int>{0, 1, 3, 2})) << "the right tile comes back first, at the end";
    EXPECT_FALSE(b.isFree(0));
    EXPECT_EQ(b.undoable(), 0u);
    EXPECT_EQ(b.redoable(), 1u);
    EXPECT_FALSE(b.undo());

    ASSERT_TRUE(b.redo(&p));
    EXPECT_EQ(p, std::make_pair(2, 3));
    EXPECT_TRUE(b.isFree(0));
    EXPECT_EQ(b.redoable(), 0u);
    EXPECT_FALSE(b.redo()) << "nothing left to redo";
    const board::Outcome last = b.match(0, 1);
    EXPECT_TRUE(last.cleared);
    EXPECT_TRUE(b.empty());
}

TEST(ModelMoves, ANewMatchOrAShuffleClearsWhatCanBeRedone) {
    for (bool byShuffle : {false, true}) {
        board::Board b = model::boardWith(13, 1, row(4, 4), {1, 1, 2, 2});
        b.match(0, 1);
        b.match(2, 3);
        b.undo();
        b.undo();
        ASSERT_EQ(b.redoable(), 2u);
        // The match takes the same pair that was undone last, so even repeating a move by hand
        // drops the redo list and leaves nothing of the second undone pair.
        if (byShuffle) b.shuffle();
        else b.match(0, 1);
        EXPECT_EQ(b.redoable(), 0u) << (byShuffle ? "shuffle" : "match");
        EXPECT_FALSE(b.redo());
    }
}

// The earliest tile with a free partner decides, not the closest pair: for 2, 1, 1, 2 the answer
// is 0 and 3, although 1 and 2 lie side by side. Pictures 35 and 36 pair up because they are of
// one kind.
TEST(ModelMoves, HintNamesTheFirstFreePairInPlayOrder) {
    const struct {
        std::vector<int> pictures;
        int a, b;   // -1: none
    } cases[] = {
        {{1, 2, 3, 1}, 0, 3}, {{2, 1, 1, 2}, 0, 3}, {{3, 1, 1, 4}, 1, 2}, {{35, 3, 36, 3}, 0, 2}, {{1, 2, 3, 4}, -1, -1},
    };
    for (const auto& c : cases) {
        const board::Board b = model::boardWith(13, 1, row(4, 4), c.pictures);
        const auto h = b.hint();
        EXPECT_EQ(h.has_value(), c.a >= 0);
        if (h) {
            EXPECT_EQ(*h, std::make_pair(c.a, c.b));
        }
    }
}

TEST(ModelRules, FreePairsCountsEveryPairOfFreeTilesOfAKind) {
    // A group of n free tiles of one kind gives n(n - 1) / 2 pairs, so four alike give 6 and two
    // groups of two give 2.
    const struct {
        std::vector<int> pictures;
        int pairs;
    } cases[] = {
        {{1, 1, 1, 1}, 6}, {{1, 2, 1, 2}, 2}, {{35, 36, 39, 40}, 2}, {{35, 39, 1, 2}, 0}, {{1, 2, 3, 4}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(model::boardWith(13, 1, row(4, 4), c.pictures).freePairs(), c.pairs);
    // a covered tile makes no pair, and the count follows the board's moves
    // the tile at (0,0,0) lies under another
    board::Board b = model::boardWith(17, 1, {{0, 0, 0}, {0, 0, 1}, {6, 0, 0}, {10, 0, 0}, {14, 0, 0}, {16, 0, 0}},
                                      {5, 5, 5, 5, 5, 5});
    // Six tiles are alike but one is covered, so five are free and make 10 pairs. The tiles at 14
    // and 16 touch, yet each has its other side open. Taking tiles 2 and 3, at x = 10 and 14,
    // leaves three free and 3 pairs.
    EXPECT_EQ(b.freePairs(), 10);
    b.match(2, 3);
    EXPECT_EQ(b.freePairs(), 3);
    b.undo();
    EXPECT_EQ(b.freePairs(), 10);
}

TEST(ModelMoves, ALoneFreeTileIsMovedBesideTheTableAndABoardWithoutAPairIsShuffled) {
    // a pair on top of each other and a free pair: after the free pair only the top tile is free
    board::Board b = model::boardWith(15, 1, {{0, 0, 0}, {0, 0, 1}, {10, 0, 0}, {14, 0, 0}}, {5, 7, 7, 5});
    // map order: (0,0,0)=0, (10,0,0)=1, (14,0,0)=2, (0,0,1)=3
    board::Outcome o = b.match(1, 2);
    // The outcome names the tile that was moved. Tile 3 lay on tile 0, its own partner, so until
    // it moves aside neither can be taken.
    EXPECT_EQ(o.rescued, 3);
    EXPECT_EQ(b.tile(3).pos, (board::Pos{3, 3, 0}));
    EXPECT_TRUE(b.isFree(0)) << "the moved tile let go of the one it covered";
    EXPECT_FALSE(o.shuffled) << "a move exists now";
    // undo leaves the moved tile where it went
    b.match(0, 3);
    b.undo();
    EXPECT_EQ(b.tile(3).pos, (board::Pos{3, 3, 0}));

    // no free pair after a match: the board deals its kinds again
    board::Board s = model::boardWith(15, 1, row(4, 2), {1, 2, 1, 2});
    // A board that merely stands without a free pair is left alone: the ends of the row show 1 and
    // 2 and nothing has been shuffled. On the next board it is the match that sets the shuffle
    // off.
    EXPECT_FALSE(s.hasFreePair());
    board::Board t = model::boardWith(15, 1, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {10, 0, 0}, {14, 0, 0}},
                                      {1, 2, 1, 2, 9, 9});
    o = t.match(4, 5);
    EXPECT_TRUE(o.shuffled);
    EXPECT_TRUE(t.hasFreePair());
    // a row deals from both ends inward
    EXPECT_EQ(t.tile(0).kind, t.tile(3).kind);
    // The ends are the first two tiles free at once, so they share a kind, and the inner two
    // become free after them and get the other kind.
    EXPECT_EQ(t.tile(1).kind, t.tile(2).kind);
}

TEST(ModelMoves, UndoAfterAShuffleBringsThePairBackWithItsKind) {
    board::Board b = model::boardWith(21, 1, row(6, 4), {7, 7, 1, 1, 2, 2});
    b.match(0, 1);
    // The removed sevens are not on the board, so the shuffle has just the ones and twos of tiles
    // 2 to 5 to deal out.
    b.shuffle();
    b.undo();
    EXPECT_EQ(b.tile(0).kind, 7);
    EXPECT_EQ(b.tile(1).kind, 7);
    int sevens = 0;
    for (int i : b.order()) sevens += b.tile(i).kind == 7;
    // Exactly two sevens show that the shuffle neither dealt a copy of the removed kind nor lost
    // it.
    EXPECT_EQ(sevens, 2);
}
