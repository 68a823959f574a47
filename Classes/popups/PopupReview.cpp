#include "PopupReview.h"

#include "GameData.h"
#include "NuvSound.h"
#include "SceneCreate.h"
#include "plugins/Store.h"

PopupReview* PopupReview::createPopup() { return createPopupNode<PopupReview>(); }

bool PopupReview::init() {
    if (!NuvPopup::init()) return false;
    popupType = 1;
    panel = childNamed(loadLayout("csb/popupReview.csb"), "popup");
    return true;
}

void PopupReview::onEnter() {
    NuvPopup::onEnter();
    showBanner();
}

void PopupReview::onExit() { NuvPopup::onExit(); }

void PopupReview::touchDown(const eng::Vec2& point) {
    eng::Node* yes = find("btnYes");
    if (bContainPoint(yes, point)) {
        yes->setScale(0.9f);
        return;
    }
    eng::Node* no = find("btnNo");
    if (bContainPoint(no, point)) no->setScale(0.9f);
}

void PopupReview::touchUp(const eng::Vec2& point) {
    setScale({"btnYes", "btnNo"}, 1.0f);
    GameData* data = GameData::getInstance();
    if (bContainPoint(find("btnYes"), point)) {
        data->reviewDone = true;
        data->reviewCounter = 0;
        data->saveReview();
        NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
        plugins::Store::openPage();
        closePopup();
    } else if (bContainPoint(find("btnNo"), point)) {
        data->reviewCounter = 0;
        data->saveReview();
        NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
        closePopup();
    }
}
