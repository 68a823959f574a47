/*
 * Draws nothing: it counts submitted quads and, while recording, copies them into one array that
 * batches index by start and count.
 */
#include "engine/render/NullRenderer.h"

namespace eng {

void NullRenderer::beginFrame(const Color4F& clear) {
    resetStats();
    clear_ = clear;
    quads_.clear();
    batches_.clear();
}

void NullRenderer::drawQuads(Texture2D* texture, const BlendFunc& blend, const Quad* quads, size_t count) {
    if (count == 0) return;
    const size_t callsBefore = stats.drawCalls;
    countQuads(texture, blend, count);
    if (!recording_) return;
    // Must precede the insert, as quads_.size() is the batch's start; the empty test keeps back()
    // valid when earlier draws went unrecorded.
    if (stats.drawCalls != callsBefore || batches_.empty()) batches_.push_back({texture, blend, quads_.size(), 0});
    batches_.back().count += count;
    quads_.insert(quads_.end(), quads, quads + count);
}

void NullRenderer::endFrame() {
    ++frames_;
    finishStats();
}

}  // namespace eng
