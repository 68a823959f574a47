#include "PopupExit.h"

#include "NuvSound.h"
#include "SceneCreate.h"

PopupExit* PopupExit::createPopup() { return createPopupNode<PopupExit>(); }

bool PopupExit::init() {
    if (!NuvPopup::init()) return false;
    popupType = 1;
    panel = childNamed(loadLayout("csb/popupExit.csb"), "popup");
    return true;
}

void PopupExit::onEnter() {
    NuvPopup::onEnter();
    showBanner();
}

void PopupExit::onExit() { NuvPopup::onExit(); }

void PopupExit::touchDown(const eng::Vec2& point) {
    eng::Node* yes = find("btnYes");
    if (bContainPoint(yes, point)) {
        yes->setScale(0.9f);
        return;
    }
    eng::Node* no = find("btnNo");
    if (bContainPoint(no, point)) no->setScale(0.9f);
}

void PopupExit::touchUp(const eng::Vec2& point) {
    setScale({"btnYes", "btnNo"}, 1.0f);
    if (bContainPoint(find("btnYes"), point)) {
        NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
        eng::Director::getInstance()->end();
    } else if (bContainPoint(find("btnNo"), point)) {
        NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
        closePopup();
    }
}
