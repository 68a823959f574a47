/*
 * Combines two layers of motion into the board node's transform: a fitted view that setFitted
 * animates, and the player's zoom and pan on top. Both run on their own clocks, advanced by step,
 * and share the progress helper. The caller sets the board box before setFitted, because the pan
 * is clamped against that box and the fitted view being reached.
 */
#include "BoardView.h"

#include <algorithm>
#include <cmath>

using eng::Vec2;

namespace {
float lerp(float a, float b, float t) { return a + (b - a) * t; }
Vec2 lerp(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * t; }
// A zero duration counts as finished, so a change asked for at once shows its end value without a
// step.
float progress(float time, float duration) { return duration > 0 ? std::min(1.0f, time / duration) : 1.0f; }
bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

Vec2 BoardView::fitPos() const { return lerp(fitFrom_, fitTo_, progress(fitTime_, fitDuration_)); }

float BoardView::fitScale() const { return lerp(scaleFrom_, scaleTo_, progress(fitTime_, fitDuration_)); }

Vec2 BoardView::boxCentre() const { return toLayer(Vec2{box_.getMidX(), box_.getMidY()}); }

eng::Rect BoardView::layerBox() const {
    const Vec2 at = toLayer(box_.origin);
    return eng::Rect{at, box_.size * scale()};
}

void BoardView::setFitted(const Vec2& position, float scale, float seconds) {
    if (!finite(position) || !std::isfinite(scale) || scale <= 0) return;
    // The start is where the board is shown now, so a change made midway does not jump; both reads
    // must come before fitTime_ is zeroed.
    fitFrom_ = fitPos();
    scaleFrom_ = fitScale();
    fitTo_ = position;
    scaleTo_ = scale;
    fitTime_ = 0;
    fitDuration_ = std::max(0.0f, seconds);
    // A running reset rewrites the pan on every step, so clamping it here would be lost.
    if (viewTime_ >= viewDuration_) clamp();
}

void BoardView::zoomAbout(const Vec2& focus, float factor) {
    if (!finite(focus) || !std::isfinite(factor) || factor <= 0) return;
    viewDuration_ = 0;   // the player's move ends a reset on its way
    const float next = std::clamp(zoom_ * factor, 1.0f, kMaxZoom);
    // the board point under the focus stays under it
    const Vec2 fitted = fitPos();
    // On one axis: fitted 100, zoom 1, pan 0, focus 300 and next 2 give a pan of -300. The board
    // point at 200 then lands at 100 * 2 - 300 + 200 * 2 = 300, as before.
    pan_ = focus + (position(fitted, zoom_, pan_) - focus) * (next / zoom_) - fitted * next;
    zoom_ = next;
    clamp();
}

void BoardView::panBy(const Vec2& delta) {
    if (!finite(delta)) return;
    viewDuration_ = 0;
    pan_ += delta;
    clamp();
}

void BoardView::reset(float seconds) {
    zoomFrom_ = zoom_;
    panFrom_ = pan_;
    viewTime_ = 0;
    viewDuration_ = std::max(0.0f, seconds);
    if (viewDuration_ > 0) return;   // zoom_ and pan_ follow the animation in step()
    zoom_ = 1;
    pan_ = Vec2{};
}

bool BoardView::step(float dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (fitTime_ < fitDuration_) fitTime_ += dt;
    if (viewTime_ < viewDuration_) {
        viewTime_ += dt;
        const float t = progress(viewTime_, viewDuration_);
        zoom_ = lerp(zoomFrom_, 1.0f, t);
        pan_ = lerp(panFrom_, Vec2{}, t);
    }
    return animating();
}

void BoardView::clamp() {
    if (box_.size.width <= 0 || box_.size.height <= 0) return;
    // the box as it will be once the fitted view is reached
    const float s = zoom_ * scaleTo_;
    const Vec2 at = position(fitTo_, zoom_, pan_);
    const float left = at.x + box_.getMinX() * s, right = at.x + box_.getMaxX() * s;
    const float bottom = at.y + box_.getMinY() * s, top = at.y + box_.getMaxY() * s;
    auto keep = [](float lo, float hi, float areaLo, float areaHi) {
        // A board from -900 to 100 in an area from 0 needs 150 in view, so it is moved by 50.
        const float need = std::min(hi - lo, kKeepOnScreen);
        if (hi < areaLo + need) return areaLo + need - hi;
        if (lo > areaHi - need) return areaHi - need - lo;
        return 0.0f;
    };
    pan_.x += keep(left, right, area_.getMinX(), area_.getMaxX());
    pan_.y += keep(bottom, top, area_.getMinY(), area_.getMaxY());
}
