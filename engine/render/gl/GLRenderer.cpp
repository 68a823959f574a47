// The GLES2 batcher. One vertex buffer is given a new store of the batch's size each flush (so the
// driver never waits on the previous draw), the index buffer is made once for the largest batch, and state is
// changed only when a run needs it. A texture is uploaded the first time it is drawn and again
// whenever its version moved on (the glyph atlases grow this way).
#include "engine/render/gl/GLRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/FrameRequest.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/PngWriter.h"

namespace eng {

namespace {

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform vec4 u_projection;   // scale x, scale y, offset x, offset y: design units to clip space
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

enum Attribute : GLuint { kPosition = 0, kColor = 1, kTexCoord = 2 };

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[512] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        log("GLRenderer: %s shader does not compile: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLRenderer* gLive = nullptr;   // the renderer that owns Texture2D::onDestroy

bool offscreen(const Quad& q, const Rect& area) {
    float minX = std::min(std::min(q.bl.x, q.br.x), std::min(q.tl.x, q.tr.x));
    float maxX = std::max(std::max(q.bl.x, q.br.x), std::max(q.tl.x, q.tr.x));
    float minY = std::min(std::min(q.bl.y, q.br.y), std::min(q.tl.y, q.tr.y));
    float maxY = std::max(std::max(q.bl.y, q.br.y), std::max(q.tl.y, q.tr.y));
    return maxX < area.getMinX() || minX > area.getMaxX() || maxY < area.getMinY() || minY > area.getMaxY();
}

// How magnified a quad shows its picture: screen pixels per file pixel, the less of its two edges
// (a bar stretched one way is not a magnified picture). 0 for quads that take fewer than
// kMinPictureTexels along an edge: those are fills and slices stretched on purpose, as blurred at
// any size.
constexpr float kMinPictureTexels = 32;
float magnificationOf(const Quad& q, float density, float texW, float texH) {
    float least = 0;
    for (const V3F_C4B_T2F* e : {&q.br, &q.tl}) {
        const float px = std::hypot(e->x - q.bl.x, e->y - q.bl.y) * density;
        const float texels = std::hypot((e->u - q.bl.u) * texW, (e->v - q.bl.v) * texH);
        if (texels < kMinPictureTexels) return 0;
        least = least > 0 ? std::min(least, px / texels) : px / texels;
    }
    return least;
}

}  // namespace

GLRenderer* GLRenderer::create() {
    auto* r = new GLRenderer();
    r->reduce_ = !fullTexturesAsked();
    if (!r->build()) {
        delete r;
        return nullptr;
    }
    return r;
}

bool GLRenderer::build() {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glBindAttribLocation(program_, kPosition, "a_position");
    glBindAttribLocation(program_, kColor, "a_color");
    glBindAttribLocation(program_, kTexCoord, "a_texCoord");
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[512] = {};
        glGetProgramInfoLog(program_, sizeof info, nullptr, info);
        log("GLRenderer: the sprite program does not link: %s", info);
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    uProj_ = glGetUniformLocation(program_, "u_projection");
    uTex_ = glGetUniformLocation(program_, "u_texture");

    std::vector<uint16_t> indices(kMaxQuadsPerBatch * 6);
    for (size_t q = 0; q < kMaxQuadsPerBatch; ++q) {   // bl br tl, tl br tr
        uint16_t v = static_cast<uint16_t>(q * 4);
        uint16_t* i = &indices[q * 6];
        i[0] = v; i[1] = uint16_t(v + 1); i[2] = uint16_t(v + 2);
        i[3] = uint16_t(v + 2); i[4] = uint16_t(v + 1); i[5] = uint16_t(v + 3);
    }
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kMaxQuadsPerBatch * sizeof(Quad)), nullptr, GL_DYNAMIC_DRAW);

    const uint8_t whitePixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0) maxTextureSize_ = maxSize;
    quads_.reserve(1024);
    if (gLive && gLive != this) log("GLRenderer: a second renderer takes over texture clean-up from the first");
    gLive = this;
    Texture2D::onDestroy = [](Texture2D* t) {
        if (gLive) gLive->forget(t);
    };
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        log("GLRenderer: GL error 0x%04x while setting up", err);
        return false;
    }
    return true;
}

GLRenderer::~GLRenderer() {
    for (auto& [texture, gpu] : textures_) {
        glDeleteTextures(1, &gpu.id);
        texture->rendererHandle = 0;
    }
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (program_) glDeleteProgram(program_);
    if (gLive == this) {
        gLive = nullptr;
        Texture2D::onDestroy = nullptr;
    }
}

void GLRenderer::forget(Texture2D* texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    glDeleteTextures(1, &it->second.id);
    if (boundTexture_ == it->second.id) boundTexture_ = 0;
    textures_.erase(it);
    // a run of this frame may still name it; drop those quads rather than draw a stale name
    for (Run& run : runs_)
        if (run.texture == texture) run.count = 0;
}

