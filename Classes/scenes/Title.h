// The title: starts the music, prepares the banner and waits for the start button.
#pragma once

#include "NuvLayer.h"

class Title : public NuvLayer {
public:
    static Title* create();
    static eng::Scene* createScene();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void touchDown(const eng::Vec2& point) override;
    void touchMove(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;
};
