/*
 * Gives the widgets their shared steps: find a frame by name, wrap it in a child sprite, then
 * place that child in the content box. Each step passes null on or ignores it, so a missing
 * picture leaves a widget without a sprite instead of failing.
 */
#include "engine/ui/Widget.h"

#include "engine/core/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

namespace eng::ui {

Widget* Widget::create() {
    auto* w = new Widget();
    if (!w->init()) {
        delete w;
        return nullptr;
    }
    w->autorelease();
    return w;
}

SpriteFrame* Widget::frameFor(const std::string& name, TextureResType type) {
    if (name.empty()) return nullptr;
    if (type == TextureResType::PLIST) {
        SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        if (!f) log("ui: sprite frame \"%s\" not found", name.c_str());
        return f;
    }
    Texture2D* t = Director::getInstance()->getTextureCache()->addImage(name);   // logs when missing
    return t ? SpriteFrame::createWithTexture(t) : nullptr;
}

// The caller positions the sprite afterwards, once the size of the box is settled.
Sprite* Widget::addImageChild(SpriteFrame* frame, int localZ) {
    if (!frame) return nullptr;
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    if (!s) return nullptr;
    addChild(s, localZ);
    return s;
}

void Widget::centreChild(Node* child) const {
    if (!child) return;
    const Size& box = getContentSize();
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(box.width / 2, box.height / 2);
}

void Widget::fitChild(Node* child) const {
    if (!child) return;
    centreChild(child);
    const Size& box = getContentSize();
    const Size& own = child->getContentSize();
    // A 50x50 child in a 200x100 box is scaled by 4 and 2; a zero side keeps scale 1 and avoids
    // dividing by zero.
    child->setScale(own.width > 0 ? box.width / own.width : 1, own.height > 0 ? box.height / own.height : 1);
}

}  // namespace eng::ui
