/*
 * Turns board places into screen points and picks the cursor's tile from them. Every choice starts
 * from the top tiles or the free tiles, sorted into reading order, so the result does not depend
 * on the play order, which undo changes. Arrow steps and settling compare screen distances, while
 * the walk over free tiles uses the sorted list alone. Nothing is kept between calls; the caller
 * holds the cursor and passes it in.
 */
#include "Cursor.h"

#include <algorithm>
#include <cmath>

namespace board::cursor {

Point screenPoint(const Pos& p) {
    return Point{43.0f * static_cast<float>(p.x) - 9.0f * static_cast<float>(p.z),
                 58.0f * static_cast<float>(p.y) + 8.0f * static_cast<float>(p.z)};
}

bool onTop(const Board& b, int i) {
    // The range is tested first, so a cursor of -1 may be passed in and is simply not on top.
    if (i < 0 || static_cast<size_t>(i) >= b.size() || !b.onBoard(i)) return false;
    for (int t : b.above(i))
        if (b.onBoard(t)) return false;
    return true;
}

namespace {

bool readsBefore(const Board& b, int a, int c) {
    const Pos& p = b.tile(a).pos;
    const Pos& q = b.tile(c).pos;
    if (p.y != q.y) return p.y > q.y;
    if (p.x != q.x) return p.x < q.x;
    if (p.z != q.z) return p.z > q.z;
    // The tile number settles what is left, so no two tiles tie and the sort has one possible
    // result.
    return a < c;
}

std::vector<int> sorted(const Board& b, std::vector<int> tiles) {
    std::sort(tiles.begin(), tiles.end(), [&b](int a, int c) { return readsBefore(b, a, c); });
    return tiles;
}

}  // namespace

std::vector<int> topTiles(const Board& b) {
    std::vector<int> out;
    for (int i : b.order())
        if (onTop(b, i)) out.push_back(i);
    return sorted(b, std::move(out));
}

std::vector<int> freeTiles(const Board& b) {
    std::vector<int> out;
    for (int i : b.order())
        if (b.isFree(i)) out.push_back(i);
    return sorted(b, std::move(out));
}

int step(const Board& b, int from, int dx, int dy) {
    if (from < 0 || static_cast<size_t>(from) >= b.size()) return from;
    const Point f = screenPoint(b.tile(from).pos);
    int best = from;
    float bestScore = 0;
    for (int t : topTiles(b)) {
        if (t == from) continue;
        const Point p = screenPoint(b.tile(t).pos);
        // Distance in the arrow's direction, negative for tiles behind. One layer shifts a tile by
        // only 9 or 8 units, so a tile in the same column one layer higher does not count as lying
        // to the left.
        const float along = (p.x - f.x) * static_cast<float>(dx) + (p.y - f.y) * static_cast<float>(dy);
        // a tile a little aside is not "in that direction": it must lie at least a quarter tile on
        if (along < 10) continue;
        const float across = std::fabs((p.x - f.x) * static_cast<float>(dy)) + std::fabs((p.y - f.y) * static_cast<float>(dx));
        // Straying sideways costs double: going right, a tile 86 units straight ahead scores 86
        // and beats one 43 ahead and 58 aside, which scores 43 + 116 = 159.
        const float score = along + 2 * across;
        if (best == from || score < bestScore || (score == bestScore && readsBefore(b, t, best))) {
            best = t;
            bestScore = score;
        }
    }
    return best;
}

int nextFree(const Board& b, int from, bool forward) {
    const std::vector<int> tiles = freeTiles(b);
    if (tiles.empty()) return -1;
    const auto it = std::find(tiles.begin(), tiles.end(), from);
    if (it == tiles.end()) return forward ? tiles.front() : tiles.back();
    const size_t at = static_cast<size_t>(it - tiles.begin());
    const size_t n = tiles.size();
    // Adding n - 1 steps back without going below zero in an unsigned type: with 5 tiles, index 0
    // goes back to (0 + 4) % 5 = 4.
    return tiles[forward ? (at + 1) % n : (at + n - 1) % n];
}

int firstFree(const Board& b) {
    const std::vector<int> tiles = freeTiles(b);
    return tiles.empty() ? -1 : tiles.front();
}

int lastFree(const Board& b) {
    const std::vector<int> tiles = freeTiles(b);
    return tiles.empty() ? -1 : tiles.back();
}

int settle(const Board& b, int at) {
    if (onTop(b, at)) return at;
    if (at < 0 || static_cast<size_t>(at) >= b.size()) {
        const int first = firstFree(b);
        if (first >= 0) return first;
        const std::vector<int> tops = topTiles(b);
        return tops.empty() ? -1 : tops.front();
    }
    const Point f = screenPoint(b.tile(at).pos);
    int best = -1;
    float bestDistance = 0;
    bool bestFree = false;
    for (int t : topTiles(b)) {
        const Point p = screenPoint(b.tile(t).pos);
        const float d = std::hypot(p.x - f.x, p.y - f.y);
        const bool free = b.isFree(t);
        // Distances within half a unit count as equal: a free tile at 86.4 replaces a blocked one
        // at 86.0, but between two free or two blocked tiles the earlier in reading order stays.
        if (best < 0 || d < bestDistance - 0.5f || (std::fabs(d - bestDistance) <= 0.5f && free && !bestFree)) {
            best = t;
            bestDistance = d;
            bestFree = free;
        }
    }
    return best;
}

}  // namespace board::cursor
