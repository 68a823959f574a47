#pragma once
// A text node: a UTF-8 string laid out in one font at one size and drawn as one quad per glyph from
// the font's glyph atlas. Lines break at '\n', at spaces when a wrap width is set, and between any
// two Hangul, Chinese or Japanese characters. The content size is the laid-out text (or the box
// given by setDimensions), and the anchor point places that box as for any node.
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace eng {

class FontAtlas;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    static const char* const DEFAULT_FONT;                  // "font/game.ttf"

    static Label* create();
    static Label* create(const std::string& text, const std::string& fontFile, float fontSize);
    bool init() override;
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontFile(const std::string& file);              // "" means the default font
    const std::string& getFontFile() const { return fontFile_; }
    void setFontSize(float size);                           // design units, the height of a line's em box
    float getFontSize() const { return fontSize_; }
    void setTextColor(const Color3B& color);                // multiplied by the node's displayed colour
    const Color3B& getTextColor() const { return textColor_; }
    // width > 0 wraps lines to it; height > 0 fixes the box and places the text in it by the
    // vertical alignment. 0 means "as the text needs".
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }

    size_t getLineCount();                                  // after layout
    float getLineHeight();                                  // design units
    // The laid-out lines as code points (for tests and tools); a line break is not part of a line.
    const std::vector<std::u32string>& getLines();
    // Glyph quads in the label's own space (design units), one per visible glyph.
    const std::vector<Quad>& getLocalQuads();
    FontAtlas* getFontAtlas();                              // nullptr when the font cannot be read

    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

    // Pixels per design unit the glyphs are rasterised at. By default the framebuffer's scale
    // (framebuffer width / visible width) as the running view reports it, 1 without a view.
    static void setRasterScaleOverride(float scale);        // 0 restores the default
    static float currentRasterScale();

private:
    void markDirty();
    void layoutIfNeeded();
    void layout();

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 24;
    Color3B textColor_ = Color3B::WHITE;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;

    // layout cache
    bool dirty_ = true;
    FontAtlas* atlas_ = nullptr;                            // retained
    float layoutScale_ = 0;
    uint32_t atlasGeneration_ = 0;
    float lineHeight_ = 0;
    std::vector<std::u32string> lines_;
    std::vector<Quad> quads_;                               // local space, white; tinted when drawn
    std::vector<Quad> worldQuads_;                          // scratch for draw()
};

}  // namespace eng
