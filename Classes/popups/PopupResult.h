// The result of a cleared play: records the clear, shows score and time with the bests, reveals the
// earned stars one by one, and leads to the menu, a replay or the next stage.
#pragma once

#include "NuvPopup.h"

class PopupResult : public NuvPopup {
public:
    static PopupResult* createPopup();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void touchDown(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;
    void playStar();
    void playParticle(eng::Node* node);

    int starStep = 0;

private:
    void recordClear();
};
