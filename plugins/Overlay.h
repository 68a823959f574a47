// Small drawing helpers the plugins use for what a real platform would draw itself: a filled
// rectangle node and a panel of text lines.
#pragma once

#include <string>
#include <vector>

#include "engine/eng.h"

namespace plugins {

class ColorRect : public eng::Node {
public:
    static ColorRect* create(const eng::Size& size, const eng::Color3B& color, uint8_t opacity = 255);
    void draw(eng::Renderer* renderer, const eng::AffineTransform& nodeToWorld) override;
};

// A text line at the given point (anchor at its centre), drawn smaller when it is wider than maxWidth
// (0: any width); null when no font could be loaded.
eng::Node* makeTextLine(const std::string& text, float fontSize, const eng::Color3B& color, float maxWidth = 0);

// The scene the player is shown or being led to: the running scene, or during a fade the scene the
// fade leads to (the fade itself is gone when it ends, and whatever was added to it with it).
eng::Scene* sceneShown();

// Adds node to sceneShown() above everything the game draws; false when no scene runs.
bool addToRunningScene(eng::Node* node, int z);

}  // namespace plugins
