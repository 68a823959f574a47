/*
 * Loads maps by name and plays one to the end on the board model, returning the finished play as
 * JSON. Callers load the maps first, then pass one with a deal and a step.
 */
#include "MakePlays.h"

#include "Play.h"
#include "Replay.h"

namespace playmaker {

bool loadMaps(const std::string& dir, const std::vector<std::string>& names, std::map<std::string, board::LevelMap>& out,
              std::string& reason) {
    for (const std::string& name : names) {
        std::vector<uint8_t> bytes;
        const std::string path = dir + "/" + name + ".map";
        board::LevelMap map;
        if (!board::readSmallFile(path, bytes, reason) || !board::LevelMap::read(bytes.data(), bytes.size(), map, reason)) {
            reason = path + ": " + reason;
            return false;
        }
        out[name] = std::move(map);
    }
    return true;
}

// The step runs from 2.00 to 3.17 seconds and repeats every 40 deals: 10045 gives 2.0 + 0.03 * 5 =
// 2.15.
double stepFor(uint32_t deal) { return 2.0 + 0.03 * (deal % 40); }

std::string clearingReplay(const board::LevelMap& map, const std::string& name, uint32_t deal, double step) {
    board::Play play(map, name, static_cast<long>(deal));
    double t = 1.0;
    // The guard ends a play that never clears: 144 tiles allow 576 passes.
    for (int guard = 0; guard < 4 * static_cast<int>(map.tiles.size()) && !play.cleared(); ++guard) {
        const auto pair = play.board().hint();
        if (!pair) break;
        play.setTime(t);
        play.pair(pair->first, pair->second);
        t += step;
    }
    if (!play.cleared()) return {};
    play.advance(board::kScoreDelay + 0.01);
    return board::toJson(board::recordOf(play));
}

}  // namespace playmaker
