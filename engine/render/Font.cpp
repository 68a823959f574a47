// Font files and glyph atlases on stb_truetype. This is the one translation unit that compiles the
// rasteriser; it is static so nothing else in the program can clash with it. The reader trusts the
// file, so a font reaches it only after checkFont (FontCheck.h) has measured every structure it
// reads; glyph indices it looks up are kept below the font's glyph count, and a glyph's bitmap box
// comes from its outline rather than from the box the file claims.
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/FontCheck.h"
#include "engine/render/Texture2D.h"

// Every assert of the reader guards a case the font check refuses, or one it recovers from itself
// (a seek past the end of a charstring stops at the end), so none of them may stop the game.
#define STBTT_assert(x) ((void)0)
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace eng {

struct Font::Impl {
    std::vector<uint8_t> bytes;          // stb_truetype reads the file in place
    stbtt_fontinfo info{};
    int numGlyphs = 0;

    // The glyph for a character, 0 (the missing-glyph box) for one the font lacks; the cmap may name
    // glyphs past the end of the font, which are treated as missing.
    int glyphIndex(char32_t cp) const {
        if (cp > 0x10FFFF) return 0;
        const int g = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        return g > 0 && g < numGlyphs ? g : 0;
    }
};

namespace {

std::unordered_map<std::string, Font*>& fontCache() {
    static std::unordered_map<std::string, Font*> cache;
    return cache;
}

std::map<std::pair<std::string, int>, FontAtlas*>& atlasCache() {
    static std::map<std::pair<std::string, int>, FontAtlas*> cache;
    return cache;
}

}  // namespace

Font* Font::get(const std::string& file) {
    auto& cache = fontCache();
    if (auto it = cache.find(file); it != cache.end()) return it->second;

    FileUtils* files = FileUtils::getInstance();
    Data data = files->getDataFromFile(file);
    if (data.isNull() || data.getSize() == 0) {
        log("Font: cannot read %s (missing or empty)", file.c_str());
        cache[file] = nullptr;           // asked again, it stays quiet
        return nullptr;
    }
    const std::string path = files->fullPathForFilename(file);
    return load(file, path.empty() ? file : path, data.getBytes(), data.getSize());
}

Font* Font::getFromData(const std::string& name, const uint8_t* data, size_t size) {
    auto& cache = fontCache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    return load(name, name, data, size);
}

Font* Font::load(const std::string& file, const std::string& nameForLog, const uint8_t* data, size_t size) {
    auto& cache = fontCache();
    auto impl = std::make_unique<Impl>();
    if (data) impl->bytes.assign(data, data + size);
    const std::string fault = checkFont(impl->bytes.data(), impl->bytes.size());
    if (!fault.empty() || !stbtt_InitFont(&impl->info, impl->bytes.data(), 0)) {
        log("Font: %s is not a usable font: %s", nameForLog.c_str(),
            fault.empty() ? "the TrueType reader refuses it" : fault.c_str());
        cache[file] = nullptr;
        return nullptr;
    }
    // the reader sizes its CFF view at 512 MB; the check measured the table, so bound it there
    FontTable cff;
    if (impl->info.cff.size && findFontTable(impl->bytes.data(), impl->bytes.size(), "CFF ", cff))
        impl->info.cff.size = static_cast<int>(cff.length);
    impl->numGlyphs = impl->info.numGlyphs;
    Font* font = new Font();
    font->file_ = file;
    font->impl_ = std::move(impl);
    cache[file] = font;                  // the cache holds the one reference
    return font;
}

bool Font::isDamaged(const std::string& file) {
    return get(file) == nullptr && FileUtils::getInstance()->isFileExist(file);
}

void Font::purgeCache() {
    for (auto& [key, atlas] : atlasCache()) atlas->release();
    atlasCache().clear();
    for (auto& [key, font] : fontCache())
        if (font) font->release();
    fontCache().clear();
}

Font::~Font() = default;

bool Font::hasGlyph(char32_t cp) const {
    return impl_->glyphIndex(cp) != 0;
}

float Font::scaleForEm(float px) const {
    return stbtt_ScaleForMappingEmToPixels(&impl_->info, px);
}

float Font::kerning(char32_t left, char32_t right, float px) const {
    const int k = stbtt_GetGlyphKernAdvance(&impl_->info, impl_->glyphIndex(left), impl_->glyphIndex(right));
    return k * scaleForEm(px);
}

FontAtlas* FontAtlas::get(const std::string& fontFile, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 1024);
    auto key = std::make_pair(fontFile, pixelSize);
    auto& cache = atlasCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    Font* font = Font::get(fontFile);
    if (!font) return nullptr;

    auto* atlas = new FontAtlas();
    atlas->font_ = font;
    font->retain();
    atlas->pixelSize_ = pixelSize;
    const stbtt_fontinfo& info = font->impl()->info;
    atlas->scale_ = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    atlas->ascent_ = ascent * atlas->scale_;
    atlas->descent_ = -descent * atlas->scale_;
    atlas->lineHeight_ = (ascent - descent + gap) * atlas->scale_;
    atlas->width_ = atlas->height_ = kStartSize;
    atlas->texture_ = Texture2D::createWithPixels(kStartSize, kStartSize,
                                                  std::vector<uint8_t>(size_t(kStartSize) * kStartSize * 4, 0),
                                                  1, true);
    atlas->texture_->retain();
    cache[key] = atlas;
    return atlas;
}

