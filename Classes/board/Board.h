#pragma once
// The board of one play, as rules and data only: the tiles at their places with their kinds, the
// free rule, the deal, the shuffle, the rescue of a lone free tile, and the history of matches
// that undo and redo walk. It draws nothing and knows no engine; the play scene, mahjong-tool, the
// replay checker and the tests all run the same code.
//
// Tiles are numbered once, in the map's order (the order a new play lists them in); that number
// is what a replay names. The board also keeps the list of the tiles still on it in play order,
// which is not the map order once pairs came back by undo (a returned pair goes to the end, right
// tile first). That list decides the deal's passes, the hint's choice and which tile a touch hits
// where boxes overlap.
//
// The free rule: a tile is free when no tile still on the board lies on it (one layer up, at most
// one column and one row off, so even half a tile covers it) and it has no neighbour on its left
// or none on its right (same layer, two columns off, at most one row off).
//
// Everything a move changes happens at once: a match takes the pair off, rescues a lone free tile
// and shuffles a board without a free pair, before it returns; the caller animates what the
// returned Outcome says.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "LevelMap.h"
#include "Random.h"

namespace board {

// Kinds: 0..34 the ordinary kinds, 35 every flower, 39 every season. Pictures 0..42: an ordinary
// tile's picture is its kind; flowers are pictures 35..38 and seasons 39..42.
constexpr int kFlower = 35;
constexpr int kSeason = 39;
constexpr int kPictures = 43;
inline int kindOfPicture(int picture) { return picture >= kSeason ? kSeason : picture >= kFlower ? kFlower : picture; }

struct Tile {
    Pos pos;            // where it lies now (the rescue moves a tile)
    int kind = -1;      // -1: no kind yet
    int picture = -1;
};

// Why a pair cannot be taken.
enum class MoveError { None, OutOfRange, SameTile, NotOnBoard, NotFree, KindsDiffer, Cleared };
const char* describe(MoveError e);

// What a move did besides taking or returning its pair, for the view to show.
struct Outcome {
    bool cleared = false;       // the board is empty now
    int rescued = -1;           // the lone free tile that was moved beside the table, or -1
    bool shuffled = false;      // no free pair was left, so the board was shuffled
};

// How tiles at these places touch, the one statement of the relations the free rule reads: for
// each tile, the tiles lying on it (one layer up, at most one column and one row off), under it,
// and beside it on its left and its right (same layer, two columns off, at most one row off).
// Lists are in ascending tile order. The board and the solver both link their tiles with it.
struct Links {
    std::vector<std::vector<int>> above, below, left, right;
};
Links linksOf(const std::vector<Pos>& places);

// What a proof of a deal or a shuffle may cost: boards searched by the solver, deals tried.
constexpr uint64_t kProofNodes = 2000;
constexpr int kProofDeals = 64;
constexpr int kProofShuffles = 16;

class Board {
public:
    Board() = default;
    // The tiles of the map, without kinds; nothing is drawn from the generator.
    explicit Board(const LevelMap& map, long deal = 0);
    // The board of a new play: the map's tiles dealt from the generator seeded with the deal
    // number, exactly as srand48(deal) then lrand48() would deal it.
    static Board dealt(const LevelMap& map, long deal);
    // The deal a play shows: the first of deal, deal + 1, ... (at most kProofDeals of them) whose
    // board is proven clearable, by the order the deal placed its pairs in or else by the solver
    // within kProofNodes boards searched; *shown gets its number.
    // Boards, never time, bound the proof, so every machine shows the same deal.
    static Board provenDeal(const LevelMap& map, long deal, long* shown = nullptr);
    // Whether the solver proves the tiles on the board clearable within nodeBudget boards.
    bool provenClearable(uint64_t nodeBudget) const;

    // ---- tiles
    size_t size() const { return tiles_.size(); }
    const Tile& tile(int i) const { return tiles_[static_cast<size_t>(i)]; }
    bool onBoard(int i) const { return present_[static_cast<size_t>(i)] != 0; }
    const std::vector<int>& order() const { return order_; }   // tiles on the board, in play order
    bool empty() const { return order_.empty(); }
    int height() const { return height_; }

