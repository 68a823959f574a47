// The one place the service meets the game's board model: a map is accepted, a replay is played.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace mserver {

struct ModelResult {
    bool ok = false;          // the replay could be played to its end
    std::string reason;       // when not
    bool cleared = false;
    long long score = 0;
    double elapsed = 0;
};

bool modelAcceptsMap(const std::vector<uint8_t>& mapBytes, std::string& why);
ModelResult modelReplay(const std::vector<uint8_t>& mapBytes, const nlohmann::json& replay);

}  // namespace mserver
