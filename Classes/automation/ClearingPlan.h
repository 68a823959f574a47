#pragma once
// A clearing plan for the board as it stands, on the board model: a depth-first search over the
// free pairs, best looking first (tiles stacked high and tiles with neighbours beside them), with
// the dead ends it has met remembered and a bound on its work. The moves are the model's own (its
// free rule, the rescue of a lone free tile); a move after which the model would shuffle is a dead
// end, as no plan can foresee a shuffle. The plan is kept and followed while the board goes the way
// it said; an undo, a shuffle or a player's own match makes a new one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Board.h"

class ClearingPlan {
public:
    // The next pair to take, as the model's tile numbers (the same tile keeps its number for the
    // whole play), or false when the search found no way (then any free pair will do).
    bool next(const board::Board& b, int& first, int& second);

    static constexpr long kBudget = 20000;   // moves tried before a plan is given up

private:
    bool build(const board::Board& b);
    bool search(size_t depth);
    std::string key(const board::Board& b) const;
    bool onPlan(const board::Board& b);

    std::vector<board::Board> levels_;   // the board at each depth of the search
    std::vector<board::Pos> start_;      // where each tile lay when the search began
    std::unordered_set<std::string> deadEnds_;
    std::vector<std::pair<int, int>> path_;
    long budget_ = 0;
    std::vector<std::pair<int, int>> plan_;
    size_t step_ = 0;
    size_t planTiles_ = 0;
    size_t failedAt_ = 0;   // tiles on the board when the last search gave up, 0 after a success
};
