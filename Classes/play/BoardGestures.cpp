/*
 * Turns touches, wheel notches and table taps into pans and zooms of the board. The secondary
 * pointer is handled apart from the fingers, which are kept by id until lifted; two of them form a
 * pinch, and each move is measured against the last centre and distance. The result of touch()
 * tells the caller when finger 0 belongs to a gesture.
 */
#include "BoardGestures.h"

#include <cmath>

#include "GamePlay.h"
#include "engine/input/Touch.h"

using eng::Vec2;

namespace {
float distance(const Vec2& a, const Vec2& b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

bool BoardGestures::touch(Phase phase, int id, const Vec2& p, GamePlay* board, bool open) {
    if (id == eng::kSecondaryPointer) {
        if (phase == Phase::Began) {
            panning_ = open;
            panLast_ = p;
        } else if (phase == Phase::Moved && panning_) {
            if (board) board->panBoard(p - panLast_);
            panLast_ = p;
        } else if (phase == Phase::Ended || phase == Phase::Cancelled) {
            panning_ = false;
        }
        return true;
    }
    const bool first = id == 0;
    switch (phase) {
    case Phase::Began:
        if (!open) {
            fingers_.erase(id);
            return false;
        }
        fingers_[id] = p;
        // A third finger is recorded but does not join or restart a running pinch.
        if (!pinch_ && fingers_.size() == 2) {
            pinch_ = true;
            auto it = fingers_.begin();
            pinchIds_[0] = it->first;
            pinchIds_[1] = (++it)->first;
            lastDistance_ = distance(fingers_[pinchIds_[0]], fingers_[pinchIds_[1]]);
            lastCentre_ = (fingers_[pinchIds_[0]] + fingers_[pinchIds_[1]]) / 2;
            if (onPinchStart) onPinchStart();
        }
        return first && pinch_;
    case Phase::Moved: {
        auto it = fingers_.find(id);
        if (it == fingers_.end()) return false;
        it->second = p;
        if (pinch_ && (id == pinchIds_[0] || id == pinchIds_[1])) {
            const Vec2 a = fingers_[pinchIds_[0]], b = fingers_[pinchIds_[1]];
            const Vec2 centre = (a + b) / 2;
            const float d = distance(a, b);
            if (open && board) {
                board->panBoard(centre - lastCentre_);
                // The zoom is a ratio: fingers going from 100 to 120 apart give 1.2. Distances of
                // 1 or less are skipped, so the divisor never nears zero.
                if (lastDistance_ > 1 && d > 1) board->zoomBoard(centre, d / lastDistance_);
            }
            // Updated even while a popup blocks the view, otherwise the board would jump once it
            // closes.
            lastCentre_ = centre;
            if (d > 1) lastDistance_ = d;
        }
        return first && (pinch_ || swallowFirst_);
    }
    case Phase::Ended:
    case Phase::Cancelled: {
        // Read before the state is cleared below, so the lift that ends a pinch still counts as
        // part of it.
        const bool taken = first && (pinch_ || swallowFirst_);
        fingers_.erase(id);
        if (pinch_ && (id == pinchIds_[0] || id == pinchIds_[1])) {
            pinch_ = false;
            // the finger left down does nothing until it is lifted too
            swallowFirst_ = fingers_.count(0) > 0;
        }
        if (first) swallowFirst_ = false;
        return taken;
    }
    }
    return false;
}

void BoardGestures::scroll(const Vec2& p, float notches, GamePlay* board) const {
    if (board && std::isfinite(notches)) board->zoomBoard(p, std::pow(kWheelStep, notches));
}

bool BoardGestures::tableTap(const Vec2& p, uint64_t frame) {
    const bool twice = haveTap_ && frame >= lastTapFrame_ && frame - lastTapFrame_ <= kDoubleTapFrames &&
                       distance(p, lastTap_) <= kDoubleTapDistance;
    // A completed double tap is used up: with taps at frames 0, 10 and 20 in one place, only the
    // second returns true.
    haveTap_ = !twice;
    lastTap_ = p;
    lastTapFrame_ = frame;
    return twice;
}
