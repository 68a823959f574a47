/*
 * Runs a question with two answers. initWithLayout loads the panel and puts the texts in,
 * touchDown shows the pressed button, and touchUp passes the decision to the subclass through
 * answerYes or answerNo. A release outside both buttons leaves the popup open.
 */
#include "PopupYesNo.h"

#include "GameData.h"
#include "NodeUtil.h"
#include "NuvSound.h"

namespace {
constexpr float kLineWidth = 500;   // the widest a line may be inside the small panel
}  // namespace

bool PopupYesNo::initWithLayout(const std::string& file, texts::Id ask, texts::Id note) {
    if (!NuvPopup::init()) return false;
    popupType = 1;
    panel = childNamed(loadLayout(file), "popup");
    const int slot = GameData::getInstance()->languageIndex;
    setNodeTextFitted(find("txtAsk0"), texts::get(ask, slot), kLineWidth);
    setNodeTextFitted(find("txtAsk1"), texts::get(note, slot), kLineWidth);
    // The captions are button titles rather than text nodes, so setNodeTextFitted cannot set them.
    if (auto* yes = dynamic_cast<eng::ui::Button*>(find("btnYes"))) yes->setTitleText(texts::get(texts::YES, slot));
    if (auto* no = dynamic_cast<eng::ui::Button*>(find("btnNo"))) no->setTitleText(texts::get(texts::NO, slot));
    return panel != nullptr;
}

void PopupYesNo::onEnter() {
    NuvPopup::onEnter();
    showBanner();
}

void PopupYesNo::touchDown(const eng::Vec2& point) {
    pressButton({"btnYes", "btnNo"}, point);
}

void PopupYesNo::touchUp(const eng::Vec2& point) {
    // Restored before the answer is worked out, so a finger that slides off leaves no button
    // shrunken.
    setScale({"btnYes", "btnNo"}, 1.0f);
    // only where the finger lifts counts; Yes is tested first
    const bool yes = bContainPoint(find("btnYes"), point);
    if (!yes && !bContainPoint(find("btnNo"), point)) return;
    if (yes) answerYes();
    else answerNo();
}
