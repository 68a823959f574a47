// Level maps: the game's map reader, and for a map it accepts the whole board built from it (tiles,
// neighbour links, the deal), as a stage would be.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSetup.h"
#include "GamePlay.h"
#include "engine/core/Ref.h"
#include "engine/scene/Director.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUpOnce();
    LevelMap map;
    std::string reason;
    const bool ok = LevelMap::read(data, size, map, reason);
    if (!ok) {
        if (reason.empty() || !map.tiles.empty()) __builtin_trap();      // refused: a reason, no tiles
        return 0;
    }
    if (map.tiles.size() > static_cast<size_t>(LevelMap::kMaxTiles)) __builtin_trap();
    for (const LevelMap::Tile& t : map.tiles)
        if (t.x < 0 || t.x >= map.width || t.y < 0 || t.y >= map.height || t.z < 0 || t.z >= map.layers) __builtin_trap();

    if (GamePlay* board = GamePlay::createLayer()) {
        eng::RefPtr<GamePlay> keep = board;
        if (!board->buildBoard(data, size, "map/fuzz.map")) __builtin_trap();   // the reader accepted it
    }
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}
