/*
 * Draws part of one sprite frame as a single textured quad, without a child sprite. loadTexture
 * keeps the frame, the percent and the direction choose which band of the content box to show, and
 * draw asks buildQuad for that band in local space, then moves its corners to world space. A frame
 * may be trimmed, so the band is measured on the untrimmed picture and cut to the trimmed part.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>

#include "engine/render/SpriteFrame.h"

namespace eng::ui {

LoadingBar* LoadingBar::create() {
    auto* b = new LoadingBar();
    if (!b->init()) {
        delete b;
        return nullptr;
    }
    b->setAnchorPoint(Vec2(0.5f, 0.5f));
    b->autorelease();
    return b;
}

LoadingBar* LoadingBar::create(const std::string& image, TextureResType type, float percent) {
    LoadingBar* b = create();
    if (b) {
        b->loadTexture(image, type);
        b->setPercent(percent);
    }
    return b;
}

LoadingBar::~LoadingBar() {
    if (frame_) frame_->release();
}

void LoadingBar::loadTexture(const std::string& image, TextureResType type) {
    SpriteFrame* f = frameFor(image, type);
    if (!f) return;
    // Retained before the old frame is released, so reloading the same frame cannot free it in
    // between.
    f->retain();
    if (frame_) frame_->release();
    frame_ = f;
    // Only an unsized bar takes the picture's size; a size already set stays.
    if (getContentSize().width == 0 && getContentSize().height == 0) setContentSize(f->getOriginalSize());
}

void LoadingBar::setPercent(float percent) {
    // Only NaN differs from itself; it becomes 0, since clamp would not catch it.
    percent_ = percent != percent ? 0 : std::clamp(percent, 0.f, 100.f);
    changed();
}

bool LoadingBar::buildQuad(Quad& q, const Color4B& color) const {
    if (!frame_ || percent_ <= 0) return false;
    const Size box = getContentSize();
    const Size orig = frame_->getOriginalSize();
    const Rect r = frame_->getRect();
    if (orig.width <= 0 || orig.height <= 0 || r.size.width <= 0 || r.size.height <= 0) return false;
    // The trimmed picture's place in the untrimmed one, stretched to the content box.
    const float sx = box.width / orig.width, sy = box.height / orig.height;
    const Vec2 off = frame_->getOffset();
    const float x0 = ((orig.width - r.size.width) / 2 + off.x) * sx;
    const float y0 = ((orig.height - r.size.height) / 2 + off.y) * sy;
    const float w = r.size.width * sx, h = r.size.height * sy;
    // The shown band of the box, clipped to the picture.
    const float p = percent_ / 100.f;
    const float bandLo = direction_ == Direction::LEFT ? 0 : box.width * (1 - p);
    const float bandHi = direction_ == Direction::LEFT ? box.width * p : box.width;
    // A 100-wide picture trimmed to a centred 80, in a 200-wide box, has x0 = 20 and w = 160. At
    // 50 % LEFT the band 0..100 leaves 20..100, so f0 = 0 and f1 = 0.5.
    const float lo = std::max(bandLo, x0), hi = std::min(bandHi, x0 + w);
    if (hi <= lo || w <= 0) return false;
    const float f0 = (lo - x0) / w, f1 = (hi - x0) / w;
    auto set = [&](V3F_C4B_T2F& v, float fx, float fy) {
        const Vec2 uv = frame_->uvAt(fx, fy);
        v.x = x0 + fx * w;
        v.y = y0 + fy * h;
        v.color = color;
        v.u = uv.x;
        v.v = uv.y;
    };
    set(q.bl, f0, 0);
    set(q.br, f1, 0);
    set(q.tl, f0, 1);
    set(q.tr, f1, 1);
    return true;
}

void LoadingBar::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
    if (!renderer) return;
    const unsigned a = getDisplayedOpacity();
    const Color3B& c = getDisplayedColor();
    // Colour is multiplied by opacity to match the premultiplied blend below: red 255 at opacity
    // 128 gives 128.
    const Color4B col{static_cast<uint8_t>(c.r * a / 255), static_cast<uint8_t>(c.g * a / 255),
                      static_cast<uint8_t>(c.b * a / 255), static_cast<uint8_t>(a)};
    Quad q;
    if (!buildQuad(q, col)) return;
    for (V3F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
        Vec2 p(v->x, v->y);
        p = nodeToWorld.apply(p);
        v->x = p.x;
        v->y = p.y;
    }
    renderer->drawQuads(frame_->getTexture(), BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
}

}  // namespace eng::ui
