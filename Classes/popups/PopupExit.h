// "Quit?" with Yes and No; Yes ends the program.
#pragma once

#include "NuvPopup.h"

class PopupExit : public NuvPopup {
public:
    static PopupExit* createPopup();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void touchDown(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;
};
