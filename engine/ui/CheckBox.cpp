/*
 * Builds a two-state widget from two stacked sprites and toggles it by showing or hiding the
 * cross; each load replaces both sprites, then applies the size and the state to the new ones.
 */
#include "engine/ui/CheckBox.h"

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Sprite.h"

namespace eng::ui {

CheckBox* CheckBox::create() {
    auto* c = new CheckBox();
    if (!c->init()) {
        delete c;
        return nullptr;
    }
    c->setAnchorPoint(Vec2(0.5f, 0.5f));
    c->autorelease();
    return c;
}

CheckBox* CheckBox::create(const std::string& background, const std::string& cross, TextureResType type) {
    CheckBox* c = create();
    if (c) c->loadTextures(background, cross, type);
    return c;
}

void CheckBox::loadTextures(const std::string& background, const std::string& cross, TextureResType type) {
    for (Sprite** s : {&background_, &cross_}) {
        if (*s) (*s)->removeFromParent();
        *s = nullptr;
    }
    SpriteFrame* bg = frameFor(background, type);
    SpriteFrame* cr = frameFor(cross, type);
    background_ = addImageChild(bg, -2);
    cross_ = addImageChild(cr, -1);
    // The background's size wins, the cross's is used only without one, and with neither the old
    // size stays. It is set before the centring below, which reads it.
    if (bg) Node::setContentSize(bg->getOriginalSize());
    else if (cr) Node::setContentSize(cr->getOriginalSize());
    centreChild(background_);
    centreChild(cross_);
    if (cross_) cross_->setVisible(selected_);
}

// The state is kept even with no cross sprite, so a later loadTextures can apply it to the new
// cross.
void CheckBox::setSelected(bool selected) {
    selected_ = selected;
    if (cross_) cross_->setVisible(selected);
}

void CheckBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    centreChild(background_);
    centreChild(cross_);
}

}  // namespace eng::ui
