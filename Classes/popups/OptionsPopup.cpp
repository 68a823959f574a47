#include "OptionsPopup.h"

bool OptionsPopup::initWithLayout(const std::string& file, int type) {
    if (!NuvPopup::init()) return false;
    popupType = type;
    panel = loadLayout(file);
    rows.attach(this, body());
    return true;
}

void OptionsPopup::onEnter() {
    NuvPopup::onEnter();
    showBanner();
    rows.enter();
    rows.setTheme(0);
    rows.setTile(0);
}

void OptionsPopup::onExit() {
    rows.leave();
    NuvPopup::onExit();
}
