#pragma once
// Whether some deal can clear a map at all, whatever kinds it gives the tiles. A deal decides only
// which tiles pair off, so the question is one of places: is there an order of taking the tiles two
// at a time, both free at that moment, that empties the board? The search plays the board's own
// moves on a board whose tiles are all of one kind (so any two free tiles make a pair), with the
// rescue of a lone free tile as a play does it. A map fails when every order ends on a board with a
// single free tile, as two tiles stacked on each other do from the start.
#include <cstdint>

#include "LevelMap.h"

namespace board {

enum class Clearable { Yes, No, Undecided };

// Searches at most nodeLimit boards; Undecided when the limit came first.
Clearable someDealClears(const LevelMap& map, uint64_t nodeLimit = 100000);

}   // namespace board
