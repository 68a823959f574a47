// The daily challenge: a month calendar of the days done with their stars, the run of days in a
// row, and the button that plays today's deal. The arrows page through earlier months.
#pragma once

#include "NuvPopup.h"

class PopupDaily : public NuvPopup {
public:
    static PopupDaily* createPopup();
    bool init() override;
    void onEnter() override;
    void touchDown(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;

    int shownYear = 0, shownMonth = 0;

private:
    void fillMonth();
    void playToday();
};
