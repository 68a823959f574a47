#pragma once
// What the hint shows: a pair from a line that clears the board, found by the solver on the tiles
// still on it. When the board can no longer be cleared (the player's own moves made it so), no pair
// but how many undos bring back a board that can. The solver's work is bounded by boards searched,
// never by time, so every machine shows the same hint; a board the budget leaves undecided gets the
// model's plain hint (the first free pair in play order).
#include <cstdint>
#include <optional>
#include <utility>

#include "Board.h"

struct HintAdvice {
    enum class Kind { Pair, Dead, None };
    Kind kind = Kind::None;
    std::pair<int, int> pair{-1, -1};   // Pair: the two tiles
    int undos = -1;                     // Dead: undos that bring back a clearable board, -1 when none do
};

// Boards the solver may search for one verdict.
constexpr uint64_t kHintNodeBudget = 200000;
// Undo depths tried when the board is dead.
constexpr int kHintMaxUndos = 40;

// 1: clears, 0: cannot, -1: undecided within the budget. The first pair of the line into *first.
int clearsFrom(const board::Board& b, uint64_t nodeBudget, std::pair<int, int>* first = nullptr);

HintAdvice adviseHint(const board::Board& b, uint64_t nodeBudget = kHintNodeBudget);
