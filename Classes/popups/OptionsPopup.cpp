#include "OptionsPopup.h"

#include "GameData.h"
#include "NodeUtil.h"

namespace {
// The room each label has: the title clear of the pause popup's deal, the check boxes' up to the
// arrows beside them, the previews' over theirs.
constexpr float kTitleWidth = 180, kCheckWidth = 150, kPreviewWidth = 220;
}  // namespace

bool OptionsPopup::initWithLayout(const std::string& file, int type, texts::Id title) {
    if (!NuvPopup::init()) return false;
    popupType = type;
    panel = loadLayout(file);
    rows.attach(this, body());
    const int slot = GameData::getInstance()->languageIndex;
    eng::Node* node = body();
    setNodeTextFitted(childNamed(node, "txtTitle"), texts::get(title, slot), kTitleWidth);
    setNodeTextFitted(childNamed(node, "txtBgm"), texts::get(texts::MUSIC, slot), kCheckWidth);
    setNodeTextFitted(childNamed(node, "txtSnd"), texts::get(texts::SOUND, slot), kCheckWidth);
    setNodeTextFitted(childNamed(node, "txtZoom"), texts::get(texts::AUTO_ZOOM, slot), kCheckWidth);
    setNodeTextFitted(childNamed(node, "txtTheme"), texts::get(texts::THEME, slot), kPreviewWidth);
    setNodeTextFitted(childNamed(node, "txtTile"), texts::get(texts::TILES, slot), kPreviewWidth);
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
