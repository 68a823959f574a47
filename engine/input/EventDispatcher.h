#pragma once
// Input reaches the game in two halves: the platform queues touches and keys as they arrive, and
// the director delivers the queue at the input step of the next frame. Nothing is delivered while a
// scene transition runs (what arrives then is dropped).
#include <cstddef>
#include <map>
#include <vector>

#include "engine/core/Types.h"
#include "engine/input/Event.h"

namespace eng {

class EventListener;
class Node;
class Touch;

class EventDispatcher {
public:
    ~EventDispatcher();

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);   // retains the listener
    void removeEventListenersForTarget(Node* node);
    void removeEventListener(EventListener* listener);
    void removeAllEventListeners();
    size_t getListenerCount() const;

    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    struct TouchPoint {
        int id = 0;
        Vec2 location;                                      // design units of the visible area, y up
    };
    void queueTouches(TouchPhase phase, std::vector<TouchPoint> points);
    void queueKey(EventKeyboard::KeyCode code, bool pressed);
    void queueScroll(const Vec2& location, float amount);   // the wheel, in notches (EventMouse)
    size_t queuedCount() const { return queue_.size(); }

    // The input step: delivers (or, with deliver false, drops) everything queued so far.
    void dispatchQueued(bool deliver = true);
    const std::map<int, Touch*>& activeTouches() const { return touches_; }

private:
    struct Queued {
        bool isKey = false;
        bool isScroll = false;                              // location in points[0], amount in scroll
        float scroll = 0;
        TouchPhase phase = TouchPhase::Began;
        std::vector<TouchPoint> points;
        EventKeyboard::KeyCode key = EventKeyboard::KeyCode::KEY_NONE;
        bool pressed = false;
    };
    void dispatchTouches(TouchPhase phase, const std::vector<TouchPoint>& points);
    void dispatchKey(EventKeyboard::KeyCode key, bool pressed);
    void dispatchScroll(const Vec2& location, float amount);
    std::vector<EventListener*> listenersInOrder(int type);   // retained copies, top-most node first
    void compact();

    std::vector<EventListener*> listeners_;                 // retained
    std::vector<Queued> queue_;
    std::map<int, Touch*> touches_;                         // retained, by id, from began to ended
    int dispatching_ = 0;
};

}  // namespace eng
