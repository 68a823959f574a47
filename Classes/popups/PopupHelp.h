// The rules of play in the player's language, with one button to close.
#pragma once

#include <string>

#include "NuvPopup.h"

class PopupHelp : public NuvPopup {
public:
    static PopupHelp* createPopup();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void touchDown(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;

    static const std::string& helpText(int line, int slot);   // line 0..5, language slot 0..11
};
