// The statistics of the player's plays: a table of figures, overall and per round, and the daily
// challenges done, in the player's language; one button to close.
#pragma once

#include "NuvPopup.h"

class PopupStats : public NuvPopup {
public:
    static PopupStats* createPopup();
    bool init() override;
    void onEnter() override;
    void touchDown(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;

    // "m:ss" of tenths of a second; "-" for none
    static std::string clock(int tenths);

private:
    void fillTable();
};
