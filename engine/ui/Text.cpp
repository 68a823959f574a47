/*
 * Passes each text property on to a Label child and keeps its own copy of the value. Changes that
 * can alter the label's measured size end in refresh, which copies that size to the widget, so the
 * widget's box follows its text. The label must exist before a setter runs, and create sees to
 * that.
 */
#include "engine/ui/Text.h"

#include "engine/render/Label.h"

namespace eng::ui {

Text* Text::create() {
    auto* t = new Text();
    if (!t->init()) {
        delete t;
        return nullptr;
    }
    t->setAnchorPoint(Vec2(0.5f, 0.5f));
    t->label_ = Label::create();
    // With this anchor, refresh can put the label at 0, 0 and have both boxes coincide.
    t->label_->setAnchorPoint(Vec2(0, 0));
    t->addChild(t->label_);
    t->refresh();
    t->autorelease();
    return t;
}

Text* Text::create(const std::string& text, const std::string& fontFile, float fontSize) {
    Text* t = create();
    if (!t) return nullptr;
    // Fields and label are set directly, so one refresh serves all three values.
    t->font_ = fontFile;
    t->fontSize_ = fontSize;
    t->text_ = text;
    t->label_->setFontFile(fontFile);
    t->label_->setFontSize(fontSize);
    t->label_->setString(text);
    t->refresh();
    return t;
}

void Text::refresh() {
    // The label fills the widget's box from its bottom-left corner; the box is the label's.
    label_->setPosition(0, 0);
    Node::setContentSize(label_->getContentSize());
}

void Text::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    label_->setString(text);
    refresh();
}

void Text::setFontName(const std::string& fontFile) {
    font_ = fontFile;
    label_->setFontFile(fontFile);
    refresh();
}

void Text::setFontSize(float size) {
    fontSize_ = size;
    label_->setFontSize(size);
    refresh();
}

// No refresh here, as colour does not change the label's size.
void Text::setTextColor(const Color3B& color) {
    textColor_ = color;
    label_->setTextColor(color);
}

static TextHAlignment toLabel(TextHAlign a) {
    return a == TextHAlign::LEFT ? TextHAlignment::LEFT : a == TextHAlign::CENTER ? TextHAlignment::CENTER : TextHAlignment::RIGHT;
}
static TextVAlignment toLabel(TextVAlign a) {
    return a == TextVAlign::TOP ? TextVAlignment::TOP : a == TextVAlign::CENTER ? TextVAlignment::CENTER : TextVAlignment::BOTTOM;
}

void Text::setTextHorizontalAlignment(TextHAlign a) {
    hAlign_ = a;
    label_->setHorizontalAlignment(toLabel(a));
    refresh();
}

void Text::setTextVerticalAlignment(TextVAlign a) {
    vAlign_ = a;
    label_->setVerticalAlignment(toLabel(a));
    refresh();
}

void Text::setTextAreaSize(const Size& size) {
    area_ = size;
    label_->setDimensions(size.width, size.height);
    refresh();
}

}  // namespace eng::ui
