/*
 * Holds plain values that are copied freely and own nothing. Rect is built from Vec2 and Size, and
 * AffineTransform maps both points and rectangles, so the geometry types depend on one another
 * while the colours stand apart. Short operations are inline here; the constants and longer
 * methods are defined in the source file. Comparisons are exact, without a tolerance, so values
 * reached by different float arithmetic may differ.
 */
#pragma once
// The small value types every engine folder shares: points, sizes, rectangles, colours and the 2D
// affine transform. Design units, y up, origin at the bottom left of the visible area.
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not checked: zero gives infinities or NaN, so callers rule it out first.
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    // Written through == so that the two cannot disagree when a field is added.
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const;
    float distance(const Vec2& o) const { return (*this - o).length(); }

    // A class is incomplete inside its own body, so constants of its own type can only be declared
    // here and are defined elsewhere.
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
};
// Lets the factor stand on the left as well, as in 2 * v.
inline Vec2 operator*(float s, const Vec2& v) { return v * s; }

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    Size operator*(float s) const { return {width * s, height * s}; }
    static const Size ZERO;
};

// Stores a corner and a size, so the far edges are computed on demand. The methods expect width
// and height not to be negative; with a width of -5 the max edge lies left of the min edge and no
// point is inside.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    // For x 10 and width 4 the middle is 12.
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    bool containsPoint(const Vec2& p) const;                // borders count as inside
    bool intersectsRect(const Rect& r) const;               // touching edges count
    Rect unionWithRect(const Rect& r) const;
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    static const Rect ZERO;
};

// A default colour is white, not black. Channels are bytes, so float results have to be scaled and
// rounded before they are stored.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, GRAY;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }
};

// Channels are floats with 1 as the default, and nothing clamps them to a range.
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct AffineTransform {
    // The defaults form the identity, so a fresh transform leaves points where they are.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // With a and d 2, tx 10 and ty 0, the point (3, 4) becomes (16, 8).
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Rect apply(const Rect& r) const;                        // axis-aligned bounds of the transformed rect
    // this first, then `parent`: concat(child, parent) maps child space into the parent's parent.
    AffineTransform concat(const AffineTransform& parent) const;
    // The identity result looks like a normal inverse, so a caller that must notice a flattened
    // transform, such as scale 0, has to test for it beforehand.
    AffineTransform invert() const;                         // identity when not invertible
    bool operator==(const AffineTransform& o) const;
    static const AffineTransform IDENTITY;
};

}  // namespace eng
