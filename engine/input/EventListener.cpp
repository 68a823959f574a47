/*
 * Creates listeners already autoreleased, so a caller keeps one by retaining it or by adding it to
 * the dispatcher, which holds its own reference.
 */
#include "engine/input/EventListener.h"

namespace eng {

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

EventListenerMouse* EventListenerMouse::create() {
    auto* l = new EventListenerMouse();
    l->autorelease();
    return l;
}

}  // namespace eng
