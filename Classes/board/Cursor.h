#pragma once
// Where the keyboard's cursor may go on a board, as rules on the model alone: the play scene
// draws the cursor and the tests predict it with the same code.
//
// The cursor lies on a tile on top of its stack (no tile still on the board lies on it). The
// arrows go to the nearest such tile in their direction, as the eye sees the board: a tile's
// place on screen is 43 units a column and 58 a row (rows count upward), a layer lifting it 9 to
// the left and 8 up. Home, End, Tab and Shift+Tab walk the free tiles in reading order: top row
// first, left to right, the upper layer first where two share a place.
#include <vector>

#include "Board.h"

namespace board::cursor {

struct Point {
    float x = 0, y = 0;
};

Point screenPoint(const Pos& p);
// Whether tile i is on the board with nothing on it.
bool onTop(const Board& b, int i);
// The tiles on top of their stacks, and the free tiles, in reading order.
std::vector<int> topTiles(const Board& b);
std::vector<int> freeTiles(const Board& b);
// The nearest top tile from `from` in the direction (dx, dy), dy > 0 up; `from` when there is none.
int step(const Board& b, int from, int dx, int dy);
// The next (forward) or previous free tile after `from` in reading order, wrapping around; the
// first (last) free tile when `from` is not free. -1 when no tile is free.
int nextFree(const Board& b, int from, bool forward);
int firstFree(const Board& b);
int lastFree(const Board& b);
// Where the cursor goes when its tile may have left or been covered: `at` itself while it is on
// top; else the top tile nearest to where `at` lay (a free one before a blocked one at the same
// distance); the first free tile when `at` is -1; -1 on an empty board.
int settle(const Board& b, int at);

}  // namespace board::cursor
