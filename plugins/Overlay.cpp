/*
 * Builds nodes for the plugins and attaches them to the scene that stays on screen. A rectangle
 * keeps its size, colour and opacity in the node itself, and draw() turns them into one untextured
 * quad; text becomes a label scaled to fit. addToRunningScene() goes through sceneShown() so that
 * a fade does not take the node with it.
 */
#include "plugins/Overlay.h"

namespace plugins {

ColorRect* ColorRect::create(const eng::Size& size, const eng::Color3B& color, uint8_t opacity) {
    auto* rect = new ColorRect();
    if (!rect->init()) {
        delete rect;
        return nullptr;
    }
    rect->setContentSize(size);
    rect->setColor(color);
    rect->setOpacity(opacity);
    rect->autorelease();
    return rect;
}

void ColorRect::draw(eng::Renderer* renderer, const eng::AffineTransform& nodeToWorld) {
    if (!renderer) return;
    const eng::Size& s = getContentSize();
    const eng::Color3B& c = getDisplayedColor();
    // The products are worked out as int, so they cannot overflow a byte: red 200 at opacity 128
    // gives 25600 / 255 = 100.
    const uint8_t a = getDisplayedOpacity();
    // premultiplied colour, as every quad the renderer takes
    const eng::Color4B col{static_cast<uint8_t>(c.r * a / 255), static_cast<uint8_t>(c.g * a / 255),
                           static_cast<uint8_t>(c.b * a / 255), a};
    auto corner = [&](float x, float y, float u, float v) {
        const eng::Vec2 p = nodeToWorld.apply(eng::Vec2{x, y});
        return eng::V3F_C4B_T2F{p.x, p.y, col, u, v};
    };
    eng::Quad q;
    q.bl = corner(0, 0, 0, 1);
    q.br = corner(s.width, 0, 1, 1);
    q.tl = corner(0, s.height, 0, 0);
    q.tr = corner(s.width, s.height, 1, 0);
    renderer->drawQuads(nullptr, eng::BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
}

eng::Node* makeTextLine(const std::string& text, float fontSize, const eng::Color3B& color, float maxWidth) {
    auto* label = eng::Label::create();
    if (!label) return nullptr;
    label->setFontSize(fontSize);
    label->setTextColor(color);
    label->setString(text);
    label->setAnchorPoint(eng::Vec2{0.5f, 0.5f});
    const float width = label->getContentSize().width;
    // A 400-wide line with maxWidth 300 is scaled by 0.75; a narrower one keeps its size.
    if (maxWidth > 0 && width > maxWidth) label->setScale(maxWidth / width);
    return label;
}

eng::Scene* sceneShown() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // With no running scene the cast gives null too, and the null scene is returned for the caller
    // to test.
    if (auto* fade = dynamic_cast<eng::TransitionFade*>(scene)) return fade->getInScene();
    return scene;
}

bool addToRunningScene(eng::Node* node, int z) {
    eng::Scene* scene = sceneShown();
    if (!scene || !node) return false;
    scene->addChild(node, z);
    return true;
}

}  // namespace plugins
