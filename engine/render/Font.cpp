// Font files and glyph atlases on stb_truetype. This is the one translation unit that compiles the
// rasteriser; it is static so nothing else in the program can clash with it.
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Texture2D.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace eng {

struct Font::Impl {
    std::vector<uint8_t> bytes;          // stb_truetype reads the file in place
    stbtt_fontinfo info{};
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

    Data data = FileUtils::getInstance()->getDataFromFile(file);
    if (data.isNull() || data.getSize() == 0) {
        log("Font: cannot read %s (missing or empty)", file.c_str());
        cache[file] = nullptr;           // asked again, it stays quiet
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->bytes.assign(data.getBytes(), data.getBytes() + data.getSize());
    int offset = stbtt_GetFontOffsetForIndex(impl->bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->bytes.data(), offset)) {
        log("Font: %s is not a TrueType/OpenType font", file.c_str());
        cache[file] = nullptr;
        return nullptr;
    }
    Font* font = new Font();
    font->file_ = file;
    font->impl_ = std::move(impl);
    cache[file] = font;                  // the cache holds the one reference
    return font;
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
    return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0;
}

float Font::scaleForEm(float px) const {
    return stbtt_ScaleForMappingEmToPixels(&impl_->info, px);
}

float Font::kerning(char32_t left, char32_t right, float px) const {
    int k = stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right));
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
    int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));   // 0: the font's missing-glyph box
    Glyph g;
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&info, index, &advance, &lsb);
    g.advance = advance * scale_;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, index, scale_, scale_, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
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
            stbtt_MakeGlyphBitmap(&info, coverage.data(), w, h, w, scale_, scale_, index);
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
    return glyphs_.emplace(cp, g).first->second;
}

}  // namespace eng
