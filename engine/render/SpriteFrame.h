#pragma once
// One picture inside a texture: its rectangle in texture pixels, whether the packer stored it turned
// 90 degrees clockwise, and how it sits in its untrimmed original (offset of the trimmed centre from
// the original centre, y up). Sizes in design units divide pixels by the texture's scale.
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // rectInPixels: x, y from the texture's top-left, size as the picture shows (unrotated).
    // scale: pixels per design unit; 0 takes the texture's own.
    static SpriteFrame* create(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                               const Vec2& offsetInPixels, const Size& originalSizeInPixels, float scale = 0);
    static SpriteFrame* createWithTexture(Texture2D* texture);   // the whole texture
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    const Rect& getRectInPixels() const { return rect_; }
    bool isRotated() const { return rotated_; }
    Vec2 getOffsetInPixels() const { return offset_; }
    Size getOriginalSizeInPixels() const { return original_; }
    float getScale() const;                                 // the texture's pixels per design unit
    Rect getRect() const;                                   // design units
    Vec2 getOffset() const;                                 // design units
    Size getOriginalSize() const;                           // design units

    // Texture coordinate (0..1, v = 0 at the texture's top row) of the point at fractions (fx, fy)
    // of the trimmed picture, x to the right and y up, whatever the packer's rotation.
    Vec2 uvAt(float fx, float fy) const;

private:
    SpriteFrame() = default;
    Texture2D* texture_ = nullptr;                          // retained
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size original_;
    float scale_ = 0;
};

}  // namespace eng
