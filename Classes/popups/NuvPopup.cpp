/*
 * Carries a popup through its life: the panel fades in on entry, and closing fades it out and only
 * then tells the delegate. Closing, swapping and changing scene are all requests to popupDelegate,
 * so without one the fade still runs but nothing follows it. Subclasses fill panel from loadLayout
 * while they are being created, and the button helpers look names up under it.
 */
#include "NuvPopup.h"

#include "GameData.h"
#include "NuvAdmob.h"
#include "NodeUtil.h"
#include "NuvSound.h"
#include "plugins/Analytics.h"

eng::Node* childNamed(eng::Node* parent, const std::string& name) {
    return parent ? parent->getChildByName(name) : nullptr;
}

bool NuvPopup::init() {
    if (!eng::Layer::init()) return false;
    popupType = 0;
    popupDelegate = nullptr;
    return true;
}

void NuvPopup::onEnter() {
    eng::Layer::onEnter();
    if (panel) {
        panel->setOpacity(0);
        panel->runAction(eng::FadeIn::create(0.2f));
    }
}

// A subclass with options to store, such as OptionsPopup, does so before calling this, so that the
// flush here includes them.
void NuvPopup::onExit() {
    eng::Layer::onExit();
    GameData::getInstance()->saveFlush();
}

void NuvPopup::touchDown(const eng::Vec2&) {}
void NuvPopup::touchUp(const eng::Vec2&) {}

// The delegate hears of the closing 0.2 seconds later, from the callback that ends the sequence.
// With no panel the layer itself runs the fade.
void NuvPopup::closePopup() {
    NuvAdmob::getInstance()->hideAdmob("home");
    eng::Node* target = panel ? panel : this;
    target->runAction(eng::Sequence::create(eng::FadeOut::create(0.2f),
                                            eng::CallFunc::create([this] { finishClosePopup(); })));
}

void NuvPopup::finishClosePopup() {
    if (popupDelegate) popupDelegate->popupClose_delegate();
}

void NuvPopup::changePopup(POPUP_TYPE type) {
    if (popupDelegate) popupDelegate->changePopup_delegate(type);
}

bool NuvPopup::bContainPoint(eng::Node* node, const eng::Vec2& point) const {
    return nodeBoxContains(node, this, point);
}

bool NuvPopup::bContainPoint(const eng::Vec2& centre, const eng::Vec2& point, float radius) const {
    return centre.distance(point) <= radius;
}

void NuvPopup::moveScene(int sceneType) {
    NuvAdmob::getInstance()->hideAdmob("home");
    if (popupDelegate) popupDelegate->moveScene_delegate(sceneType);
}

// Type 4, POPUP_RESULT, asks for a scene change at once; other types fade out and report their
// closing.
void NuvPopup::backScene() {
    if (popupType == 4) {
        NuvAdmob::getInstance()->hideAdmob("home");
        moveScene(4);
    } else {
        closePopup();
    }
}

void NuvPopup::googleAnalyticsEvent(const std::string& category, const std::string& action,
                                    const std::string& label, int value) {
    plugins::Analytics::getInstance()->logEvent(category, action, label, value);
    plugins::Analytics::getInstance()->dispatch();
}


eng::Node* NuvPopup::loadLayout(const std::string& file) {
    eng::Node* root = eng::ui::CSLoader::createNode(file);
    if (root) addChild(root);
    return root;
}

void NuvPopup::showBanner() {
    NuvAdmob::getInstance()->showAdmob("home");
    // Asked after the request, since a banner may not have come up; without one the body keeps its
    // place.
    if (NuvAdmob::getInstance()->bShowAdmob("home")) {
        if (eng::Node* b = body()) b->setPositionX(220);
    }
}

eng::Node* NuvPopup::find(const std::string& name) const { return childNamed(panel, name); }

void NuvPopup::setScale(std::initializer_list<const char*> names, float scale) const {
    for (const char* n : names)
        if (eng::Node* node = find(n)) node->setScale(scale);
}

// Names are tried in order, so where boxes overlap the earlier one is pressed.
bool NuvPopup::pressButton(std::initializer_list<const char*> names, const eng::Vec2& point) const {
    for (const char* n : names) {
        eng::Node* b = find(n);
        if (bContainPoint(b, point)) {
            b->setScale(0.9f);
            return true;
        }
    }
    return false;
}

void NuvPopup::pressBack(const eng::Vec2& point) const { pressButton({"btnBack"}, point); }

void NuvPopup::releaseBack(const eng::Vec2& point) {
    eng::Node* back = find("btnBack");
    if (!back) return;
    // Done before the test, so the button regains its size even when the finger has slid off it.
    back->setScale(1.0f);
    if (bContainPoint(back, point)) {
        NuvSound::getInstance()->playSoundEffect("snd/btn.mp3");
        closePopup();
    }
}
