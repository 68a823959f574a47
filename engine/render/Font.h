#pragma once
// Fonts and their glyph atlases. A Font is a TrueType/OpenType file read through FileUtils and kept
// for the life of the process; a FontAtlas is that font rasterised at one pixel size into a texture
// that grows on demand. Glyphs are rasterised the first time a label asks for them, so a font that
// covers twelve languages costs only the glyphs on screen.
//
// Sizes here are pixels. A label asks for its size in design units times the framebuffer's scale and
// divides the metrics back, so text stays sharp on high-DPI screens.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace eng {

class Texture2D;

// One rasterised glyph: its box in the atlas and where it sits relative to the pen on the baseline
// (y down from the baseline, as the rasteriser reports it).
struct Glyph {
    int x = 0, y = 0, w = 0, h = 0;     // pixels in the atlas; w == 0 for blank glyphs (space)
    float xoff = 0, yoff = 0;           // top-left corner relative to the pen, pixels, y down
    float advance = 0;                  // pixels
};

class Font : public Ref {
public:
    // Cached by file name; nullptr and one log line naming the file when it is missing or not a font
    // (the line says what is wrong with it: a font is checked before the TrueType reader sees it).
    static Font* get(const std::string& file);
    // True when the file is there but cannot be used as a font (Font::get logged why).
    static bool isDamaged(const std::string& file);
    // A font from bytes in memory, cached under `name` as if it were that file (fuzzers, tests).
    static Font* getFromData(const std::string& name, const uint8_t* data, size_t size);
    static void purgeCache();                               // tests: forget every font and atlas
    ~Font() override;

    const std::string& getFile() const { return file_; }
    bool hasGlyph(char32_t cp) const;
    float scaleForEm(float px) const;                       // font units to pixels, one em = px (the font size)
    // Kerning between two characters in pixels at the given size.
    float kerning(char32_t left, char32_t right, float px) const;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    Font() = default;
    static Font* load(const std::string& name, const std::string& nameForLog, const uint8_t* data, size_t size);
    std::string file_;
    std::unique_ptr<Impl> impl_;
};

class FontAtlas : public Ref {
public:
    // Cached per (font, pixel size); nullptr when the font cannot be read.
    static FontAtlas* get(const std::string& fontFile, int pixelSize);
    ~FontAtlas() override;

    // Rasterises on first use. Characters the font lacks use its missing-glyph box.
    const Glyph& glyph(char32_t cp);
    int getPixelSize() const { return pixelSize_; }
    float getAscent() const { return ascent_; }             // pixels above the baseline
    float getDescent() const { return descent_; }           // pixels below it (positive)
    float getLineHeight() const { return lineHeight_; }     // baseline to baseline
    float kerning(char32_t left, char32_t right) const;
    Texture2D* getTexture() const { return texture_; }
    // Bumped whenever the texture is replaced by a larger one, so cached texture coordinates go stale.
    uint32_t getGeneration() const { return generation_; }
    Font* getFont() const { return font_; }

    // Most sizes hold a few dozen glyphs: a small start keeps every size from taking 256 KB twice (the
    // pixels and their GPU copy); an atlas doubles as it fills.
    static constexpr int kStartSize = 128, kMaxSize = 4096;

private:
    FontAtlas() = default;
    bool place(int w, int h, int& x, int& y);
    bool grow();
    Font* font_ = nullptr;                                  // retained
    int pixelSize_ = 0;
    float scale_ = 0, ascent_ = 0, descent_ = 0, lineHeight_ = 0;
    Texture2D* texture_ = nullptr;                          // retained
    int width_ = 0, height_ = 0;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;              // shelf packing, one pixel of padding
    uint32_t generation_ = 0;
    bool full_ = false;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace eng
