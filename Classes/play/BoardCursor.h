#pragma once
// The keyboard's cursor on the board: an outline on one tile that the arrows, Home, End, Tab and
// Shift+Tab move (the rules of where it may go are the model's, board/Cursor.h) and Enter presses
// as a tap would. It is hidden until a key asks for it and hides again when a touch or the mouse
// is used. After every change of the board it settles on a nearby tile when its own left or was
// covered. The outline lies over the board's tiles and follows its tile's flights.
#include "Board.h"
#include "engine/input/Event.h"

class Card;
class GamePlay;
namespace eng { class Sprite; }

class BoardCursor {
public:
    BoardCursor() = default;
    ~BoardCursor();
    BoardCursor(const BoardCursor&) = delete;
    BoardCursor& operator=(const BoardCursor&) = delete;

    // A cursor key on the play scene (arrows, Home, End, Tab, Enter); false for any other key.
    bool key(GamePlay& game, eng::EventKeyboard::KeyCode code, bool shift);
    void hide(GamePlay& game);
    // The board changed (a match, undo, redo, rescue, shuffle): find the tile again.
    void follow(GamePlay& game);
    bool visible() const { return visible_; }
    // The tile under the cursor (the model's number) while it shows, else -1.
    int tile() const { return visible_ ? tile_ : -1; }
    int lastTile() const { return tile_; }

private:
    void moveTo(GamePlay& game, int tile);
    void place(GamePlay& game);
    void track(GamePlay& game);   // the outline onto its tile where it is now
    eng::Sprite* outline_ = nullptr;   // retained; its parent is the marked tile
    int tile_ = -1;
    bool visible_ = false;
    bool tracking_ = false;
};
