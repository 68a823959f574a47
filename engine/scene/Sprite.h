#pragma once
// A node that draws one sprite frame as one premultiplied quad. The content size is the frame's
// untrimmed size in design units (pixels divided by the texture's scale); a trimmed frame sits at
// its offset inside that box. Colour and opacity tint the quad.
#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();                                        // no texture; draws nothing
    static Sprite* create(const std::string& imageFile);            // through the texture cache; nullptr when missing
    static Sprite* createWithSpriteFrameName(const std::string& frameName);   // nullptr and a log line when unknown
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);       // nullptr when frame is null
    static Sprite* createWithTexture(Texture2D* texture);           // the whole texture
    ~Sprite() override;
    bool init() override;

    void setSpriteFrame(SpriteFrame* frame);                // resets the content size to the frame's
    void setSpriteFrame(const std::string& frameName);      // a log line and no change when unknown
    SpriteFrame* getSpriteFrame() const { return frame_; }
    void setTexture(Texture2D* texture);                    // the whole texture as the frame
    Texture2D* getTexture() const;
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; changed(); }
    const BlendFunc& getBlendFunc() const { return blend_; }
    void setFlippedX(bool flipped) { flippedX_ = flipped; changed(); }
    void setFlippedY(bool flipped) { flippedY_ = flipped; changed(); }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    // The quad in this node's own space, colour white (for tests and batching).
    Quad getLocalQuad() const;
    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

protected:
    Sprite();

private:
    SpriteFrame* frame_ = nullptr;                          // retained
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
    bool flippedX_ = false, flippedY_ = false;
};

}  // namespace eng
