// Until the board model is a library of its own, nothing can be verified: every play is refused.
#include "ModelCheck.h"

namespace mserver {

bool modelAcceptsMap(const std::vector<uint8_t>& mapBytes, std::string& why) {
    if (mapBytes.size() < 16) {
        why = "shorter than a map header";
        return false;
    }
    return true;
}

ModelResult modelReplay(const std::vector<uint8_t>&, const nlohmann::json&) {
    ModelResult r;
    r.reason = "the board model is not built into this server";
    return r;
}

}  // namespace mserver
