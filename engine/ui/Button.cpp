/*
 * Builds a button from up to three overlapping sprites and a label that is made on the first title
 * call. Loading replaces the sprites and fits them to the node's size. Enabling and highlighting
 * change state and then go through refresh(), which works out the visibility of all three sprites
 * again from that state.
 */
#include "engine/ui/Button.h"

#include "engine/render/Label.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Sprite.h"

namespace eng::ui {

Button* Button::create() {
    auto* b = new Button();
    if (!b->init()) {
        delete b;
        return nullptr;
    }
    b->setAnchorPoint(Vec2(0.5f, 0.5f));
    b->autorelease();
    return b;
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
    Button* b = create();
    if (b) b->loadTextures(normal, pressed, disabled, type);
    return b;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    // Detaches the old pictures first, so that a second load does not leave them behind as
    // children.
    for (Sprite** s : {&normal_, &pressed_, &disabled_}) {
        if (*s) (*s)->removeFromParent();
        *s = nullptr;
    }
    SpriteFrame* n = frameFor(normal, type);
    normal_ = addImageChild(n, -3);
    pressed_ = addImageChild(frameFor(pressed, type), -2);
    disabled_ = addImageChild(frameFor(disabled, type), -1);
    // The normal picture gives the size only while both sides are 0, so a size set earlier
    // survives a reload. The call below then fits the new sprites and centres the title.
    if (n && getContentSize().width == 0 && getContentSize().height == 0) Node::setContentSize(n->getOriginalSize());
    setContentSize(getContentSize());
}

void Button::setContentSize(const Size& size) {
    Node::setContentSize(size);
    for (Sprite* s : {normal_, pressed_, disabled_})
        if (s) fitChild(s);
    centreChild(title_);
}

Button::State Button::getShownState() const {
    if (!isEnabled()) return State::Disabled;
    return highlighted_ ? State::Pressed : State::Normal;
}

void Button::refresh() {
    const State st = getShownState();
    // A state without its own sprite falls back to the normal one: highlighted with pressed_ null
    // leaves both flags false, so normal_ stays visible.
    const bool showPressed = st == State::Pressed && pressed_;
    const bool showDisabled = st == State::Disabled && disabled_;
    if (normal_) normal_->setVisible(!showPressed && !showDisabled);
    if (pressed_) pressed_->setVisible(showPressed);
    if (disabled_) disabled_->setVisible(showDisabled);
}

void Button::setEnabled(bool enabled) {
    Widget::setEnabled(enabled);
    refresh();
}

void Button::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    refresh();
}

Label* Button::ensureTitle() {
    if (!title_) {
        title_ = Label::create();
        addChild(title_, 1);
        centreChild(title_);
    }
    return title_;
}

void Button::setTitleText(const std::string& text) { ensureTitle()->setString(text); }
std::string Button::getTitleText() const { return title_ ? title_->getString() : std::string(); }
void Button::setTitleFontName(const std::string& fontFile) { ensureTitle()->setFontFile(fontFile); }
void Button::setTitleFontSize(float size) { ensureTitle()->setFontSize(size); }
void Button::setTitleColor(const Color3B& color) { ensureTitle()->setTextColor(color); }

}  // namespace eng::ui