    // ---- the free rule (the only place it is written)
    bool isFree(int i) const;
    // The rule against a presence of the caller's (by tile number), for searches that take tiles
    // off in their head: free when no present tile lies on i and one side has no present tile.
    bool freeAmong(int i, const std::vector<char>& present) const;
    // The tiles on the board that touch i on its left and on its right.
    std::vector<int> sideNeighbours(int i) const;
    // By place, whether on the board or not: the tiles lying on i, those i lies on, and its side
    // neighbours. Searches and the solver build their own bookkeeping from these.
    const std::vector<int>& above(int i) const { return above_[static_cast<size_t>(i)]; }
    const std::vector<int>& below(int i) const { return below_[static_cast<size_t>(i)]; }
    const std::vector<int>& left(int i) const { return left_[static_cast<size_t>(i)]; }
    const std::vector<int>& right(int i) const { return right_[static_cast<size_t>(i)]; }
    // Free tiles with a kind, and whether two of them share one.
    int freeCount() const;
    bool hasFreePair() const;
    // The pairs that can be taken now: two free tiles of one kind make one (four free tiles of a
    // kind make six).
    int freePairs() const;
    // The hint: the first free tile in play order that has a free partner, with its first partner.
    std::optional<std::pair<int, int>> hint() const;

    // ---- moves
    MoveError check(int a, int b) const;
    // Takes a checked pair off, left tile first (the view passes the pair in screen order), clears
    // what could be redone, then rescues and shuffles as needed.
    Outcome match(int left, int right);
    // Puts the last pair taken back (right tile first at the end of the play order); nothing
    // happens and false is returned when nothing was taken.
    bool undo(std::pair<int, int>* pair = nullptr);
    // Takes the last pair undone again; false when there is none or it cannot be taken now.
    bool redo(std::pair<int, int>* pair = nullptr, Outcome* outcome = nullptr);
    size_t undoable() const { return taken_.size(); }
    size_t redoable() const { return undone_.size(); }
    const std::vector<std::pair<int, int>>& taken() const { return taken_; }

    // ---- deal and shuffle
    // The first choice of kinds: consecutive tiles of the play order share a kind from a shuffled
    // deck of 37 (the 35 ordinary kinds, flowers, seasons), the deck used again after 37 pairs.
    void firstChoice();
    // Deals the kinds on the board again onto the tiles still on it, pair by pair onto tiles free
    // at that moment (as if clearing the board), which keeps it clearable. Clears the redo list.
    // Shuffles again from the play's generator until the board is proven clearable, as a deal is (at
    // most kProofShuffles tries; the last one stays when none is proven).
    void shuffle();
    int dealSplitPasses() const { return splitPasses_; }   // passes of the last deal that split a pair
    // A deal or shuffle that placed every pair on two tiles free at that moment (and met no board
    // without a free tile) carries its own proof: the order it placed them in clears the board. It
    // is a fact of the deal alone, whatever the solver can prove.
    bool dealProvesItself() const { return splitPasses_ == 0 && !forced_; }

    // ---- shuffles on record, so that a replay re-plays them without asking the solver
    // How many tries each shuffle so far took (1 .. kProofShuffles), in order, those a match or a
    // redo made included.
    const std::vector<int>& shuffleTries() const { return shuffleTries_; }
    // From now on each shuffle takes the next count of tries from the list instead of the proof.
    // When the list has run out, strict: the shuffle is broken; else it takes one try. A count
    // outside 1 .. kProofShuffles, or past a try that proves itself (where the proof always stops),
    // is broken too. A broken shuffle still shuffles, so the board stays whole.
    void followShuffles(std::vector<int> tries, bool strict);
    bool shufflesBroken() const { return followBroken_; }
    size_t shufflesFollowed() const { return followNext_; }   // counts taken from the list so far
    bool dealForced() const { return forced_; }            // the last deal met a board with no free tile

    // ---- for tests and tools: set a tile's picture (its kind follows)
    void setPicture(int i, int picture);

private:
    void shuffleOnce();
    bool dealtClearable() const;   // right after a deal or a shuffle
    void link();
    int rescue();
    Outcome settle();
    void take(int left, int right);

    std::vector<Tile> tiles_;
    std::vector<char> present_;
    std::vector<int> order_;
    std::vector<std::pair<int, int>> taken_;    // the undo stack, oldest first
    std::vector<std::pair<int, int>> undone_;   // the redo stack, last undone at the back
    // Per tile: the tiles that lie on it, and its left and right neighbours (by place, whether
    // on the board or not; the free rule asks which are still there).
    std::vector<std::vector<int>> above_, below_, left_, right_;
    int height_ = 0;
    Random random_;
    int splitPasses_ = 0;
    bool forced_ = false;
    std::vector<int> shuffleTries_;
    bool following_ = false, followStrict_ = false, followBroken_ = false;
    std::vector<int> follow_;
    size_t followNext_ = 0;
};

}  // namespace board
