#pragma once
// An exact solver for a dealt board with every kind in sight: can the board be cleared by taking
// free pairs of one kind? Free means what the game's tiles mean by it: nothing on top, even by
// half a tile, and the left or the right side empty.
//
// Depth-first search over the sets of tiles still on the board, with two things that make it fast:
// - memoisation: a set of tiles already shown to be stuck is never searched again (the table keeps
//   the whole set, not only its hash, so the answer stays exact);
// - the safe reduction: when every tile of a kind still on the board is free, taking them all is
//   never wrong (taking tiles only frees others, and those tiles can match nothing else), so that
//   step is made without branching.
#include <cstdint>
#include <utility>
#include <vector>

struct SolverTile {
    int x, y, z, type;
};

struct SolveResult {
    bool solvable = false;
    bool decided = true;                    // false when the node limit was reached first
    uint64_t nodes = 0;                     // states expanded
    std::vector<std::pair<int, int>> moves; // a clearing order, as indices into the tiles
};

class Solver {
public:
    explicit Solver(std::vector<SolverTile> tiles);
    SolveResult solve(uint64_t nodeLimit = 50'000'000);

private:
    struct Memo;
    bool search(Memo& memo);
    void take(int t);
    void putBack(int t);
    bool isFree(int t) const { return covers_[t] == 0 && (lefts_[t] == 0 || rights_[t] == 0); }

    std::vector<SolverTile> tiles_;
    int kinds_ = 0;
    std::vector<int> kindOf_;                   // tile -> dense kind number
    std::vector<std::vector<int>> tilesOfKind_;
    // for each tile: the tiles it covers, the tiles it is the left / right neighbour of
    std::vector<std::vector<int>> coversOf_, leftOf_, rightOf_;
    std::vector<int> covers_, lefts_, rights_;  // counts of present blockers
    std::vector<uint8_t> present_;
    std::vector<uint64_t> bits_;                // present tiles as a bit set
    std::vector<uint64_t> zobrist_;
    uint64_t hash_ = 0;
    int remaining_ = 0;
    uint64_t nodes_ = 0, limit_ = 0;
    bool aborted_ = false;
    std::vector<std::pair<int, int>> path_;
};
