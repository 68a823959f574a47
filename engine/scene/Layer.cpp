/*
 * Builds nodes sized to the visible area, and a variant that paints its own box in one colour.
 * Creators delete the object when its init fails and otherwise return it autoreleased. Colour and
 * opacity stay in the node, and each draw rebuilds the quad from the values that the visit has
 * just worked out.
 */
#include "engine/scene/Layer.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace eng {

Layer* Layer::create() {
    Layer* l = new Layer();
    if (!l->init()) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool Layer::init() {
    if (!Node::init()) return false;
    // The position places the bottom-left corner, while the middle anchor stays the pivot for
    // scale and rotation.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size s = Director::getInstance()->getVisibleSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* l = new LayerColor();
    if (!l->initWithColor(color, width, height)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    // Has to follow Layer::init, which sets the full visible size.
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
    if (!renderer) return;
    const Size& s = getContentSize();
    const uint8_t a = visitOpacity_;
    // Premultiplies with rounding, as the blend mode expects: 200 at alpha 128 gives 25727 / 255 =
    // 100.
    auto pm = [a](uint8_t c) { return static_cast<uint8_t>((unsigned(c) * a + 127) / 255); };
    const Color4B color(pm(visitColor_.r), pm(visitColor_.g), pm(visitColor_.b), a);
    Quad q;
    auto corner = [&](V3F_C4B_T2F& v, float x, float y) {
        const Vec2 p = nodeToWorld.apply(Vec2(x, y));
        v.x = p.x;
        v.y = p.y;
        v.color = color;
        v.u = x > 0 ? 1.f : 0.f;
        v.v = y > 0 ? 0.f : 1.f;
    };
    corner(q.bl, 0, 0);
    corner(q.br, s.width, 0);
    corner(q.tl, 0, s.height);
    corner(q.tr, s.width, s.height);
    renderer->drawQuads(nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
}

}  // namespace eng
