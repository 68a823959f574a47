#pragma once
// One tile of the board as the player sees it. A Card is a 95 x 124 box without a picture of its
// own; its face is a child sprite. It shows what the board model says of its tile (place, kind,
// picture, whether it is free) and runs its own animations; the rules live in the model
// (board/Board.h), and the board view (GamePlay) decides what happens on a touch.
#include <vector>

#include "engine/core/Types.h"
#include "engine/scene/Sprite.h"

class Card : public eng::Sprite {
public:
    static Card* createWithData(int x, int y, int z);
    bool initWithData(int x, int y, int z);

    // Home position from the board origin; the tile waits on its off-screen point.
    void setCardPos(const eng::Vec2& origin);
    // New grid place; the tile moves home in 0.2 s.
    void setCardPos(const eng::Vec2& origin, int x, int y, int z);
    // Kind and picture; idx -1 leaves the tile without a face.
    void setCard(int tileSet, int type, int idx);

    int getX() const { return x; }
    int getY() const { return y; }
    int getZ() const { return z; }
    int getType() const { return type; }
    int getIdx() const { return idx; }
    int getState() const { return state; }
    bool bChoicedCard() const { return choiced; }
    const eng::Vec2& getV() const { return v; }
    void setMaxZ(int m) { maxZ = m; }

    void setFree(bool f) { free = f; }   // what the model's free rule says of this tile now
    bool bChoice() const { return free; }
    void outCard();                      // taken off the board
    void onBoard();

    void setChoice();                    // selection look
    void setChoiceFree(bool highlight);  // deselect and recolour
    void setCardColor(bool highlight);   // highlight mode or depth shading
    eng::Color3B boardColor(bool highlight) const;   // the colour setCardColor gives
    void setHint();                      // pink and white blink, 1.2 s
    // Refused touch: blue shake, the side neighbours shake; the face then fades to the board's colour.
    void choiceFail(const std::vector<Card*>& sides, bool highlight);
    void neightborsFail();               // the shake alone
    void setChoiceOut(const eng::Vec2& target, int dx);   // fly-out of a matched tile
    void cardVisibleFalse();
    void moveIn();                       // deal: fly home after 0.3 s per layer
    void moveOut();                      // shuffle: fly off after 0.3 s per layer
    void setCardUndo(int rows);          // return by undo
    void setCardZ();                     // drawing order from z, mapRows, y and x

    eng::Vec2 offScreenPoint() const;
    static int drawOrder(int x, int y, int z, int rows) { return 2 * (50 * z + rows - 1 - y) + x; }

    int tile = -1;          // the model's number of this tile (map order)
    int x = 0;
    int y = 0;
    int z = 0;
    int type = -1;          // 0..34 ordinary, 35 every flower, 39 every season
    int idx = -1;           // face picture 0..42
    int state = 2;          // 2 on the board, 3 taken out
    bool free = true;
    bool choiced = false;
    int maxZ = 0;
    int mapRows = 0;
    eng::Vec2 v;
    eng::Sprite* face = nullptr;
    eng::Sprite* shadow = nullptr;   // the soft shadow a raised tile casts on the tiles below it

    static constexpr float kWidth = 95;
    static constexpr float kHeight = 124;

protected:
    Card() = default;

private:
    void updateShadow();                 // shown for a tile above the table that is on the board
};
