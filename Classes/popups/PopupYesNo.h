// What the two confirmation popups share: a layout whose child "popup" is the panel, with the
// question (txtAsk0) and its note (txtAsk1) and a Yes and a No button, all in the player's language, the banner beside the panel, the pressed look, and
// a release that answers Yes or No. PopupExit and PopupReview say only what each answer does.
#pragma once

#include <string>

#include "NuvPopup.h"
#include "Texts.h"

class PopupYesNo : public NuvPopup {
public:
    void onEnter() override;
    void touchDown(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;

protected:
    // The creation step for a layout and its two lines; false (with the loader's log line) when it
    // has no "popup".
    bool initWithLayout(const std::string& file, texts::Id ask, texts::Id note);
    virtual void answerYes() = 0;                 // each plays the button sound itself
    virtual void answerNo() = 0;
};
