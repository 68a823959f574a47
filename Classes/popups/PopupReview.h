// The rating prompt: Yes opens the store page, No waits for five more results.
#pragma once

#include "PopupYesNo.h"

class PopupReview : public PopupYesNo {
public:
    static PopupReview* createPopup();
    bool init() override { return initWithLayout("csb/popupReview.csb", texts::REVIEW_ASK, texts::REVIEW_NOTE); }

private:
    void answerYes() override;
    void answerNo() override;
};
