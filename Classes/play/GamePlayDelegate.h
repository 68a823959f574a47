#pragma once
// What the board tells the play scene: a pair was matched (the clock gains its bonus) and the board
// is cleared. Both have empty default bodies so a listener takes only what it needs.
class GamePlayDelegate {
public:
    virtual ~GamePlayDelegate() = default;
    virtual void gameClear_delegate() {}
    virtual void timeUp_delegate() {}
};
