// Cleared plays made on the board model, for the service's tests and its load benchmark: the
// hint's pair is taken every `step` seconds until the board is empty, and the play's record is
// written as the game writes it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "LevelMap.h"

namespace playmaker {

// Reads DIR/R_S.map for the names given; false and the reason when one cannot be read.
bool loadMaps(const std::string& dir, const std::vector<std::string>& names, std::map<std::string, board::LevelMap>& out,
              std::string& reason);

// The replay text (one line of JSON) of a clear of the map with the deal; empty when the model
// could not clear it (it always can: a board with no free pair is shuffled).
std::string clearingReplay(const board::LevelMap& map, const std::string& name, uint32_t deal, double step);

// The seconds between pairs for a deal: spread so that plays score differently.
double stepFor(uint32_t deal);

}  // namespace playmaker
