/*
 * Creates autoreleased touches whose three locations start equal, so getDelta() is zero at first.
 */
#include "engine/input/Touch.h"

namespace eng {

Touch* Touch::create(int id, const Vec2& location) {
    auto* t = new Touch();
    t->id_ = id;
    t->location_ = t->previous_ = t->start_ = location;
    t->autorelease();
    return t;
}

}  // namespace eng
