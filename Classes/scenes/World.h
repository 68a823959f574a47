// Round selection: six round panels on two swiped pages, and the options, leaderboard, rate, help,
// daily challenge and statistics buttons.
#pragma once

#include "NuvLayer.h"

class World : public NuvLayer {
public:
    static World* create();
    static eng::Scene* createScene();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void touchDown(const eng::Vec2& point) override;
    void touchMove(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;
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
    eng::Node* roundArea(int n) const;   // the "round" child of panel n
    eng::Node* panel(int n) const;
};
