#pragma once
#include <string>

#include "engine/ui/Widget.h"

namespace eng::ui {

// One picture. Its content size is the picture's size until setContentSize stretches it.
class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const std::string& getImageName() const { return imageName_; }
    void setContentSize(const Size& size) override;
    Sprite* getImageSprite() const { return image_; }

private:
    void layoutImage();
    Sprite* image_ = nullptr;                               // child
    std::string imageName_;
    bool sizeSet_ = false;
};

}  // namespace eng::ui
