// Text layout: code points are grouped into units that may not be split (a word, a run of spaces,
// or a single Hangul/Chinese/Japanese character with any closing punctuation that follows it), and
// the units are laid greedily on lines no wider than the wrap width. A unit wider than the width on
// its own is split between characters. Positions are snapped to whole framebuffer pixels so glyphs
// keep the sharpness they were rasterised with.
#include "engine/render/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Utf8.h"
#include "engine/render/Font.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/platform/GLView.h"

namespace eng {

const char* const Label::DEFAULT_FONT = "font/game.ttf";

namespace {

float gRasterScaleOverride = 0;

// Scripts written without spaces between words, where a line may break between any two characters.
bool breaksAnywhere(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) ||   // Hangul Jamo
           (c >= 0x2E80 && c <= 0x2FDF) ||   // CJK radicals
           (c >= 0x3000 && c <= 0x303F) ||   // CJK symbols and punctuation
           (c >= 0x3040 && c <= 0x30FF) ||   // kana
           (c >= 0x3130 && c <= 0x318F) ||   // Hangul compatibility Jamo
           (c >= 0x31F0 && c <= 0x31FF) ||   // kana extensions
           (c >= 0x3400 && c <= 0x4DBF) ||   // CJK extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||   // CJK unified ideographs
           (c >= 0xAC00 && c <= 0xD7AF) ||   // Hangul syllables
           (c >= 0xF900 && c <= 0xFAFF) ||   // CJK compatibility ideographs
           (c >= 0xFF00 && c <= 0xFFEF);     // full-width forms
}

// Punctuation that must not begin a line: it stays with the character before it.
bool closesUnit(char32_t c) {
    switch (c) {
    case U'、': case U'。': case U'，': case U'．': case U'！': case U'？': case U'：': case U'；':
    case U'）': case U'」': case U'』': case U'】': case U'〉': case U'》': case U'ー': case U'…':
    case U'ゃ': case U'ゅ': case U'ょ': case U'っ': case U'ャ': case U'ュ': case U'ョ': case U'ッ':
    case U'.': case U',': case U'!': case U'?': case U':': case U';': case U')': case U'%':
        return true;
    default:
        return false;
    }
}

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

}  // namespace

Label* Label::create() {
    auto* label = new Label();
    if (!label->init()) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize) {
    Label* label = create();
    if (!label) return nullptr;
    label->setFontFile(fontFile);
    label->setFontSize(fontSize);
    label->setString(text);
    return label;
}

Label::~Label() {
    if (atlas_) atlas_->release();
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    markDirty();
}

void Label::setFontFile(const std::string& file) {
    if (file == fontFile_) return;
    fontFile_ = file;
    markDirty();
}

void Label::setFontSize(float size) {
    size = std::max(size, 0.0f);
    if (size == fontSize_) return;
    fontSize_ = size;
    markDirty();
}

void Label::setTextColor(const Color3B& color) {
    textColor_ = color;
    changed();
}

void Label::setDimensions(float width, float height) {
    Size d(std::max(width, 0.0f), std::max(height, 0.0f));
    if (d.width == dimensions_.width && d.height == dimensions_.height) return;
    dimensions_ = d;
    markDirty();
}

void Label::setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    setHorizontalAlignment(h);
    setVerticalAlignment(v);
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    if (h == hAlign_) return;
    hAlign_ = h;
    markDirty();
}

void Label::setVerticalAlignment(TextVAlignment v) {
    if (v == vAlign_) return;
    vAlign_ = v;
    markDirty();
}

size_t Label::getLineCount() {
    layoutIfNeeded();
    return lines_.size();
}

float Label::getLineHeight() {
    layoutIfNeeded();
    return lineHeight_;
}

const std::vector<std::u32string>& Label::getLines() {
    layoutIfNeeded();
    return lines_;
}

const std::vector<Quad>& Label::getLocalQuads() {
    layoutIfNeeded();
    return quads_;
}

FontAtlas* Label::getFontAtlas() {
    layoutIfNeeded();
    return atlas_;
}

void Label::setRasterScaleOverride(float scale) { gRasterScaleOverride = scale > 0 ? scale : 0; }

