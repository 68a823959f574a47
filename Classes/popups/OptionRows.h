// The five option rows (music, sound, zoom, theme, tile set) that the options popup and the pause
// popup share: the same nodes under the panel's child "node", the same behaviour, and the same
// saving when the popup goes away.
#pragma once

#include <string>

#include "engine/eng.h"

class NuvPopup;

class OptionRows {
public:
    // Finds the rows under node; call once the popup's layout is loaded.
    void attach(NuvPopup* popup, eng::Node* node);
    // The entering steps after the fade-in: check boxes, preview timelines, current theme and tile.
    void enter();
    // The release on a row's arrow: true when one of the four arrows took the point.
    bool releaseArrows(const eng::Vec2& point);
    // The release on a check box: true when one took the point.
    bool releaseChecks(const eng::Vec2& point);
    void pressArrows(const eng::Vec2& point) const;   // the pressed look of the first arrow hit
    void restoreArrows() const;
    // The leaving step: analytics events for theme and tile set, then the options are saved.
    void leave();

    void setBgm();
    void setSound();
    void setAutoZoom();
    void setTheme(int delta);
    void setTile(int delta);

    bool themeTouched = false;
    bool tileTouched = false;
    eng::ui::ActionTimeline* themeTimeline = nullptr;   // owned by the node it runs on
    eng::ui::ActionTimeline* tileTimeline = nullptr;

private:
    eng::Node* find(const char* name) const;
    NuvPopup* popup_ = nullptr;
    eng::Node* node_ = nullptr;
};
