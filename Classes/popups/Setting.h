// The options popup of the selection scenes: music, sound, zoom, theme, tile set, and the version.
#pragma once

#include "OptionsPopup.h"

class Setting : public OptionsPopup {
public:
    static Setting* createPopup();
    bool init() override;
    void onEnter() override;
    void touchDown(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;
};
