/*
 * Holds free functions for formatting, for setting text, for adding sprites and timelines, and for
 * the hit test. They keep no state, and a null node is accepted throughout. nodeBox does the
 * geometry on which nodeBoxContains, and through it the button tests of NuvLayer, depend.
 */
#include "NodeUtil.h"

#include <cstdarg>
#include <cstdio>

// Formats into a stack buffer and turns to the heap only for long results: 255 characters still
// fit beside the terminator, 256 take the second pass. A formatting error gives an empty string.
std::string strFormat(const char* format, ...) {
    char buf[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    // One byte more than the text, for the terminator vsnprintf writes; the resize below drops it
    // again.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    // The first pass used up the argument list, so it has to be started anew.
    va_start(args, format);
    std::vsnprintf(&out[0], out.size(), format, args);
    va_end(args);
    out.resize(static_cast<size_t>(n));
    return out;
}

void setNodeText(eng::Node* node, const std::string& text) {
    if (auto* t = dynamic_cast<eng::ui::Text*>(node)) t->setString(text);
}

void setNodeTextFitted(eng::Node* node, const std::string& text, float maxWidth) {
    auto* t = dynamic_cast<eng::ui::Text*>(node);
    if (!t) return;
    t->setString(text);
    const float width = t->getContentSize().width;
    // The scale goes back to 1 for a text that fits, so a shorter one set later is not left small.
    // A width of 240 against a limit of 180 gives 0.75.
    t->setScale(width > maxWidth && width > 0 ? maxWidth / width : 1.0f);
}

std::string nodeText(const eng::Node* node) {
    if (auto* t = dynamic_cast<const eng::ui::Text*>(node)) return t->getString();
    return std::string();
}

eng::Sprite* addFrameSprite(eng::Node* parent, const std::string& frame, const eng::Vec2& pos, int z,
                            const std::string& name) {
    if (!parent) return nullptr;
    eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frame);
    if (!s) return nullptr;
    s->setAnchorPoint(eng::Vec2{0.5f, 0.5f});
    s->setPosition(pos);
    if (name.empty()) parent->addChild(s, z);
    else parent->addChild(s, z, name);
    return s;
}

eng::ui::ActionTimeline* playTimeline(eng::Node* node, const std::string& file, int first, int last, bool loop) {
    if (!node) return nullptr;
    eng::ui::ActionTimeline* timeline = eng::ui::CSLoader::createTimeline(file);
    if (!timeline) return nullptr;
    node->runAction(timeline);
    timeline->gotoFrameAndPlay(first, last, loop);
    return timeline;
}

// Adds up the lower left corners of the ancestors below stopAt, then places the node's own corner
// on top. A parent at x 100, 200 wide with anchor 0.5, adds 0; a child at x 30, 20 wide with
// anchor 0.5, then starts at 20.
bool nodeBox(const eng::Node* node, const eng::Node* stopAt, eng::Rect& out) {
    if (!node) return false;
    eng::Vec2 offset{0, 0};
    // stopAt itself is not added, which makes the result relative to it. If it is no ancestor, the
    // walk runs up to the root.
    for (const eng::Node* a = node->getParent(); a && a != stopAt; a = a->getParent()) {
        const eng::Vec2& p = a->getPosition();
        const eng::Vec2& an = a->getAnchorPoint();
        const eng::Size& s = a->getContentSize();
        offset.x += p.x - an.x * s.width;
        offset.y += p.y - an.y * s.height;
    }
    const eng::Size& s = node->getContentSize();
    const eng::Vec2& an = node->getAnchorPoint();
    out.origin = eng::Vec2{offset.x + node->getPositionX() - an.x * s.width, offset.y + node->getPositionY() - an.y * s.height};
    out.size = s;
    return true;
}

bool nodeBoxContains(const eng::Node* node, const eng::Node* stopAt, const eng::Vec2& point) {
    eng::Rect box;
    if (!nodeBox(node, stopAt, box)) return false;
    // All four edges count as inside.
    return point.x >= box.origin.x && point.x <= box.origin.x + box.size.width && point.y >= box.origin.y &&
           point.y <= box.origin.y + box.size.height;
}
