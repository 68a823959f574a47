// What the options popup and the pause popup share: a layout whose child "node" holds the option
// rows (and moves aside for a banner), the rows entered with the current theme and tile set after
// the fade-in, and saved when the popup goes. Setting and PopupPause add their own buttons.
#pragma once

#include <string>

#include "NuvPopup.h"
#include "OptionRows.h"
#include "Texts.h"

class OptionsPopup : public NuvPopup {
public:
    void onEnter() override;
    void onExit() override;
    eng::Node* body() const override { return childNamed(panel, "node"); }

    OptionRows rows;

protected:
    // The creation step: the layout as the panel, of the given popup type and title, with its rows
    // found and named in the player's language.
    bool initWithLayout(const std::string& file, int type, texts::Id title);
};
