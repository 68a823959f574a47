#pragma once
// Base of the layout widgets. A widget draws through internal child nodes (sprites, a label) that
// have no name, so getChildByName only ever finds the layout's own nodes.
#include <string>

#include "engine/scene/Node.h"

namespace eng {
class Sprite;
class SpriteFrame;
}

namespace eng::ui {

enum class TextureResType { LOCAL, PLIST };   // LOCAL: a picture file; PLIST: a frame of a loaded atlas

class Widget : public Node {
public:
    using TextureResType = ui::TextureResType;
    static Widget* create();

    virtual void setEnabled(bool enabled) { enabled_ = enabled; changed(); }
    bool isEnabled() const { return enabled_; }

    // A frame for an image name: a registered sprite frame (PLIST) or a whole picture file (LOCAL).
    // nullptr and one log line when it cannot be found; an empty name gives nullptr quietly.
    static SpriteFrame* frameFor(const std::string& name, TextureResType type);

protected:
    // An unnamed sprite child showing `frame`, centred in this widget's content box.
    Sprite* addImageChild(SpriteFrame* frame, int localZ);
    void centreChild(Node* child) const;
    void fitChild(Node* child) const;                       // centred and stretched to the content box

private:
    bool enabled_ = true;
};

}  // namespace eng::ui
