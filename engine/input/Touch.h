#pragma once
// One finger (or the mouse, id 0) from its start to its end. Locations in design units of the
// visible area, y up. Ids: 0 is the mouse's left button or the first finger, fingers have small ids
// of their own (below kSecondaryPointer), and a drag with the mouse's right or middle button is the
// touch kSecondaryPointer (no game presses anything with it; the play pans the board).
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

constexpr int kSecondaryPointer = 11;

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(const Vec2& location) { previous_ = location_; location_ = location; }

private:
    Touch() = default;
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

}  // namespace eng
