// The pause popup of the play scene: resume, replay, menu, and the same option rows as the options.
#pragma once

#include "OptionsPopup.h"

class PopupPause : public OptionsPopup {
public:
    static PopupPause* createPopup();
    bool init() override;
    void onEnter() override;
    void touchDown(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;
};
