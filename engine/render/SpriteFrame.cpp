/*
 * Describes a picture within a texture and converts its stored pixel geometry on request.
 * Everything is kept in pixels; the design-unit getters divide by getScale, while uvAt divides by
 * the texture's pixel size and so does not depend on scale. The frame holds a reference to its
 * texture from create until its destructor.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/render/Texture2D.h"

namespace eng {

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels, float scale) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    texture->retain();
    f->rect_ = rectInPixels;
    f->rotated_ = rotated;
    f->offset_ = offsetInPixels;
    f->original_ = originalSizeInPixels;
    f->scale_ = scale;
    // The caller gets an autoreleased frame and must retain it to keep it.
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    Rect r;
    r.size.width = static_cast<float>(texture->getPixelsWide());
    r.size.height = static_cast<float>(texture->getPixelsHigh());
    return create(texture, r, false, Vec2(), r.size, 0);
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

float SpriteFrame::getScale() const {
    // A scale given at creation wins: with 2, a rectangle 100 pixels wide measures 50 design
    // units.
    if (scale_ > 0) return scale_;
    return texture_ ? texture_->getScale() : 1;
}

Rect SpriteFrame::getRect() const {
    const float s = getScale();
    Rect r;
    r.origin.x = rect_.origin.x / s;
    r.origin.y = rect_.origin.y / s;
    r.size.width = rect_.size.width / s;
    r.size.height = rect_.size.height / s;
    return r;
}

Vec2 SpriteFrame::getOffset() const {
    const float s = getScale();
    Vec2 v;
    v.x = offset_.x / s;
    v.y = offset_.y / s;
    return v;
}

Size SpriteFrame::getOriginalSize() const {
    const float s = getScale();
    Size z;
    z.width = original_.width / s;
    z.height = original_.height / s;
    return z;
}

Vec2 SpriteFrame::uvAt(float fx, float fy) const {
    const float W = texture_ ? static_cast<float>(texture_->getPixelsWide()) : 1;
    const float H = texture_ ? static_cast<float>(texture_->getPixelsHigh()) : 1;
    const float x = rect_.origin.x, y = rect_.origin.y, w = rect_.size.width, h = rect_.size.height;
    Vec2 uv;
    if (!rotated_) {
        // For x 10, y 20, w 30, h 50 in a 100 x 100 texture, the bottom-left (0, 0) gives (0.1,
        // 0.7).
        uv.x = (x + fx * w) / W;
        uv.y = (y + (1 - fy) * h) / H;
    } else {
        // Stored turned 90 degrees clockwise: the picture's bottom edge runs down the stored
        // rectangle's left column, its top edge down the right column.
        uv.x = (x + fy * h) / W;
        // Turned, that same picture covers 50 x 30 pixels: (0, 0) gives (0.1, 0.2) and (1, 1)
        // gives (0.6, 0.5).
        uv.y = (y + fx * w) / H;
    }
    return uv;
}

}  // namespace eng
