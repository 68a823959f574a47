#pragma once
// Helpers for the tests of the board model alone (no engine): map bytes made in the test, the
// fixture maps, and a play carried to its clear.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Board.h"
#include "LevelMap.h"
#include "Play.h"

namespace model {

struct Cell {
    int x, y, z;
};

// Bytes of a level map: W, H, the unused word, L, then the layers.
inline std::vector<uint8_t> bytesOf(int w, int h, const std::vector<Cell>& tiles, int layers = -1) {
    if (layers < 0) {
        layers = 0;
        for (const Cell& t : tiles) layers = std::max(layers, t.z + 1);
    }
    std::vector<uint8_t> out(16 + static_cast<size_t>(w) * h * layers, 0);
    const int header[4] = {w, h, 0, layers};
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(header[i]) >> (8 * b));
    for (const Cell& t : tiles) out[16 + static_cast<size_t>(t.z) * w * h + t.y * w + t.x] = 1;
    return out;
}

inline board::LevelMap mapOf(const std::vector<uint8_t>& bytes) {
    board::LevelMap map;
    std::string reason;
    if (!board::LevelMap::read(bytes.data(), bytes.size(), map, reason)) ADD_FAILURE() << reason;
    return map;
}

inline board::LevelMap mapOf(int w, int h, const std::vector<Cell>& tiles) { return mapOf(bytesOf(w, h, tiles)); }

inline std::vector<uint8_t> fixtureBytes(const std::string& name) {
    std::ifstream in(std::string(MAHJONG_SOURCE_DIR) + "/tests/data/maps/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A board of these tiles with the given pictures in map order (kinds follow).
inline board::Board boardWith(int w, int h, const std::vector<Cell>& tiles, const std::vector<int>& pictures) {
    board::Board b(mapOf(w, h, tiles));
    for (size_t i = 0; i < pictures.size(); ++i) b.setPicture(static_cast<int>(i), pictures[i]);
    return b;
}

// Plays to the clear as a patient player would: the hinted pair, a shuffle when none is free;
// `step` seconds pass before every move. False when it gives up.
inline bool playToClear(board::Play& play, double step = 1.0, int maxMoves = 2000) {
    for (int m = 0; m < maxMoves && !play.cleared(); ++m) {
        play.advance(step);
        const auto h = play.board().hint();
        if (h) play.pair(h->first, h->second);
        else play.shuffle();
    }
    return play.cleared();
}

}  // namespace model
