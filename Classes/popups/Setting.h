// The options popup of the selection scenes: music, sound, zoom, theme, tile set, and the version.
#pragma once

#include "NuvPopup.h"
#include "OptionRows.h"

class Setting : public NuvPopup {
public:
    static Setting* createPopup();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void touchDown(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;
    eng::Node* body() const override { return childNamed(panel, "node"); }

    void setBgm() { rows.setBgm(); }
    void setSound() { rows.setSound(); }
    void setAutoZoom() { rows.setAutoZoom(); }
    void setTheme(int delta) { rows.setTheme(delta); }
    void setTile(int delta) { rows.setTile(delta); }

    OptionRows rows;
};
