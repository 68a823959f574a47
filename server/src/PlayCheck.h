// What the service knows of a submitted play: the replay is read with the game's own strict
// reader, then re-played on the game's board model with the shipped map, and only what the model
// computes is kept (the claimed score and time must be what the moves give).
//
// Maps are read once at start from the maps folder, by the names the game uses ("R_S" for round R
// and stage S, both from 0). A replay names a map only through that table: no path is ever made
// from what a client sends.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "LevelMap.h"

namespace mserver {

struct PlayVerdict {
    bool valid = false;
    std::string reason;     // why not, in words a player's client can show
    int round = -1;         // from 0, as in the map name
    int stage = -1;
    uint32_t deal = 0;
    long long score = 0;    // as the model computes it
    double elapsed = 0;
    std::string canonical;  // the replay written out again by the model: one text per play
};

class PlayChecker {
public:
    // Reads every "R_S.map" of the folder; false (with the reason) when one is broken or none is there.
    bool loadMaps(const std::string& dir, std::string& error);
    size_t mapCount() const { return maps_.size(); }

    PlayVerdict check(std::string_view replayJson) const;

private:
    std::map<std::string, board::LevelMap> maps_;
};

// A valid calendar date written "YYYY-MM-DD"; days is set to the days since 1970-01-01.
bool parseDate(const std::string& text, long long& days);

}  // namespace mserver
