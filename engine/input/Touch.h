#pragma once
// One finger (or the mouse, id 0) from its start to its end. Locations in design units of the
// visible area, y up.
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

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