float Label::currentRasterScale() {
    if (gRasterScaleOverride > 0) return gRasterScaleOverride;
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return 1;
    float visibleWidth = view->getVisibleSize().width;
    float fbWidth = view->getFramebufferSize().width;
    if (visibleWidth <= 0 || fbWidth <= 0) return 1;
    return std::clamp(fbWidth / visibleWidth, 0.25f, 8.0f);
}

void Label::markDirty() {
    dirty_ = true;
    changed();
    layout();    // keeps the content size current for layouts that read it straight away
}

void Label::layoutIfNeeded() {
    float scale = currentRasterScale();
    bool stale = dirty_ || scale != layoutScale_ || (atlas_ && atlas_->getGeneration() != atlasGeneration_);
    if (stale) layout();
}

void Label::layout() {
    dirty_ = false;
    lines_.clear();
    quads_.clear();
    const float scale = currentRasterScale();
    layoutScale_ = scale;

    const std::string& file = fontFile_.empty() ? std::string(DEFAULT_FONT) : fontFile_;
    int pixelSize = static_cast<int>(std::lround(fontSize_ * scale));
    FontAtlas* atlas = pixelSize > 0 ? FontAtlas::get(file, pixelSize) : nullptr;
    if (atlas != atlas_) {
        if (atlas) atlas->retain();
        if (atlas_) atlas_->release();
        atlas_ = atlas;
    }
    if (!atlas_) {
        lineHeight_ = 0;
        setContentSize(dimensions_);
        return;
    }
    lineHeight_ = std::round(atlas_->getLineHeight()) / scale;

    // Widths are measured in pixels at the atlas size.
    std::vector<char32_t> text = utf8::decode(text_);
    const float maxWidth = dimensions_.width > 0 ? dimensions_.width * scale : 0;
    auto advance = [&](const std::u32string& s, size_t from, size_t to) {
        float w = 0;
        for (size_t i = from; i < to; ++i) {
            w += atlas_->glyph(s[i]).advance;
            if (i + 1 < to) w += atlas_->kerning(s[i], s[i + 1]);
        }
        return w;
    };

    std::vector<float> lineWidths;
    auto pushLine = [&](std::u32string line) {
        while (!line.empty() && isSpace(line.back())) line.pop_back();
        lineWidths.push_back(advance(line, 0, line.size()));
        lines_.push_back(std::move(line));
    };
    // adds unit to line between characters, starting a new line wherever the next one would not fit
    auto splitUnit = [&](std::u32string& line, const std::u32string& unit) {
        for (char32_t c : unit) {
            std::u32string next = line + c;
            if (!line.empty() && advance(next, 0, next.size()) > maxWidth) {
                pushLine(std::move(line));
                line.assign(1, c);
            } else {
                line = std::move(next);
            }
        }
    };

    size_t i = 0;
    while (i <= text.size()) {
        // one paragraph: up to the next '\n'
        size_t end = i;
        while (end < text.size() && text[end] != U'\n') ++end;
        std::u32string para;
        for (size_t k = i; k < end; ++k)
            if (text[k] != U'\r') para.push_back(text[k]);
        i = end + 1;

        if (maxWidth <= 0) {
            pushLine(std::move(para));
            continue;
        }
        // split into unbreakable units
        std::vector<std::u32string> units;
        for (size_t k = 0; k < para.size();) {
            size_t j = k + 1;
            if (isSpace(para[k])) {
                while (j < para.size() && isSpace(para[j])) ++j;
            } else if (breaksAnywhere(para[k])) {
                while (j < para.size() && closesUnit(para[j])) ++j;
            } else {
                while (j < para.size() && !isSpace(para[j]) && !breaksAnywhere(para[j])) ++j;
                while (j < para.size() && closesUnit(para[j])) ++j;
            }
            units.emplace_back(para, k, j - k);
            k = j;
        }
        std::u32string line;
        for (std::u32string& unit : units) {
            if (isSpace(unit[0])) {
                if (!line.empty()) line += unit;    // spaces at the start of a wrapped line vanish
                continue;
            }
            std::u32string trial = line + unit;
            std::u32string trimmed = line;
            while (!trimmed.empty() && isSpace(trimmed.back())) trimmed.pop_back();
            if (advance(trial, 0, trial.size()) <= maxWidth || trimmed.empty()) {
                if (advance(trial, 0, trial.size()) <= maxWidth) {
                    line = std::move(trial);
                    continue;
                }
                splitUnit(line, unit);   // a unit wider than the whole width
                continue;
            }
            pushLine(std::move(trimmed));
            line.clear();
            if (advance(unit, 0, unit.size()) <= maxWidth) {
                line = unit;
            } else {
                splitUnit(line, unit);
            }
        }
        pushLine(std::move(line));
    }
    if (text.empty()) {
        lines_.clear();
        lineWidths.clear();
    }

    // the box
    float widest = 0;
    for (float w : lineWidths) widest = std::max(widest, w);
    const float lineH = lineHeight_ * scale;                      // pixels
    const float textH = lineH * lines_.size();
    const float boxW = dimensions_.width > 0 ? dimensions_.width * scale : std::ceil(widest);
    const float boxH = dimensions_.height > 0 ? dimensions_.height * scale : textH;
    setContentSize(Size(boxW / scale, boxH / scale));

    float top = 0;                                                // pixels down from the box's top
    if (vAlign_ == TextVAlignment::CENTER) top = std::round((boxH - textH) / 2);
    else if (vAlign_ == TextVAlignment::BOTTOM) top = boxH - textH;

    Texture2D* tex = atlas_->getTexture();
    for (size_t n = 0; n < lines_.size(); ++n) {
        const std::u32string& line = lines_[n];
        float x = 0;
        if (hAlign_ == TextHAlignment::CENTER) x = std::round((boxW - lineWidths[n]) / 2);
        else if (hAlign_ == TextHAlignment::RIGHT) x = std::round(boxW - lineWidths[n]);
        // baseline in pixels up from the box's bottom
        float baseline = std::round(boxH - top - n * lineH - atlas_->getAscent());
        for (size_t k = 0; k < line.size(); ++k) {
            const Glyph& g = atlas_->glyph(line[k]);
            if (g.w > 0) {
                float left = std::round(x + g.xoff), topPx = baseline - g.yoff;
                float x0 = left / scale, x1 = (left + g.w) / scale;
                float y1 = topPx / scale, y0 = (topPx - g.h) / scale;
                // texture coordinates are taken below, once every glyph is in the atlas
                Quad q;
                q.bl = {x0, y0, {255, 255, 255, 255}, float(g.x), float(g.y + g.h)};
                q.br = {x1, y0, {255, 255, 255, 255}, float(g.x + g.w), float(g.y + g.h)};
                q.tl = {x0, y1, {255, 255, 255, 255}, float(g.x), float(g.y)};
                q.tr = {x1, y1, {255, 255, 255, 255}, float(g.x + g.w), float(g.y)};
                quads_.push_back(q);
            }
            x += g.advance;
            if (k + 1 < line.size()) x += atlas_->kerning(line[k], line[k + 1]);
        }
    }
    // Rasterising may have grown the atlas; the final size gives the coordinates.
    tex = atlas_->getTexture();
    const float invW = 1.0f / tex->getPixelsWide(), invH = 1.0f / tex->getPixelsHigh();
    for (Quad& q : quads_)
        for (V3F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
            v->u *= invW;
            v->v *= invH;
        }
    atlasGeneration_ = atlas_->getGeneration();
}

