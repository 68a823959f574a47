#pragma once
#include <string>

#include "engine/core/Types.h"
#include "engine/ui/Widget.h"

namespace eng { class Label; }

namespace eng::ui {

// Shows its normal picture, the pressed one while highlighted, and the disabled one (or the normal
// one when it has none) while disabled; an optional title label sits in the middle.
class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);

    void setEnabled(bool enabled) override;
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    enum class State { Normal, Pressed, Disabled };
    State getShownState() const;                            // which picture is on screen

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& fontFile);
    void setTitleFontSize(float size);
    void setTitleColor(const Color3B& color);
    Label* getTitleLabel() const { return title_; }         // nullptr until a title is set
    void setContentSize(const Size& size) override;

private:
    Label* ensureTitle();
    void refresh();
    Sprite* normal_ = nullptr; Sprite* pressed_ = nullptr; Sprite* disabled_ = nullptr;   // children
    Label* title_ = nullptr;                                // child
    bool highlighted_ = false;
};

}  // namespace eng::ui
