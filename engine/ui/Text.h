#pragma once
// A text widget: an eng::Label child that does the drawing, sized to the label unless the layout
// gives the text an area to wrap in.
#include <string>

#include "engine/core/Types.h"
#include "engine/ui/Widget.h"

namespace eng { class Label; }

namespace eng::ui {

enum class TextHAlign { LEFT, CENTER, RIGHT };
enum class TextVAlign { TOP, CENTER, BOTTOM };

class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontFile, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& fontFile);          // "" keeps the label's default font
    const std::string& getFontName() const { return font_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setTextColor(const Color3B& color);
    const Color3B& getTextColor() const { return textColor_; }
    void setTextHorizontalAlignment(TextHAlign a);
    void setTextVerticalAlignment(TextVAlign a);
    TextHAlign getTextHorizontalAlignment() const { return hAlign_; }
    TextVAlign getTextVerticalAlignment() const { return vAlign_; }
    void setTextAreaSize(const Size& size);                 // wrap to this width; Size::ZERO: one line
    Label* getLabel() const { return label_; }

private:
    void refresh();
    Label* label_ = nullptr;                                // child
    std::string text_, font_;
    float fontSize_ = 24;
    Color3B textColor_ = Color3B::WHITE;
    TextHAlign hAlign_ = TextHAlign::LEFT;
    TextVAlign vAlign_ = TextVAlign::TOP;
    Size area_;
};

}  // namespace eng::ui
