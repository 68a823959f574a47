#pragma once
// The player's gestures on the board's view, apart from the taps that take tiles: two fingers pinch
// (the zoom follows the change of their distance, about their centre) and drag (the board follows
// their centre); the secondary pointer (the mouse's right or middle button) drags the board; the
// wheel zooms about the pointer; two taps on the empty table, close in time and place, go back to
// the fitted view. Points in the board layer's coordinates.
#include <cstdint>
#include <functional>
#include <map>

#include "engine/core/Types.h"
#include "engine/input/EventDispatcher.h"

class GamePlay;

class BoardGestures {
public:
    using Phase = eng::EventDispatcher::TouchPhase;
    static constexpr float kWheelStep = 1.1f;        // the zoom of one notch of the wheel
    static constexpr uint64_t kDoubleTapFrames = 21; // about 0.35 s at 60 frames a second
    static constexpr float kDoubleTapDistance = 40;

    // Called when two fingers start a pinch (what the first finger began is to be dropped).
    std::function<void()> onPinchStart;

    // A touch of any id. With open false (a popup is up) nothing new starts and nothing moves the
    // view, but lifted fingers are still forgotten. True when the touch belongs to a gesture, so
    // finger 0 must not also press or take anything.
    bool touch(Phase phase, int id, const eng::Vec2& p, GamePlay* board, bool open);
    void scroll(const eng::Vec2& p, float notches, GamePlay* board) const;
    // A press of finger 0 on the empty table at a frame: true when it makes a double tap.
    bool tableTap(const eng::Vec2& p, uint64_t frame);
    bool pinching() const { return pinch_; }

private:
    std::map<int, eng::Vec2> fingers_;   // the fingers down, by id
    bool pinch_ = false;
    int pinchIds_[2] = {-1, -1};
    float lastDistance_ = 0;
    eng::Vec2 lastCentre_;
    bool swallowFirst_ = false;          // finger 0 outlived a pinch: its lift presses nothing
    bool panning_ = false;               // the secondary pointer is down
    eng::Vec2 panLast_;
    bool haveTap_ = false;
    eng::Vec2 lastTap_;
    uint64_t lastTapFrame_ = 0;
};
