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

}  // namespace eng
