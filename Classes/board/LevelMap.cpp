/*
 * Reads a level map from bytes, loads small files whole, and computes a digest of a map. The map
 * reader checks the header before it touches any cell, then collects the tiles in a fixed order
 * that the digest also depends on. Both readers report failure by returning false with a reason
 * and leave their output empty, so a caller never sees half a result.
 */
#include "LevelMap.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace board {

namespace {

int32_t readInt32(const uint8_t* p) {
    // Lowest byte first, whatever the machine's own order: 2, 1, 0, 0 gives 258. Each byte is
    // widened to unsigned before the shift, as a high byte of 128 or more would overflow a signed
    // int.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool LevelMap::read(const uint8_t* bytes, size_t size, LevelMap& out, std::string& reason) {
    out = LevelMap();
    if (!bytes || size < kHeaderBytes) {
        reason = "the header needs 16 bytes, the file has " + std::to_string(bytes ? size : 0);
        return false;
    }
    const int32_t w = readInt32(bytes), h = readInt32(bytes + 4), l = readInt32(bytes + 12);
    if (w < 1 || w > kMaxSide) {
        reason = "width " + std::to_string(w) + " is outside 1..36";
        return false;
    }
    if (h < 1 || h > kMaxSide) {
        reason = "height " + std::to_string(h) + " is outside 1..36";
        return false;
    }
    if (l < 0) {
        reason = "layer count " + std::to_string(l) + " is negative";
        return false;
    }
    const uint64_t layerBytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    // Cannot overflow: a layer has at most 36 x 36 = 1296 cells and the count fits 31 bits. This
    // must come after the range checks. Bytes past the last layer are ignored.
    const uint64_t need = kHeaderBytes + layerBytes * static_cast<uint64_t>(l);
    if (need > size) {
        reason = std::to_string(l) + " layers of " + std::to_string(w) + " x " + std::to_string(h) + " need " +
                 std::to_string(need) + " bytes, the file has " + std::to_string(size);
        return false;
    }
    out.width = w;
    out.height = h;
    out.unused = readInt32(bytes + 8);
    out.layers = l;
    for (int z = 0; z < l; ++z) {
        const uint8_t* layer = bytes + kHeaderBytes + layerBytes * static_cast<uint64_t>(z);
        for (int c = 0; c < w; ++c) {
            // Layer by layer, column by column, each from the highest row down: 3 columns by 2
            // rows visits cells 3, 0, 4, 1, 5, 2. This order gives the tiles their numbers, so
            // changing it would make recorded replays name other tiles.
            for (int r = h - 1; r >= 0; --r) {
                if (layer[r * w + c] != 1) continue;
                // Tested before adding, so exactly 400 tiles pass and the next one fails the map.
                if (out.tiles.size() == static_cast<size_t>(kMaxTiles)) {
                    reason = "more than 400 tiles";
                    out = LevelMap();
                    return false;
                }
                out.tiles.push_back(Pos{c, r, z});
            }
        }
    }
    // A layer count of zero passes the header checks and ends here.
    if (out.tiles.empty()) {
        reason = "no tiles";
        out = LevelMap();
        return false;
    }
    // Tiles leave the board in pairs, so an odd count could never be cleared.
    if (out.tiles.size() % 2 != 0) {
        reason = "odd tile count " + std::to_string(out.tiles.size());
        out = LevelMap();
        return false;
    }
    return true;
}

bool readSmallFile(const std::string& path, std::vector<uint8_t>& out, std::string& reason, size_t maxBytes) {
    out.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        reason = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    // Opening a folder for reading can succeed and fail only at the first read, so it is caught
    // here with a clearer reason.
    if (S_ISDIR(st.st_mode)) {
        reason = "is a folder, not a file";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        reason = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    // Read at most one byte past the limit, so that /dev/zero and the like end at once.
    char buf[65536];
    size_t n;
    bool tooLarge = false;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // Counted while reading, because the size stat gives for a device says nothing about how
        // much it will deliver. A file of exactly maxBytes passes.
        if (out.size() + n > maxBytes) {
            tooLarge = true;
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    // Asked before fclose, after which the stream may not be used.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (tooLarge) {
        out.clear();
        reason = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    if (failed) {
        out.clear();
        reason = "cannot be read";
        return false;
    }
    if (out.empty()) {
        reason = "empty file";
        return false;
    }
    return true;
}

std::string digestOf(const LevelMap& map) {
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](int v) {
        for (int b = 0; b < 4; ++b) {
            // Takes the value's bytes lowest first by shifting, so the digest is the same on every
            // machine. The header's unused field is never added, so maps differing only there
            // share a digest.
            h ^= static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b));
            h *= 1099511628211ull;
        }
    };
    add(map.width);
    add(map.height);
    add(map.layers);
    for (const Pos& p : map.tiles) {
        add(p.x);
        add(p.y);
        add(p.z);
    }
    static const char* const hex = "0123456789abcdef";
    std::string out(16, '0');
    // Fills from the back, lowest four bits last, which keeps leading zeros and a length of 16.
    for (int i = 15; i >= 0; --i, h >>= 4) out[static_cast<size_t>(i)] = hex[h & 15];
    return out;
}

}  // namespace board
