/*
 * Keeps a selected flag beside two sprite children; the flag alone decides whether the second
 * sprite is visible.
 */
#pragma once
#include <string>

#include "engine/ui/Widget.h"

namespace eng::ui {

// Shows its background, and the cross over it while selected.
class CheckBox : public Widget {
public:
    static CheckBox* create();
    static CheckBox* create(const std::string& background, const std::string& cross,
                            TextureResType type = TextureResType::LOCAL);
    void loadTextures(const std::string& background, const std::string& cross,
                      TextureResType type = TextureResType::LOCAL);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    Sprite* getBackgroundSprite() const { return background_; }
    Sprite* getCrossSprite() const { return cross_; }
    // Moves both sprites to the new centre without scaling them.
    void setContentSize(const Size& size) override;

private:
    // Either is null while its picture is missing or none was loaded, so users of the getters must
    // check.
    Sprite* background_ = nullptr; Sprite* cross_ = nullptr;   // children
    bool selected_ = false;
};

}  // namespace eng::ui
