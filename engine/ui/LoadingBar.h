#pragma once
// A bar that shows the first percent of its picture: the part from its left edge (direction LEFT)
// or from its right edge (RIGHT), drawn as one partial quad of the picture's frame.
#include <string>

#include "engine/render/Renderer.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class LoadingBar : public Widget {
public:
    enum class Direction { LEFT, RIGHT };
    static LoadingBar* create();
    static LoadingBar* create(const std::string& image, TextureResType type = TextureResType::LOCAL,
                              float percent = 100);
    ~LoadingBar() override;
    void loadTexture(const std::string& image, TextureResType type = TextureResType::LOCAL);
    void setPercent(float percent);                         // clamped to 0..100
    float getPercent() const { return percent_; }
    void setDirection(Direction d) { direction_ = d; changed(); }
    Direction getDirection() const { return direction_; }
    SpriteFrame* getFrame() const { return frame_; }

    // The quad drawn for the current percent, in this node's space (nothing at 0 %).
    bool buildQuad(Quad& quad, const Color4B& color) const;
    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

private:
    SpriteFrame* frame_ = nullptr;                          // retained
    float percent_ = 100;
    Direction direction_ = Direction::LEFT;
};

}  // namespace eng::ui