void GLRenderer::setViewport(const Rect& visibleArea, int framebufferWidth, int framebufferHeight,
                             const Rect& viewportPixels) {
    visible_ = visibleArea;
    fbWidth_ = std::max(framebufferWidth, 1);
    fbHeight_ = std::max(framebufferHeight, 1);
    viewport_ = viewportPixels;
    const float density = pixelDensity();
    if (std::fabs(density - density_) > 1e-3f) {
        // another screen or size: every picture chooses its size again as it is next drawn
        density_ = density;
        for (auto& [texture, gpu] : textures_) gpu.magnification = 0;
    }
}

bool GLRenderer::fullTexturesAsked() {
    const char* full = std::getenv("MAHJONG_FULL_TEXTURES");
    return full && *full && *full != '0';
}

float GLRenderer::pixelDensity() const {
    if (visible_.size.width <= 0 || viewport_.size.width <= 0) return 1;
    return viewport_.size.width / visible_.size.width;
}

Size GLRenderer::getStoredSize(Texture2D* texture) const {
    auto it = textures_.find(texture);
    if (it == textures_.end() || !it->second.id) return Size(0, 0);
    return Size(static_cast<float>(it->second.width), static_cast<float>(it->second.height));
}

int GLRenderer::reductionFor(const Texture2D* texture, const GpuTexture& gpu) const {
    if (!reduce_ || !texture->canReload()) return 1;
    int k = 1;
    // halve while the screen still gets at least one stored pixel per pixel it shows, and no drawn
    // quad is magnified past what that copy shows sharply
    while (k < 8 && texture->getScale() / float(2 * k) >= density_ * 0.999f &&
           gpu.magnification * float(2 * k) <= kMaxMagnification && texture->getPixelsWide() >= 2 * k &&
           texture->getPixelsHigh() >= 2 * k)
        k *= 2;
    return k;
}

uint32_t GLRenderer::textureFor(Texture2D* texture) {
    if (!texture) return white_;
    GpuTexture& gpu = textures_[texture];
    const int reduction = reductionFor(texture, gpu);
    if (gpu.id && gpu.version == texture->getVersion() && gpu.reduction == reduction) return gpu.id;
    if (gpu.id && gpu.reduction != reduction)
        log("GLRenderer: %s: kept at 1/%d of its size, was 1/%d (drawn %.2f times its file's pixels)",
            texture->getPath().c_str(), reduction, gpu.reduction, double(gpu.magnification));
    if (!texture->ensurePixels()) {                        // logged by the texture
        gpu.version = texture->getVersion();
        return gpu.id;
    }
    int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    std::vector<uint8_t> reduced;
    const uint8_t* pixels = texture->getPixels();
    int halfW = 0, halfH = 0;
    const uint8_t* half = texture->getHalfPixels(halfW, halfH);
    if (reduction == 2 && half) {                           // halved already, as it was decoded
        pixels = half;
        w = halfW;
        h = halfH;
    } else if (reduction > 1) {
        reduced = Texture2D::reducePixels(pixels, w, h, reduction, w, h);
        pixels = reduced.data();
    }
    if (w > maxTextureSize_ || h > maxTextureSize_ || w <= 0 || h <= 0) {
        if (!gpu.tooBig)
            log("GLRenderer: %s: %d x %d pixels is more than this GPU takes (%d); not drawn",
                texture->getPath().empty() ? "a texture" : texture->getPath().c_str(), w, h, maxTextureSize_);
        gpu.tooBig = true;
        gpu.version = texture->getVersion();
        gpu.reduction = reduction;
        return gpu.id;   // the last upload that fitted, or 0
    }
    if (!gpu.id) glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    boundTexture_ = gpu.id;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (gpu.width != w || gpu.height != h) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        // non-power-of-two sizes are allowed in GLES2 only without mipmaps and with clamped edges
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gpu.width = w;
        gpu.height = h;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    gpu.version = texture->getVersion();
    gpu.reduction = reduction;
    texture->rendererHandle = gpu.id;
    texture->didUpload();                                   // a picture that can be read again drops its pixels
    return gpu.id;
}

void GLRenderer::contextLost() {
    if (lost_) return;
    lost_ = true;
    for (auto& [texture, gpu] : textures_) texture->rendererHandle = 0;
    textures_.clear();
    program_ = vbo_ = ibo_ = white_ = 0;
    quads_.clear();
    runs_.clear();
    inFrame_ = unpresented_ = framesDrawn_ = false;
    haveBlend_ = false;
    boundTexture_ = 0;
}