void Label::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
    layoutIfNeeded();
    if (quads_.empty() || !atlas_) return;
    const Color3B& shade = visitColor_;
    const uint8_t alpha = visitOpacity_;
    if (alpha == 0) return;
    auto channel = [alpha](uint8_t text, uint8_t node) {
        return static_cast<uint8_t>((unsigned(text) * node * alpha + 255 * 255 / 2) / (255 * 255));
    };
    Color4B color{channel(textColor_.r, shade.r), channel(textColor_.g, shade.g), channel(textColor_.b, shade.b),
                  alpha};
    worldQuads_.resize(quads_.size());
    for (size_t i = 0; i < quads_.size(); ++i) {
        const Quad& src = quads_[i];
        Quad& dst = worldQuads_[i];
        dst = src;
        for (auto [s, d] : {std::pair{&src.bl, &dst.bl}, {&src.br, &dst.br}, {&src.tl, &dst.tl}, {&src.tr, &dst.tr}}) {
            Vec2 p = nodeToWorld.apply(Vec2(s->x, s->y));
            d->x = p.x;
            d->y = p.y;
            d->color = color;
        }
    }
    renderer->drawQuads(atlas_->getTexture(), BlendFunc::ALPHA_PREMULTIPLIED, worldQuads_.data(), worldQuads_.size());
}

}  // namespace eng
