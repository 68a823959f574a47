/*
 * Defines the shared constants and the longer geometry methods of the value types. Rectangles are
 * handled through their min and max edges, and transforms through the six coefficients that apply
 * uses, so concat and invert must keep to that same layout.
 */
#include "engine/core/Types.h"

#include <algorithm>
#include <cmath>

namespace eng {

const Vec2 Vec2::ZERO{0, 0};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0, 0};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};
const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};
const Color3B Color3B::GRAY{166, 166, 166};
const AffineTransform AffineTransform::IDENTITY{};

float Vec2::length() const { return std::sqrt(x * x + y * y); }

bool Rect::containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

// Two rectangles miss each other only if one ends before the other begins on some axis; the strict
// comparisons make shared edges count.
bool Rect::intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() || r.getMaxY() < getMinY());
}

// An empty rectangle still counts as a point: ZERO joined with (10, 10, 5, 5) gives (0, 0, 15,
// 15).
Rect Rect::unionWithRect(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX()), minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX()), maxY = std::max(getMaxY(), r.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect AffineTransform::apply(const Rect& r) const {
    // A rotation can make a different corner the extreme one, so four are mapped. A quarter turn
    // (a 0, b 1, c -1, d 0) takes (0, 0, 2, 1) to (-1, 0, 1, 2).
    const Vec2 corners[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                             apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::concat(const AffineTransform& p) const {
    // p(this(x)): the matrix product p * this.
    AffineTransform r;
    r.a = p.a * a + p.c * b;
    r.b = p.b * a + p.d * b;
    r.c = p.a * c + p.c * d;
    r.d = p.b * c + p.d * d;
    // The parent's matrix also acts on this offset: moving by 3 and then scaling by 2 gives tx 6.
    r.tx = p.a * tx + p.c * ty + p.tx;
    r.ty = p.b * tx + p.d * ty + p.ty;
    return r;
}

AffineTransform AffineTransform::invert() const {
    const float det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return IDENTITY;
    const float k = 1 / det;
    AffineTransform r;
    r.a = k * d;
    r.b = -k * b;
    r.c = -k * c;
    r.d = k * a;
    // The offset is undone after the scaling: for scale 2 and tx 10, k is 0.25 and the new tx is
    // -5, so 16 maps back to 3.
    r.tx = k * (c * ty - d * tx);
    r.ty = k * (b * tx - a * ty);
    return r;
}

bool AffineTransform::operator==(const AffineTransform& o) const {
    return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
}

}  // namespace eng
