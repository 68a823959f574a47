#pragma once
// SDL's mouse, finger and key events as the engine's touches, keys and scrolls. The left mouse
// button is touch 0; a drag with the right or middle button is the touch kSecondaryPointer (the
// first of the two pressed, until it is released); the wheel is a scroll at the pointer, in notches,
// positive away from the player whatever the system's "natural" direction. A finger keeps its own SDL id while it is down when that id is a positive int not already
// in use and not kSecondaryPointer; otherwise it gets the smallest free id from 1, so no finger ever shares the mouse's ids or
// another finger's id. Escape, Backspace and the Android back button are the back key (6); held keys
// do not repeat.
#include <SDL.h>

#include <functional>
#include <map>
#include <vector>

#include "engine/input/EventDispatcher.h"

namespace eng {

class GLView;

class SdlInput {
public:
    using Phase = EventDispatcher::TouchPhase;
    using Point = EventDispatcher::TouchPoint;
    using TouchSink = std::function<void(Phase, std::vector<Point>)>;
    using KeySink = std::function<void(EventKeyboard::KeyCode, bool pressed)>;
    using ScrollSink = std::function<void(const Vec2& location, float amount)>;

    explicit SdlInput(const GLView* view);                 // into Director's event dispatcher
    SdlInput(const GLView* view, TouchSink touches, KeySink keys, ScrollSink scrolls = nullptr);

    bool handle(const SDL_Event& e);                        // false for an event that is not input
    static EventKeyboard::KeyCode keyFor(SDL_Keycode key);  // KEY_NONE for keys the game has no use for

private:
    Vec2 toDesign(float windowX, float windowY) const;     // window points (y down) to design units
    int fingerId(SDL_FingerID finger, bool begin);

    const GLView* view_;
    TouchSink touches_;
    KeySink keys_;
    ScrollSink scrolls_;
    bool mouseDown_ = false;
    int secondaryButton_ = 0;                               // the SDL button of the secondary drag, 0 when none
    Vec2 lastMouse_;
    std::map<SDL_FingerID, int> fingers_;                   // the fingers down and the ids they were given
};

}  // namespace eng
