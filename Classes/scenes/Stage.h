// Stage selection of one round: 72 stage buttons on three swiped pages of 24, and the back,
// options, leaderboard, rate and help buttons. Opens the rating prompt when it is due.
#pragma once

#include "NuvLayer.h"

class Stage : public NuvLayer {
public:
    static Stage* create();
    static eng::Scene* createScene();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void touchDown(const eng::Vec2& point) override;
    void touchMove(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;
    eng::Node* spriteNumber(int value);
    void pagePtColor();
    void pageMoveFinish();

    bool bTouchPage = false;
    bool bPageMove = false;
    float touchStartX = 0;
    int pageIndex = 0;
    int pressIndex = -1;
    int curRound = 0;
    int pageWidth = 1024;

private:
    eng::Node* stageButton(int i) const;
    int stateOf(int i) const;
};