bool GLRenderer::contextRestored() {
    if (!lost_) return true;
    if (!build()) {
        log("GLRenderer: the sprite program does not build in the restored context; drawing nothing");
        return false;
    }
    lost_ = false;
    frames::request();
    return true;
}

void GLRenderer::beginFrame(const Color4F& clear) {
    resetStats();
    if (lost_) return;                                      // nothing can be drawn until it is back
    inFrame_ = true;
    quads_.clear();
    runs_.clear();

    // letterbox bars black, then the visible area in the scene's clear colour
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, fbWidth_, fbHeight_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);                           // no depth test, so the depth buffer is never read
    const GLint vx = GLint(viewport_.origin.x), vy = GLint(viewport_.origin.y);
    const GLsizei vw = GLsizei(viewport_.size.width), vh = GLsizei(viewport_.size.height);
    glViewport(vx, vy, vw, vh);
    glScissor(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    haveBlend_ = false;
    glUseProgram(program_);
    const float sx = 2.0f / std::max(visible_.size.width, 1e-3f), sy = 2.0f / std::max(visible_.size.height, 1e-3f);
    glUniform4f(uProj_, sx, sy, -1.0f - visible_.origin.x * sx, -1.0f - visible_.origin.y * sy);
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    boundTexture_ = 0;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kTexCoord);
    const GLsizei stride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V3F_C4B_T2F, x)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(V3F_C4B_T2F, color)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V3F_C4B_T2F, u)));
}

void GLRenderer::drawQuads(Texture2D* texture, const BlendFunc& blend, const Quad* quads, size_t count) {
    if (!inFrame_ || !quads || lost_) return;
    if (texture && reduce_ && texture->canReload() && texture->getScale() >= 2 * density_ * 0.999f) {
        // a picture that could be kept smaller: how magnified is it drawn?
        float most = 0;
        const float w = float(texture->getPixelsWide()), h = float(texture->getPixelsHigh());
        for (size_t i = 0; i < count; ++i) most = std::max(most, magnificationOf(quads[i], density_, w, h));
        GpuTexture& gpu = textures_[texture];
        gpu.magnification = std::max(gpu.magnification, most);
    }
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        if (offscreen(q, visible_)) {
            ++stats.culled;
            continue;
        }
        if (quads_.size() >= kMaxQuadsPerBatch) flush();
        if (runs_.empty() || runs_.back().texture != texture || runs_.back().blend.src != blend.src ||
            runs_.back().blend.dst != blend.dst)
            runs_.push_back(Run{texture, blend, quads_.size(), 0});
        quads_.push_back(q);
        ++runs_.back().count;
        ++stats.quads;
    }
}

void GLRenderer::flush() {
    if (quads_.empty()) {
        runs_.clear();
        return;
    }
    // uploads first: a texture may be drawn by several runs of this batch
    for (const Run& run : runs_)
        if (run.count) textureFor(run.texture);
    // a fresh store of just the size this batch needs: the driver never waits on the last draw, and
    // never copies more than is drawn
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads_.size() * sizeof(Quad)), quads_.data(), GL_STREAM_DRAW);
    for (const Run& run : runs_) {
        if (!run.count) continue;
        GLuint id = textureFor(run.texture);
        if (!id) continue;
        if (id != boundTexture_) {
            glBindTexture(GL_TEXTURE_2D, id);
            boundTexture_ = id;
        }
        if (!haveBlend_ || currentBlend_.src != run.blend.src || currentBlend_.dst != run.blend.dst) {
            glBlendFunc(run.blend.src, run.blend.dst);
            currentBlend_ = run.blend;
            haveBlend_ = true;
        }
        glDrawElements(GL_TRIANGLES, GLsizei(run.count * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(run.first * 6 * sizeof(uint16_t)));
        ++stats.drawCalls;
    }
    quads_.clear();
    runs_.clear();
}

void GLRenderer::endFrame() {
    if (!inFrame_) return;
    flush();
    glDisable(GL_SCISSOR_TEST);
    finishStats();
    inFrame_ = false;
    unpresented_ = true;
    framesDrawn_ = true;
}

bool GLRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (inFrame_ || !framesDrawn_) return false;
    width = fbWidth_;
    height = fbHeight_;
    std::vector<uint8_t> raw(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)   // GL's first row is the bottom one
        std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
    return true;
}

bool GLRenderer::saveScreenshot(const std::string& pngPath) {
    if (inFrame_) {
        log("GLRenderer: %s: a screenshot cannot be taken while a frame is being drawn", pngPath.c_str());
        return false;
    }
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!readPixels(rgba, w, h)) {
        log("GLRenderer: %s: no frame has been drawn yet", pngPath.c_str());
        return false;
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;   // the picture is opaque whatever alpha ended as
    return writePng(pngPath, w, h, rgba.data());
}

}  // namespace eng
