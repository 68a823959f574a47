#pragma once
// A full-screen grouping node: its content size is the visible size and its position is its
// bottom-left corner.
#include "engine/scene/Node.h"

namespace eng {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer() = default;
};

// A layer that fills its box with one colour (used by fades and dimmed backgrounds).
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

protected:
    LayerColor() = default;
};

}  // namespace eng
