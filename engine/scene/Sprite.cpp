/*
 * Draws one sprite frame as a textured quad, whether the picture was given as an image file, a
 * frame name, a frame or a texture. It arrives through setSpriteFrame(), which holds the reference
 * to the frame and sets the content size. At draw time getLocalQuad() places the trimmed picture
 * in node space, and draw() moves it to world space and tints it with the colour and opacity that
 * visit() stored.
 */
#include "engine/scene/Sprite.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace eng {

namespace {
// A failed init() deletes the object directly, as it is not yet autoreleased. On success the
// caller gets no reference of its own and must retain the sprite or add it to a parent to keep it.
template <class T>
T* finish(T* s) {
    if (!s->init()) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}
}  // namespace

Sprite::Sprite() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

Sprite::~Sprite() {
    if (frame_) frame_->release();
}

bool Sprite::init() { return Node::init(); }

Sprite* Sprite::create() { return finish(new Sprite()); }

Sprite* Sprite::create(const std::string& imageFile) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(imageFile);   // logs when missing
    return texture ? createWithTexture(texture) : nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite: no sprite frame named \"%s\"", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Sprite* s = create();
    if (s) s->setSpriteFrame(frame);
    return s;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    Sprite* s = create();
    if (s) s->setTexture(texture);
    return s;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // Retaining before releasing keeps the frame alive when the same one is set again.
    if (frame) frame->retain();
    if (frame_) frame_->release();
    frame_ = frame;
    changed();
    setContentSize(frame_ ? frame_->getOriginalSize() : Size::ZERO);
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("Sprite: no sprite frame named \"%s\"", frameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) {
        setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
        return;
    }
    if (frame_ && frame_->getTexture() == texture) return;
    setSpriteFrame(SpriteFrame::createWithTexture(texture));
}

Texture2D* Sprite::getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

Quad Sprite::getLocalQuad() const {
    Quad q;
    if (!frame_) return q;
    // The trimmed picture inside the untrimmed box, stretched when the content size differs.
    const Size original = frame_->getOriginalSize();
    const Rect rect = frame_->getRect();
    const Vec2 offset = frame_->getOffset();
    const Size& content = getContentSize();
    // An axis of zero original size is left unscaled, which avoids a division by zero.
    const float sx = original.width > 0 ? content.width / original.width : 1;
    const float sy = original.height > 0 ? content.height / original.height : 1;
    // The offset runs from the centre of the box to the centre of the trimmed picture: original
    // width 100, picture width 60 and offset 5 give x0 = 25 and x1 = 85.
    float x0 = (original.width - rect.size.width) * 0.5f + offset.x;
    float y0 = (original.height - rect.size.height) * 0.5f + offset.y;
    float x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
    // Flipping mirrors within the untrimmed box, so the trimmed margins swap sides too: 25..85 in
    // a width of 100 becomes 15..75.
    if (flippedX_) {
        const float nx0 = original.width - x1, nx1 = original.width - x0;
        x0 = nx0;
        x1 = nx1;
    }
    if (flippedY_) {
        const float ny0 = original.height - y1, ny1 = original.height - y0;
        y0 = ny0;
        y1 = ny1;
    }
    x0 *= sx;
    x1 *= sx;
    y0 *= sy;
    y1 *= sy;
    auto corner = [&](V3F_C4B_T2F& v, float x, float y, float fx, float fy) {
        v.x = x;
        v.y = y;
        // fx and fy name a corner of the picture; swapping them mirrors the image itself, where
        // the code above mirrored only its place.
        const Vec2 uv = frame_->uvAt(flippedX_ ? 1 - fx : fx, flippedY_ ? 1 - fy : fy);
        v.u = uv.x;
        v.v = uv.y;
        v.color = Color4B(255, 255, 255, 255);
    };
    corner(q.bl, x0, y0, 0, 0);
    corner(q.br, x1, y0, 1, 0);
    corner(q.tl, x0, y1, 0, 1);
    corner(q.tr, x1, y1, 1, 1);
    return q;
}

void Sprite::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
    if (!frame_ || !renderer) return;
    Quad q = getLocalQuad();
    const uint8_t a = visitOpacity_;
    // Premultiplies with rounding: 200 at opacity 128 gives 100, and 255 gives the opacity itself.
    auto pm = [a](uint8_t c) { return static_cast<uint8_t>((unsigned(c) * a + 127) / 255); };
    const Color4B color(pm(visitColor_.r), pm(visitColor_.g), pm(visitColor_.b), a);
    for (V3F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
        const Vec2 p = nodeToWorld.apply(Vec2(v->x, v->y));
        v->x = p.x;
        v->y = p.y;
        v->color = color;
    }
    renderer->drawQuads(frame_->getTexture(), blend_, &q, 1);
}

}  // namespace eng
