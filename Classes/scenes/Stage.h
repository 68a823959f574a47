// Stage selection of one round: 72 stage buttons on three swiped pages of 24, and the back,
// options, leaderboard, rate and help buttons. Opens the rating prompt when it is due.
#pragma once

#include "PagedLayer.h"

class Stage : public PagedLayer {
public:
    Stage();
    static Stage* create();
    static eng::Scene* createScene();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void touchDown(const eng::Vec2& point) override;
    void touchMove(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;
    eng::Node* spriteNumber(int value);

private:
    eng::Node* stageButton(int i) const;
    int stateOf(int i) const;
};
