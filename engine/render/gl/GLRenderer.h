#pragma once
// The sprite batcher on OpenGL ES 2 (and so WebGL 1): quads are appended to one vertex buffer and
// drawn with one call per run of quads that share a texture and a blend function. Everything is
// premultiplied alpha: texture pixels, vertex colours, and the blend functions the nodes ask for.
// Quads wholly outside the visible area are dropped before they reach the buffer.
//
// A picture that can be read again and has more pixels per design unit than the screen shows (a 2x
// picture on a 1x screen) is kept on the GPU at half its size, or less, so that a software GL does
// not hold four times the pixels anyone sees. Where the picture is drawn magnified (a zoomed board)
// past what the smaller copy can show sharply, it is read again and kept at its full size; a change
// of the screen's density (a move to another screen, a resize) chooses again.
// MAHJONG_FULL_TEXTURES=1 keeps every picture at its full size.
//
// Uses only the GLES2 subset: no vertex array objects, no GL3 calls. Needs a current context when
// made, when drawing and when destroyed; it knows nothing of windows.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Types.h"
#include "engine/render/Renderer.h"

namespace eng {

class Texture2D;

class GLRenderer : public Renderer {
public:
    // nullptr and a log line when the shaders do not build (the caller falls back to the null renderer).
    static GLRenderer* create();
    ~GLRenderer() override;

    // The visible area in design units and where it lands in the framebuffer (pixels, origin at the
    // bottom left); the rest of the framebuffer is cleared black (the letterbox).
    void setViewport(const Rect& visibleArea, int framebufferWidth, int framebufferHeight, const Rect& viewportPixels);
    const Rect& getVisibleArea() const { return visible_; }
    const Rect& getViewportPixels() const { return viewport_; }

    void beginFrame(const Color4F& clear) override;
    void drawQuads(Texture2D* texture, const BlendFunc& blend, const Quad* quads, size_t count) override;
    void endFrame() override;
    // Writes the framebuffer as it stands to a PNG. The platform presents a frame only right before
    // the next one is drawn, so between frames this is the last finished frame.
    bool saveScreenshot(const std::string& pngPath) override;
    // Reads the framebuffer (RGBA rows, top row first); false inside a frame or before the first one.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    // The context went (the web's webglcontextlost, a desktop reset): every GL object is forgotten
    // without a GL call. contextRestored builds the program and buffers again in the context now
    // current (false and a log line when it cannot); textures come back from their files as they are
    // drawn, and the next frame is asked for.
    void contextLost();
    bool contextRestored();
    bool isContextLost() const { return lost_; }
    size_t getTextureCount() const { return textures_.size(); }   // textures with a GPU copy
    // The size the GPU copy of `texture` has (0 x 0 when it has none), and whether pictures may be kept
    // smaller than their files (on unless MAHJONG_FULL_TEXTURES is set).
    Size getStoredSize(Texture2D* texture) const;
    void setTextureReduction(bool on) { reduce_ = on; }
    static bool fullTexturesAsked();                             // MAHJONG_FULL_TEXTURES is set
    // A drawn picture may be magnified this much over its GPU copy before it is kept bigger.
    static constexpr float kMaxMagnification = 1.25f;

    bool hasUnpresentedFrame() const { return unpresented_; }   // a finished frame waits for the swap
    bool holdsLastFrame() const override { return unpresented_; }
    void didPresent() { unpresented_ = false; }

    static constexpr size_t kMaxQuadsPerBatch = 8192;            // 16-bit indices: 4 vertices a quad

private:
    GLRenderer() = default;
    bool build();
    void flush();
    uint32_t textureFor(Texture2D* texture);                     // GL name, uploaded when stale; 0: cannot be drawn
    float pixelDensity() const;                                  // framebuffer pixels per design unit
    void forget(Texture2D* texture);

    struct Run { Texture2D* texture; BlendFunc blend; size_t first, count; };
    struct GpuTexture {
        uint32_t id = 0;
        uint32_t version = 0;
        int width = 0, height = 0;                               // as stored
        int reduction = 1;                                       // file pixels per stored pixel
        float magnification = 0;                                 // most screen pixels per file pixel drawn
        bool tooBig = false;
    };
    int reductionFor(const Texture2D* texture, const GpuTexture& gpu) const;

    uint32_t program_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    int uProj_ = -1, uTex_ = -1;
    int maxTextureSize_ = 2048;
    Rect visible_{0, 0, 1024, 576};
    Rect viewport_{0, 0, 1024, 576};
    int fbWidth_ = 1024, fbHeight_ = 576;
    std::vector<Quad> quads_;
    std::vector<Run> runs_;
    std::unordered_map<Texture2D*, GpuTexture> textures_;
    bool inFrame_ = false, unpresented_ = false, framesDrawn_ = false;
    bool haveBlend_ = false, lost_ = false;
    bool reduce_ = true;
    float density_ = 1;                                          // of the last viewport
    BlendFunc currentBlend_{};
    uint32_t boundTexture_ = 0;
};

}  // namespace eng
