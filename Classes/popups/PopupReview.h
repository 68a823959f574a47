// The rating prompt: Yes opens the store page, No waits for five more results.
#pragma once

#include "NuvPopup.h"

class PopupReview : public NuvPopup {
public:
    static PopupReview* createPopup();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void touchDown(const eng::Vec2& point) override;
    void touchUp(const eng::Vec2& point) override;
};
