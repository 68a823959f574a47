/*
 * Shows a single sprite scaled to the widget's box. The box follows each newly loaded picture
 * until setContentSize is called; from then on new pictures are stretched into that size.
 */
#include "engine/ui/ImageView.h"

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Sprite.h"

namespace eng::ui {

ImageView* ImageView::create() {
    auto* v = new ImageView();
    if (!v->init()) {
        delete v;
        return nullptr;
    }
    v->setAnchorPoint(Vec2(0.5f, 0.5f));
    v->autorelease();
    return v;
}

ImageView* ImageView::create(const std::string& name, TextureResType type) {
    ImageView* v = create();
    if (v) v->loadTexture(name, type);
    return v;
}

void ImageView::loadTexture(const std::string& name, TextureResType type) {
    if (name == imageName_ && image_) return;
    imageName_ = name;
    SpriteFrame* frame = frameFor(name, type);
    if (!frame) return;                                     // keeps what it showed
    if (image_) {
        image_->setSpriteFrame(frame);
    } else {
        image_ = addImageChild(frame, -1);
    }
    // The Node:: call skips the override below, which would set sizeSet_ and stop later pictures
    // from sizing the box.
    if (!sizeSet_) Node::setContentSize(frame->getOriginalSize());
    layoutImage();
}

void ImageView::setContentSize(const Size& size) {
    sizeSet_ = true;
    Node::setContentSize(size);
    layoutImage();
}

void ImageView::layoutImage() {
    if (!image_) return;
    // Starts from the frame's own size, so the scale fits the current picture: 100x50 in a 200x200
    // box gives 2 and 4.
    image_->setContentSize(image_->getSpriteFrame() ? image_->getSpriteFrame()->getOriginalSize() : Size());
    fitChild(image_);
}

}  // namespace eng::ui
