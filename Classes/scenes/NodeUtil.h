// Small helpers the scenes and popups share for the nodes of their layouts.
#pragma once

#include <string>

#include "engine/eng.h"

std::string strFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Sets the text of a text widget; anything else (or null) is left alone.
void setNodeText(eng::Node* node, const std::string& text);
std::string nodeText(const eng::Node* node);
// The same, drawn smaller when the text is wider than maxWidth (a long language), else at scale 1.
void setNodeTextFitted(eng::Node* node, const std::string& text, float maxWidth);

// Adds a sprite of a named frame to parent at pos, anchor (0.5, 0.5); null when parent or frame is missing.
eng::Sprite* addFrameSprite(eng::Node* parent, const std::string& frame, const eng::Vec2& pos, int z,
                            const std::string& name = "");

// The box hit test: node's content rectangle in the coordinates of stopAt (positions, anchors and
// sizes only; scale and rotation are not applied). A null node is never hit.
bool nodeBox(const eng::Node* node, const eng::Node* stopAt, eng::Rect& out);
bool nodeBoxContains(const eng::Node* node, const eng::Node* stopAt, const eng::Vec2& point);

// Runs a layout's timeline on node and shows the frames first..last; null when the file has none.
eng::ui::ActionTimeline* playTimeline(eng::Node* node, const std::string& file, int first, int last, bool loop);
