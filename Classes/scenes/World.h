// Round selection: six round panels on two swiped pages, and the options, leaderboard, rate, help,
// daily challenge and statistics buttons.
#pragma once

#include "PagedLayer.h"

class World : public PagedLayer {
public:
    World();
    static World* create();
    static eng::Scene* createScene();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void touchDown(const eng::Vec2& point) override;
    void touchMove(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;

private:
    eng::Node* roundArea(int n) const;   // the "round" child of panel n
    eng::Node* panel(int n) const;
};
