/*
 * Keeps the per-frame draw statistics that backends share: resetStats starts a frame with no
 * previous batch, then countQuads adds quads and counts a draw call whenever the texture or blend
 * function changes.
 */
#include "engine/render/Renderer.h"

namespace eng {

const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{gl::ONE, gl::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA};
const BlendFunc BlendFunc::ADDITIVE{gl::SRC_ALPHA, gl::ONE};
const BlendFunc BlendFunc::DISABLE{gl::ONE, gl::ZERO};

Renderer::~Renderer() = default;

bool Renderer::saveScreenshot(const std::string&) { return false; }

void Renderer::resetStats() {
    stats = Stats{};
    lastTexture_ = nullptr;
    haveBatch_ = false;
}

void Renderer::countQuads(Texture2D* texture, const BlendFunc& blend, size_t count) {
    if (count == 0) return;
    // lastBlend_ survives resetStats, so haveBatch_ must be tested to make a frame's first quads
    // open a call.
    if (!haveBatch_ || texture != lastTexture_ || blend != lastBlend_) {
        ++stats.drawCalls;
        lastTexture_ = texture;
        lastBlend_ = blend;
        haveBatch_ = true;
    }
    stats.quads += count;
}

}  // namespace eng
