#pragma once
// Listeners are tied to a node ("scene-graph priority"): they hear events only while the node is in
// the running scene, the top-most node first, and they go when the node is cleaned up.
#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/Event.h"

namespace eng {

class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ALL_AT_ONCE, KEYBOARD, MOUSE };
    Type getType() const { return type_; }
    Node* getNode() const { return node_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

protected:
    explicit EventListener(Type type) : type_(type) {}

private:
    friend class EventDispatcher;
    Type type_;
    Node* node_ = nullptr;                                  // not retained
    bool enabled_ = true;
    bool removed_ = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();
    using Callback = std::function<void(const std::vector<Touch*>&, Event*)>;
    Callback onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE) {}
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    using Callback = std::function<void(EventKeyboard::KeyCode, Event*)>;
    Callback onKeyPressed, onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

class EventListenerMouse : public EventListener {
public:
    static EventListenerMouse* create();
    using Callback = std::function<void(const Vec2& location, float scroll, Event*)>;
    Callback onScroll;   // the wheel; see EventMouse

private:
    EventListenerMouse() : EventListener(Type::MOUSE) {}
};

}  // namespace eng
