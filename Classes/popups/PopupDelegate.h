// What a popup reports to the layer that opened it.
#pragma once

enum POPUP_TYPE {
    POPUP_NONE = 0,
    POPUP_EXIT = 1,
    POPUP_SETTING = 2,
    POPUP_PAUSE = 3,
    POPUP_RESULT = 4,
    POPUP_REVIEW = 5,
    POPUP_HELP = 6,
    POPUP_STATS = 7,
    POPUP_DAILY = 8,
};

class PopupDelegate {
public:
    virtual ~PopupDelegate() = default;
    virtual void popupClose_delegate() {}                  // the popup's closing fade has ended
    virtual void changePopup_delegate(POPUP_TYPE) {}      // replace the popup by another at once
    virtual void videoOK_delegate() {}
    virtual void moveScene_delegate(int) {}                // leave for the scene of this type
};
