#pragma once
// Where the board sits on screen: the fitted view (the position and scale that fit the tiles left
// on the board to the screen, animated as the board empties) and the player's own zoom and pan on
// top of it. The board node is placed at z * fittedPosition + pan with scale z * fittedScale, so z
// is 1 and the pan is zero at the fitted view; z runs from 1 to kMaxZoom. The pan is clamped so that
// some of the board (kKeepOnScreen units, or all of it when smaller) stays inside the visible band
// on each axis. All points are in the board layer's coordinates.
#include "engine/core/Types.h"

class BoardView {
public:
    static constexpr float kMaxZoom = 2.5f;
    static constexpr float kKeepOnScreen = 150;

    // The visible band of the layer: what the player can see of it.
    void setVisibleArea(const eng::Rect& area) { area_ = area; }
    // The board's box in the board node's own coordinates (the tiles left), for the clamp.
    void setBoardBox(const eng::Rect& box) { box_ = box; }

    // A new fitted view, reached in `seconds` (0: at once) with the player's zoom and pan kept.
    void setFitted(const eng::Vec2& position, float scale, float seconds);
    // The player's moves: at once, then clamped.
    void zoomAbout(const eng::Vec2& focus, float factor);
    void panBy(const eng::Vec2& delta);
    // Back to the fitted view (zoom 1, no pan) in `seconds`.
    void reset(float seconds);

    // Advances the animations; true while one still runs.
    bool step(float dt);
    bool animating() const { return fitTime_ < fitDuration_ || viewTime_ < viewDuration_; }

    // The board node's transform now.
    eng::Vec2 position() const { return position(fitPos(), zoom_, pan_); }
    float scale() const { return zoom_ * fitScale(); }
    float zoom() const { return zoom_; }
    eng::Vec2 pan() const { return pan_; }
    // Where a point of the board node lands now, and the board box's centre.
    eng::Vec2 toLayer(const eng::Vec2& boardPoint) const { return position() + boardPoint * scale(); }
    eng::Vec2 boxCentre() const;
    eng::Rect layerBox() const;                     // the board's box where it lies now

private:
    static eng::Vec2 position(const eng::Vec2& fitted, float zoom, const eng::Vec2& pan) { return fitted * zoom + pan; }
    eng::Vec2 fitPos() const;
    float fitScale() const;
    void clamp();                                   // the pan, for the fitted view being reached

    eng::Rect area_{0, 0, 1024, 768};
    eng::Rect box_{0, 0, 0, 0};
    // the fitted view: from, to, and the time into the change
    eng::Vec2 fitFrom_, fitTo_;
    float scaleFrom_ = 1, scaleTo_ = 1;
    float fitTime_ = 0, fitDuration_ = 0;
    // the player's view; while a reset runs, its start and the time into it
    float zoom_ = 1;
    eng::Vec2 pan_;
    float zoomFrom_ = 1;
    eng::Vec2 panFrom_;
    float viewTime_ = 0, viewDuration_ = 0;
};
