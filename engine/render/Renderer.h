#pragma once
// What the draw traversal hands a backend: quads, each with a texture and a blend function, in
// drawing order. A backend batches neighbouring quads that share both, so a new draw call starts
// whenever the texture or the blend function changes; Stats counts what the last frame needed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Types.h"

namespace eng {

class Texture2D;

struct BlendFunc {
    uint32_t src = 1, dst = 0x0303;                         // GL enum values
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    static const BlendFunc ALPHA_PREMULTIPLIED;             // ONE, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;         // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ADDITIVE;                        // SRC_ALPHA, ONE
    static const BlendFunc DISABLE;                         // ONE, ZERO
};

namespace gl {
constexpr uint32_t ZERO = 0, ONE = 1, SRC_COLOR = 0x0300, ONE_MINUS_SRC_COLOR = 0x0301, SRC_ALPHA = 0x0302,
                   ONE_MINUS_SRC_ALPHA = 0x0303, DST_ALPHA = 0x0304, ONE_MINUS_DST_ALPHA = 0x0305,
                   DST_COLOR = 0x0306, ONE_MINUS_DST_COLOR = 0x0307;
}

struct V3F_C4B_T2F {
    float x = 0, y = 0;                                     // world space, design units
    Color4B color;                                          // premultiplied by its alpha
    float u = 0, v = 0;                                     // v = 0 at the texture's top row
};

struct Quad {
    V3F_C4B_T2F bl, br, tl, tr;
};

class Renderer {
public:
    struct Stats {
        size_t quads = 0, drawCalls = 0, culled = 0;
    };

    virtual ~Renderer();
    virtual void beginFrame(const Color4F& clear) = 0;
    virtual void drawQuads(Texture2D* texture /* nullptr = white */, const BlendFunc& blend, const Quad* quads,
                           size_t count) = 0;
    virtual void endFrame() = 0;
    virtual bool saveScreenshot(const std::string& pngPath);   // false where there is no framebuffer
    // True while the framebuffer still holds the last frame drawn (not yet handed to the screen).
    virtual bool holdsLastFrame() const { return true; }

    void noteCulled(size_t n = 1) { stats.culled += n; }    // a node skipped a quad wholly off screen
    const Stats& lastFrameStats() const { return lastStats_; }

    Stats stats;                                            // the frame being drawn, then the last one

protected:
    // Bookkeeping every backend shares: counts quads and the calls a batcher needs.
    void resetStats();
    void countQuads(Texture2D* texture, const BlendFunc& blend, size_t count);
    void finishStats() { lastStats_ = stats; }

private:
    Stats lastStats_;
    Texture2D* lastTexture_ = nullptr;
    BlendFunc lastBlend_;
    bool haveBatch_ = false;
};

}  // namespace eng
