#include "PopupYesNo.h"

#include "GameData.h"
#include "NuvSound.h"

bool PopupYesNo::initWithLayout(const std::string& file) {
    if (!NuvPopup::init()) return false;
    popupType = 1;
    panel = childNamed(loadLayout(file), "popup");
    const int slot = GameData::getInstance()->languageIndex;
    if (auto* yes = dynamic_cast<eng::ui::Button*>(find("btnYes"))) yes->setTitleText(getStringYes(slot));
    if (auto* no = dynamic_cast<eng::ui::Button*>(find("btnNo"))) no->setTitleText(getStringNo(slot));
    return panel != nullptr;
}

void PopupYesNo::onEnter() {
    NuvPopup::onEnter();
    showBanner();
}

void PopupYesNo::touchDown(const eng::Vec2& point) {
    for (const char* name : {"btnYes", "btnNo"}) {
        eng::Node* b = find(name);
        if (bContainPoint(b, point)) {
            b->setScale(0.9f);
            return;
        }
    }
}

void PopupYesNo::touchUp(const eng::Vec2& point) {
    setScale({"btnYes", "btnNo"}, 1.0f);
    // only where the finger lifts counts; Yes is tested first
    const bool yes = bContainPoint(find("btnYes"), point);
    if (!yes && !bContainPoint(find("btnNo"), point)) return;
    if (yes) answerYes();
    else answerNo();
}
