#pragma once
// The headless renderer: it receives the whole draw traversal and keeps only counts, plus the
// frame's quads when asked to (tests read where things were drawn).
#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

class NullRenderer : public Renderer {
public:
    struct Batch {
        Texture2D* texture = nullptr;                       // not retained: valid during the frame only
        BlendFunc blend;
        size_t first = 0, count = 0;                        // into quads()
    };

    void beginFrame(const Color4F& clear) override;
    void drawQuads(Texture2D* texture, const BlendFunc& blend, const Quad* quads, size_t count) override;
    void endFrame() override;

    void setRecording(bool on) { recording_ = on; }         // keep the quads of each frame
    const std::vector<Quad>& quads() const { return quads_; }
    const std::vector<Batch>& batches() const { return batches_; }
    uint64_t framesDrawn() const { return frames_; }
    const Color4F& clearColor() const { return clear_; }

private:
    bool recording_ = false;
    std::vector<Quad> quads_;
    std::vector<Batch> batches_;
    uint64_t frames_ = 0;
    Color4F clear_;
};

}  // namespace eng
