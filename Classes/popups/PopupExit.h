// "Quit?" with Yes and No; Yes ends the program.
#pragma once

#include "PopupYesNo.h"

class PopupExit : public PopupYesNo {
public:
    static PopupExit* createPopup();
    bool init() override { return initWithLayout("csb/popupExit.csb", texts::EXIT_ASK, texts::EXIT_NOTE); }

private:
    void answerYes() override;
    void answerNo() override;
};
