#pragma once
// A dealt board as mahjong-tool deal prints it, read back for solve --deal:
// {"width":W,"height":H,"layers":L,"cards":[{"x","y","z","type"[,"idx"]},...]}
#include <string>
#include <vector>

#include "Solver.h"

// the largest deal file read, in bytes: far above any board's (400 cards take about 20 kB)
constexpr size_t kMaxDealFileBytes = size_t{1} << 20;

// Parses the text of a deal file into its cards in file order; false and the reason when it is not
// a deal (not JSON, a field missing or of the wrong kind, a card outside the board, two cards on one
// place, too many cards).
bool parseDeal(const std::string& text, std::vector<SolverTile>& out, std::string& reason);

// Reads and parses a deal file (at most kMaxDealFileBytes are read).
bool loadDeal(const std::string& path, std::vector<SolverTile>& out, std::string& reason);
