// Replays as a leaderboard server receives them: the strict reader and the check that re-plays the
// record on the stage maps of res/. Whatever the bytes, the check answers (never throws, never
// reads out of bounds); a record it reads writes back to the same text; a valid answer has a score
// the clock rules allow.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const board::FolderMaps maps(std::string(MAHJONG_SOURCE_DIR) + "/res");
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    board::Replay r;
    std::string reason;
    if (board::parseReplay(text, r, reason)) {
        board::Replay again;
        if (!board::parseReplay(board::toJson(r), again, reason) || board::toJson(again) != board::toJson(r))
            __builtin_trap();
    } else if (reason.empty()) {
        __builtin_trap();
    }
    const board::ReplayCheck c = board::checkReplay(text, maps);
    if (c.valid == !c.reason.empty()) __builtin_trap();
    if (c.valid && (c.score < 0 || c.score > board::kMaxScore || (!c.cleared && c.score != 0))) __builtin_trap();
    (void)board::toJson(c);
    return 0;
}
