#pragma once
// A level map as read from its file: a header of four little-endian 32-bit words (width, height, a
// word that is read and never used, layer count), then one byte per cell of each layer, row by row;
// a byte of 1 marks a tile. The tiles come in the order the board lists them: layer by layer from
// 0, in a layer column by column from 0, in a column from the top row down.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace board {

struct Pos {
    int x = 0, y = 0, z = 0;   // half-tile grid: column, row, layer
    bool operator==(const Pos& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Pos& o) const { return !(*this == o); }
};

struct LevelMap {
    using Tile = Pos;
    int width = 0;
    int height = 0;
    int unused = 0;     // the header word at offset 8
    int layers = 0;
    std::vector<Pos> tiles;

    static constexpr int kMaxSide = 36;
    static constexpr int kMaxTiles = 400;
    static constexpr size_t kHeaderBytes = 16;
    static constexpr size_t kMaxFileBytes = 1u << 20;   // what a reader of untrusted files accepts

    // Reads a map from bytes; false and the reason when they are outside the format (too short,
    // sides outside 1..36, a negative layer count, layers the file does not hold, more than 400
    // tiles, no tiles, an odd tile count). Never reads past size.
    static bool read(const uint8_t* bytes, size_t size, LevelMap& out, std::string& reason);
};

// The map's identity as 16 hex digits (FNV-1a over its sides, layers and tile places in order): a
// record names the map it was played on by it, so a play on another version of the map is told apart.
std::string digestOf(const LevelMap& map);

// Reads a whole file of at most LevelMap::kMaxFileBytes; false and the reason (a folder, missing,
// unreadable, empty, too large) otherwise.
bool readSmallFile(const std::string& path, std::vector<uint8_t>& out, std::string& reason,
                   size_t maxBytes = LevelMap::kMaxFileBytes);

}  // namespace board
