#pragma once
#include "engine/core/Types.h"
// What a listener receives besides its data; stopping propagation keeps it from listeners below.
#include <cstdint>

namespace eng {

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, MOUSE };
    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    bool stopped_ = false;
};

class EventKeyboard : public Event {
public:
    // Back is 6: Escape and Backspace on desktop, the back gesture in the browser.
    enum class KeyCode : int {
        KEY_NONE = 0,
        KEY_BACK = 6,
        KEY_ESCAPE = 6,
        KEY_BACKSPACE = 7,
        KEY_ENTER,
        KEY_SPACE,
        KEY_LEFT_ARROW,
        KEY_RIGHT_ARROW,
        KEY_UP_ARROW,
        KEY_DOWN_ARROW,
        KEY_CTRL,
        KEY_SHIFT,
        KEY_ALT,
        KEY_TAB,
        KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
        KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
        KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
        KEY_HOME, KEY_END,
    };
    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), code_(code), pressed_(pressed) {}
    KeyCode getKeyCode() const { return code_; }
    bool isPressed() const { return pressed_; }

private:
    KeyCode code_;
    bool pressed_;
};

class EventTouch : public Event {
public:
    EventTouch() : Event(Type::TOUCH) {}
};

// The mouse wheel: a location in design units of the visible area (y up) and an amount in notches,
// positive away from the player (the way that zooms in).
class EventMouse : public Event {
public:
    EventMouse(const Vec2& location, float scroll) : Event(Type::MOUSE), location_(location), scroll_(scroll) {}
    Vec2 getLocation() const { return location_; }
    float getScroll() const { return scroll_; }

private:
    Vec2 location_;
    float scroll_;
};

}  // namespace eng
