/*
 * Shows the options with the program's version and routes touches between the back button and the
 * option rows. On release the arrows come first, then the back button, then the check boxes.
 */
#include "Setting.h"

#include "NodeUtil.h"
#include "NuvSound.h"
#include "SceneCreate.h"

Setting* Setting::createPopup() { return createPopupNode<Setting>(); }

bool Setting::init() { return initWithLayout("csb/popupSetting.csb", 2, texts::OPTIONS); }

void Setting::onEnter() {
    OptionsPopup::onEnter();
    setNodeText(childNamed(body(), "txtVersion"), MAHJONG_VERSION);
}

void Setting::touchDown(const eng::Vec2& point) {
    if (eng::Node* back = find("btnBack"); bContainPoint(back, point)) {
        back->setScale(0.9f);
        return;
    }
    rows.pressArrows(point);
}

void Setting::touchUp(const eng::Vec2& point) {
    setScale({"btnBack"}, 1.0f);
    // Arrows regain their look even when the finger lifts elsewhere.
    rows.restoreArrows();
    if (rows.releaseArrows(point)) return;
    if (bContainPoint(find("btnBack"), point)) {
        NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
        closePopup();
        return;
    }
    rows.releaseChecks(point);
}