FontAtlas::~FontAtlas() {
    if (texture_) texture_->release();
    if (font_) font_->release();
}

float FontAtlas::kerning(char32_t left, char32_t right) const {
    return font_->kerning(left, right, static_cast<float>(pixelSize_));
}

bool FontAtlas::place(int w, int h, int& x, int& y) {
    if (w + 2 > width_) return false;
    if (shelfX_ + w + 1 > width_) {      // next shelf
        shelfY_ += shelfH_ + 1;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > height_) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

bool FontAtlas::grow() {
    int newW = width_, newH = height_;
    if (width_ <= height_) newW *= 2;
    else newH *= 2;
    if (newW > kMaxSize || newH > kMaxSize) return false;
    std::vector<uint8_t> pixels(size_t(newW) * newH * 4, 0);
    const uint8_t* old = texture_->getPixels();
    for (int row = 0; row < height_; ++row)
        std::memcpy(&pixels[size_t(row) * newW * 4], old + size_t(row) * width_ * 4, size_t(width_) * 4);
    Texture2D* bigger = Texture2D::createWithPixels(newW, newH, std::move(pixels), 1, true);
    bigger->retain();
    // Quads already handed to the renderer this frame may still name the old texture, so it goes
    // with the frame's pool rather than now.
    texture_->autorelease();
    texture_ = bigger;
    width_ = newW;
    height_ = newH;
    ++generation_;
    return true;
}

const Glyph& FontAtlas::glyph(char32_t cp) {
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second;

    const stbtt_fontinfo& info = font_->impl()->info;
    const int index = font_->impl()->glyphIndex(cp);   // 0: the font's missing-glyph box
    Glyph g;
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &lsb);
    g.advance = advance * scale_;
    // the box of the outline's own points (curves stay inside their control points), so the
    // rasteriser never draws outside the bitmap whatever box the file gives the glyph
    stbtt_vertex* shape = nullptr;
    const int vertices = stbtt_GetGlyphShape(&info, index, &shape);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (vertices > 0) {
        float minX = shape[0].x, maxX = shape[0].x, minY = shape[0].y, maxY = shape[0].y;
        auto take = [&](float x, float y) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        };
        for (int i = 0; i < vertices; ++i) {
            const stbtt_vertex& v = shape[i];
            take(v.x, v.y);
            if (v.type == STBTT_vcurve || v.type == STBTT_vcubic) take(v.cx, v.cy);
            if (v.type == STBTT_vcubic) take(v.cx1, v.cy1);
        }
        x0 = static_cast<int>(std::floor(minX * scale_));
        x1 = static_cast<int>(std::ceil(maxX * scale_));
        y0 = static_cast<int>(std::floor(-maxY * scale_));
        y1 = static_cast<int>(std::ceil(-minY * scale_));
    }
    const int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0 && !full_) {
        int x = 0, y = 0;
        bool placed = place(w, h, x, y);
        while (!placed && grow()) placed = place(w, h, x, y);
        if (!placed) {
            full_ = true;
            log("Font: glyph atlas of %s at %d px is full (%d x %d); further glyphs are left blank",
                font_->getFile().c_str(), pixelSize_, width_, height_);
        } else {
            std::vector<uint8_t> coverage(size_t(w) * h);
            stbtt__bitmap bitmap{w, h, w, coverage.data()};
            stbtt_Rasterize(&bitmap, 0.35f, shape, vertices, scale_, scale_, 0, 0, x0, y0, 1, nullptr);
            std::vector<uint8_t> rgba(coverage.size() * 4);
            for (size_t i = 0; i < coverage.size(); ++i)   // white ink, premultiplied
                std::memset(&rgba[i * 4], coverage[i], 4);
            texture_->updateRegion(x, y, w, h, rgba.data());
            g.x = x;
            g.y = y;
            g.w = w;
            g.h = h;
            g.xoff = static_cast<float>(x0);
            g.yoff = static_cast<float>(y0);
        }
    }
    stbtt_FreeShape(&info, shape);
    return glyphs_.emplace(cp, g).first->second;
}

}  // namespace eng
