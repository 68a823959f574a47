/*
 * Gives the scenes their common base: input, popups, scene changes and keyboard focus. Touches are
 * shifted into the layer's coordinates, offered to anyTouch, and then routed to the open popup or
 * else to the scene's own handlers. Keys move a focus over the controls that focusables finds by
 * name, and pressing one replays a touch at its centre, so both kinds of input end in the same
 * handlers. curPopup decides who receives input, and closePopup and leaveScene clear it together
 * with the focus.
 */
#include "NuvLayer.h"

#include <cmath>
#include <functional>

#include "A11yTexts.h"
#include "GameData.h"
#include "MainGame.h"
#include "NodeUtil.h"
#include "NuvAdmob.h"
#include "PopupExit.h"
#include "PopupDaily.h"
#include "PopupHelp.h"
#include "PopupPause.h"
#include "PopupResult.h"
#include "PopupReview.h"
#include "PopupStats.h"
#include "Setting.h"
#include "Stage.h"
#include "Title.h"
#include "World.h"
#include "plugins/Analytics.h"
#include "plugins/GameServices.h"

using eng::EventKeyboard;
using eng::Vec2;

namespace {
const eng::Color3B kFadeColor{27, 25, 32};
constexpr float kFadeTime = 0.3f;
// High enough to draw the popup over children of lower order.
constexpr int kPopupZ = 1100;

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

bool NuvLayer::init() {
    if (!eng::Layer::init()) return false;
    sceneType = SCENE_NONE;
    curPopup = nullptr;
    // Only the finger with this id is routed as a press; others reach anyTouch alone.
    touchId = 0;
    // The whole layer is moved by the screen offset, which is why reTouchPoint takes the same
    // amount off each touch.
    setPosition(0, GameData::getInstance()->screenOffset);
    return true;
}

void NuvLayer::onEnter() {
    eng::Layer::onEnter();
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    auto* touch = eng::EventListenerTouchAllAtOnce::create();
    touch->onTouchesBegan = [this](const std::vector<eng::Touch*>& t, eng::Event*) { onTouchesBegan(t); };
    touch->onTouchesMoved = [this](const std::vector<eng::Touch*>& t, eng::Event*) { onTouchesMoved(t); };
    touch->onTouchesEnded = [this](const std::vector<eng::Touch*>& t, eng::Event*) { onTouchesEnded(t); };
    // a cancelled touch is handled exactly as a lifted one
    touch->onTouchesCancelled = [this](const std::vector<eng::Touch*>& t, eng::Event*) { onTouchesEnded(t); };
    // Tied to this node, so the listener goes with the layer and needs no removal by hand.
    dispatcher->addEventListenerWithSceneGraphPriority(touch, this);
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](EventKeyboard::KeyCode code, eng::Event*) { handleKeyReleased(code); };
    dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
    auto* mouse = eng::EventListenerMouse::create();
    mouse->onScroll = [this](const Vec2& at, float amount, eng::Event*) {
        // The wheel must not move a scene that lies behind a popup or the platform's overlay.
        if (curPopup || plugins::GameServices::getInstance()->isOverlayShown()) return;
        scroll(reTouchPoint(at), amount);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(mouse, this);
}

void NuvLayer::onExit() {
    eng::Layer::onExit();
    // Whatever has been saved so far is written out whenever a scene is left.
    GameData::getInstance()->saveFlush();
}

void NuvLayer::leaveScene() {
    // The pointers are cleared before the children go, since they would otherwise point at removed
    // nodes. Textures come last, because they count as unused only once the nodes holding them are
    // gone.
    curPopup = nullptr;
    openPopupType = POPUP_NONE;
    rootNode = nullptr;
    focusNode_ = nullptr;
    removeAllChildrenWithCleanup(true);
    eng::Director::getInstance()->getTextureCache()->removeUnusedTextures();
}

eng::Node* NuvLayer::loadRoot(const std::string& file) {
    // A layout that fails to load leaves rootNode null, and focusables then finds nothing in the
    // scene.
    rootNode = eng::ui::CSLoader::createNode(file);
    if (rootNode) addChild(rootNode);
    return rootNode;
}

// Shrinks the first named button under the point, so where two overlap the order of names decides.
// The matching touchUp has to set the scale back.
bool NuvLayer::pressButton(std::initializer_list<const char*> names, const Vec2& point) const {
    for (const char* n : names) {
        eng::Node* b = findInRoot(n);
        if (bContainPoint(b, point)) {
            b->setScale(0.9f);
            return true;
        }
    }
    return false;
}

void NuvLayer::setScale(std::initializer_list<const char*> names, float scale) const {
    for (const char* n : names)
        if (eng::Node* node = findInRoot(n)) node->setScale(scale);
}

void NuvLayer::touchDown(const Vec2&) {}
void NuvLayer::touchMove(const Vec2&) {}
void NuvLayer::touchUp(const Vec2&) {}
// A subclass returns true to claim a touch, which keeps it out of the normal routing. This default
// claims none.
bool NuvLayer::anyTouch(eng::EventDispatcher::TouchPhase, int, const Vec2&) { return false; }
void NuvLayer::scroll(const Vec2&, float) {}

Vec2 NuvLayer::reTouchPoint(const Vec2& point) const {
    // With an offset of 40, a touch at height 300 becomes 260 in the layer.
    return Vec2{point.x, point.y - GameData::getInstance()->screenOffset};
}

// ---- touch routing -------------------------------------------------------------------------------

void NuvLayer::routeDown(const Vec2& p) {
    // An open popup takes the touch entirely, so nothing behind it can be pressed.
    if (curPopup) curPopup->touchDown(p);
    else touchDown(p);
}

void NuvLayer::routeMove(const Vec2& p) {
    if (!curPopup) touchMove(p);   // popups get no moves
}

void NuvLayer::routeUp(const Vec2& p) {
    if (curPopup) curPopup->touchUp(p);
    else touchUp(p);
}

void NuvLayer::onTouchesBegan(const std::vector<eng::Touch*>& touches) {
    if (plugins::GameServices::getInstance()->isOverlayShown()) return;
    for (eng::Touch* t : touches) {
        // anyTouch stands first in the condition so that it sees each finger, including those
        // whose id is not touchId.
        if (!t || anyTouch(eng::EventDispatcher::TouchPhase::Began, t->getId(), reTouchPoint(t->getLocation())) ||
            t->getId() != touchId)
            continue;
        // A finger ends keyboard focus. The look is reset first, because setFocusLook does nothing
        // once focusNode_ is null.
        setFocusLook(false);
        focusNode_ = nullptr;
        routeDown(reTouchPoint(t->getLocation()));
    }
}

void NuvLayer::onTouchesMoved(const std::vector<eng::Touch*>& touches) {
    if (plugins::GameServices::getInstance()->isOverlayShown()) return;
    for (eng::Touch* t : touches)
        if (t && !anyTouch(eng::EventDispatcher::TouchPhase::Moved, t->getId(), reTouchPoint(t->getLocation())) &&
            t->getId() == touchId)
            routeMove(reTouchPoint(t->getLocation()));
}

void NuvLayer::onTouchesEnded(const std::vector<eng::Touch*>& touches) {
    auto* services = plugins::GameServices::getInstance();
    if (services->isOverlayShown()) {
        // the platform's leaderboard screen covers the game; a tap dismisses it
        for (eng::Touch* t : touches)
            if (t && t->getId() == touchId) services->closeOverlay();
        // The release that dismisses the overlay must not also press a button beneath it.
        return;
    }
    for (eng::Touch* t : touches)
        if (t && !anyTouch(eng::EventDispatcher::TouchPhase::Ended, t->getId(), reTouchPoint(t->getLocation())) &&
            t->getId() == touchId)
            routeUp(reTouchPoint(t->getLocation()));
}

// ---- hit tests -----------------------------------------------------------------------------------

bool NuvLayer::boxOf(const eng::Node* node, const eng::Node* stopAt, eng::Rect& out) { return nodeBox(node, stopAt, out); }

bool NuvLayer::boxContains(const eng::Node* node, const eng::Node* stopAt, const Vec2& point) {
    return nodeBoxContains(node, stopAt, point);
}

bool NuvLayer::bContainPoint(eng::Node* node, const Vec2& point) const { return boxContains(node, this, point); }

bool NuvLayer::bContainPoint(const Vec2& centre, const Vec2& point, float radius) const {
    // Measures a round area, with the rim counted as inside.
    return centre.distance(point) <= radius;
}

// ---- popups --------------------------------------------------------------------------------------

void NuvLayer::createPopup(POPUP_TYPE type) { makePopup(type); }

// Replaces the open popup with one of the given type. The old one is closed first, so there is at
// most one, and an unknown type leaves none.
void NuvLayer::makePopup(POPUP_TYPE type) {
    closePopup();
    NuvPopup* popup = nullptr;
    switch (type) {
    case POPUP_EXIT: popup = PopupExit::createPopup(); break;
    case POPUP_SETTING: popup = Setting::createPopup(); break;
    case POPUP_PAUSE: popup = PopupPause::createPopup(); break;
    case POPUP_RESULT: popup = PopupResult::createPopup(); break;
    case POPUP_REVIEW: popup = PopupReview::createPopup(); break;
    case POPUP_HELP: popup = PopupHelp::createPopup(); break;
    case POPUP_STATS: popup = PopupStats::createPopup(); break;
    case POPUP_DAILY: popup = PopupDaily::createPopup(); break;
    default: return;
    }
    if (!popup) return;
    curPopup = popup;
    openPopupType = type;
    // The delegate is set before addChild, because adding to a running layer calls the popup's
    // onEnter, and PopupPause and PopupResult read the delegate there.
    popup->setDelegate(this);
    addChild(popup, kPopupZ);
}

// Detaches the popup from this layer before removing it, so that no member still refers to it when
// it is destroyed. With no popup open it does nothing, not even hide the ad.
void NuvLayer::closePopup() {
    if (!curPopup) return;
    NuvAdmob::getInstance()->hideAdmob("home");
    NuvPopup* popup = curPopup;
    popup->deleteDelegate();
    curPopup = nullptr;
    openPopupType = POPUP_NONE;
    setFocusLook(false);
    // The focus may lie on one of the popup's buttons, so it is dropped while that node still
    // exists.
    focusNode_ = nullptr;
    removeChild(popup, true);
}

void NuvLayer::popupClose_delegate() { closePopup(); }

// Lets a popup ask for another in its own place; makePopup closes the caller first.
void NuvLayer::changePopup_delegate(POPUP_TYPE type) { makePopup(type); }

void NuvLayer::videoOK_delegate() {}

// ---- scenes --------------------------------------------------------------------------------------

eng::Scene* NuvLayer::makeScene(int target) {
    switch (target) {
    case SCENE_TITLE: return Title::createScene();
    case SCENE_WORLD: return World::createScene();
    case SCENE_STAGE: return Stage::createScene();
    case SCENE_MAINGAME: return MainGame::createScene();
    // A target outside these four gives no scene, and replaceWith then keeps the current one and
    // returns false.
    default: return nullptr;
    }
}

bool NuvLayer::replaceWith(int target) {
    eng::Scene* scene = makeScene(target);
    if (!scene) return false;
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(kFadeTime, scene, kFadeColor));
    return true;
}

// Changes the scene without touching prevScene, unlike moveScene.
void NuvLayer::moveScene_delegate(int target) { replaceWith(target); }

void NuvLayer::moveScene(int target) {
    // Set before the new scene is created, so its init can already read where the player came
    // from.
    GameData::getInstance()->prevScene = sceneType;
    replaceWith(target);
}

// Answers the back key by scene: title and rounds ask whether to quit, a stage list returns to the
// rounds, and a play pauses.
void NuvLayer::backScene() {
    switch (sceneType) {
    case SCENE_TITLE:
    case SCENE_WORLD:
        // Without this test a repeated call would close the question and build it again.
        if (!curPopup) createPopup(POPUP_EXIT);
        break;
    case SCENE_STAGE: replaceWith(SCENE_WORLD); break;
    case SCENE_MAINGAME: createPopup(POPUP_PAUSE); break;
    default: break;
    }
}

// Finds the layer now on screen, as the first NuvLayer among the scene's children.
NuvLayer* NuvLayer::running() {
    eng::Director* director = eng::Director::getInstance();
    // During a fade two scenes are alive, so neither is offered.
    if (director->isInTransition()) return nullptr;
    eng::Scene* scene = director->getRunningScene();
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<NuvLayer*>(child)) return layer;
    return nullptr;
}

void NuvLayer::googleAnalyticsScreen(const std::string& name) {
    plugins::Analytics::getInstance()->logScreen(name);
    plugins::Analytics::getInstance()->dispatch();
}

void NuvLayer::googleAnalyticsEvent(const std::string& category, const std::string& action,
                                    const std::string& label, int value) {
    plugins::Analytics::getInstance()->logEvent(category, action, label, value);
    plugins::Analytics::getInstance()->dispatch();
}

void NuvLayer::closeNode(eng::Node* node) {
    if (node) removeChild(node, true);
}

// ---- keyboard ------------------------------------------------------------------------------------

void NuvLayer::handleKeyReleased(EventKeyboard::KeyCode code) {
    auto* services = plugins::GameServices::getInstance();
    if (services->isOverlayShown()) {
        if (code == EventKeyboard::KeyCode::KEY_BACK || code == EventKeyboard::KeyCode::KEY_ENTER ||
            code == EventKeyboard::KeyCode::KEY_SPACE)
            services->closeOverlay();
        // While the overlay is up, other keys are swallowed too.
        return;
    }
    if (code == EventKeyboard::KeyCode::KEY_BACK || code == EventKeyboard::KeyCode::KEY_BACKSPACE) {
        // The popup answers the back key itself, so the scene behind it does not change.
        if (curPopup) curPopup->backScene();
        else backScene();
        return;
    }
    keyCommand(code);
}

void NuvLayer::keyCommand(EventKeyboard::KeyCode code) {
    switch (code) {
    case EventKeyboard::KeyCode::KEY_LEFT_ARROW: moveFocus(-1, 0); break;
    case EventKeyboard::KeyCode::KEY_RIGHT_ARROW: moveFocus(1, 0); break;
    // Up is +1 because y grows upwards in the engine's coordinates.
    case EventKeyboard::KeyCode::KEY_UP_ARROW: moveFocus(0, 1); break;
    case EventKeyboard::KeyCode::KEY_DOWN_ARROW: moveFocus(0, -1); break;
    case EventKeyboard::KeyCode::KEY_ENTER: pressFocus(); break;
    default: break;
    }
}

// Lists the controls that can be reached by key, each with its box, by walking the visible nodes.
// The list is made afresh on each call, so it follows pages, popups and hidden buttons without
// upkeep.
std::vector<NuvLayer::Focusable> NuvLayer::focusables() const {
    std::vector<Focusable> out;
    const float visibleH = eng::Director::getInstance()->getVisibleSize().height;
    const float offset = GameData::getInstance()->screenOffset;
    // boxes in the coordinates the handlers take: a popup's own (it sits at this layer's origin),
    // else this layer's
    const eng::Node* space = curPopup ? static_cast<const eng::Node*>(curPopup) : this;
    std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
        for (eng::Node* c : n->getChildren()) {
            if (!c->isVisible()) continue;
            const std::string& name = c->getName();
            // The start of a node's name alone makes it a control, so renaming a node in a layout
            // can take it out of keyboard reach.
            const bool button = startsWith(name, "btn") || startsWith(name, "cb");
            eng::Node* area = nullptr;
            // For rounds and stages the box comes from an inner child, while the outer node is
            // what gets listed and scaled. A bare "stage" does not count: the name must go on, as
            // in "stage12".
            if (startsWith(name, "sprRound")) area = c->getChildByName("round");
            else if (startsWith(name, "stage") && name.size() > 5) area = c->getChildByName("stage");
            eng::Rect box;
            if ((button && boxOf(c, space, box)) || (area && boxOf(area, space, box))) {
                // only what is on screen: the page shown, inside the visible band
                const float midX = box.origin.x + box.size.width / 2, midY = box.origin.y + box.size.height / 2 + offset;
                // The centre decides, so a button half off the screen still counts while its
                // middle is inside. The offset was added to midY because the visible height is
                // measured on the screen, not in the layer.
                if (midX > 0 && midX < 1024 && midY > 0 && midY < visibleH) out.push_back({c, box});
                // A control is not searched for further controls inside it, even when it was off
                // screen.
                continue;
            }
            walk(c);
        }
    };
    // With a popup open only its own controls are listed, so the focus cannot wander behind it.
    if (curPopup) walk(curPopup);
    else if (rootNode) walk(const_cast<NuvLayer*>(this));
    return out;
}

// Compares focusNode_ with the listed nodes and scales the match, so a node that has since been
// removed is never touched through the old pointer.
void NuvLayer::setFocusLook(bool on) {
    if (!focusNode_) return;
    for (const Focusable& f : focusables())
        if (f.node == focusNode_) f.node->setScale(on ? 1.08f : 1.0f);
}

void NuvLayer::moveFocus(int dx, int dy) {
    std::vector<Focusable> all = focusables();
    if (all.empty()) return;
    const Focusable* cur = nullptr;
    for (const Focusable& f : all)
        if (f.node == focusNode_) cur = &f;
    const Focusable* best = nullptr;
    // Also taken when the focused node is no longer listed. A box whose top is more than 1 unit
    // higher wins; among boxes whose lower edges differ by at most 1, the leftmost does.
    if (!cur) {
        // first key: the top-left button
        for (const Focusable& f : all)
            if (!best || f.box.origin.y + f.box.size.height > best->box.origin.y + best->box.size.height + 1 ||
                (std::fabs(f.box.origin.y - best->box.origin.y) <= 1 && f.box.origin.x < best->box.origin.x))
                best = &f;
    } else {
        const Vec2 from{cur->box.origin.x + cur->box.size.width / 2, cur->box.origin.y + cur->box.size.height / 2};
        float bestScore = 0;
        for (const Focusable& f : all) {
            if (&f == cur) continue;
            const Vec2 to{f.box.origin.x + f.box.size.width / 2, f.box.origin.y + f.box.size.height / 2};
            // Distance in the direction of the key; what lies behind or level with the focus comes
            // out at 1 or less and is passed over.
            const float along = (to.x - from.x) * dx + (to.y - from.y) * dy;
            if (along <= 1) continue;
            const float across = std::fabs((to.x - from.x) * dy) + std::fabs((to.y - from.y) * dx);
            // Sideways distance counts double, which favours buttons in line. For the right key,
            // one 100 across and 10 up scores 120 and beats one 60 across and 50 up, at 160.
            const float score = along + 2 * across;
            if (!best || score < bestScore) best = &f, bestScore = score;
        }
    }
    // Nothing in that direction: the focus stays where it is.
    if (!best) return;
    // The old button is reset before focusNode_ changes, as setFocusLook works only on the current
    // one.
    setFocusLook(false);
    focusNode_ = best->node;
    focusName_ = best->node->getName();
    setFocusLook(true);
    a11y::announce(spokenName(best->node));
}

std::string NuvLayer::spokenName(eng::Node* node) {
    const auto* box = dynamic_cast<eng::ui::CheckBox*>(node);
    // Only a check box has a state to speak; for other nodes the flag is false.
    return a11y::controlLabel(node->getName(), a11y::slot(), box && box->isSelected());
}

// Pairs the name of each reachable control with its spoken label, leaving out those without one.
// The names can be given back to pressNamed.
std::vector<std::pair<std::string, std::string>> NuvLayer::namedControls() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Focusable& f : focusables()) {
        std::string label = spokenName(f.node);
        if (!label.empty()) out.emplace_back(f.node->getName(), std::move(label));
    }
    return out;
}

// Presses a control by its node name, by way of the focus. Where names repeat, the first in the
// walk is taken; false means that none is reachable now.
bool NuvLayer::pressNamed(const std::string& name) {
    for (const Focusable& f : focusables()) {
        if (f.node->getName() != name) continue;
        setFocusLook(false);
        focusNode_ = f.node;
        pressFocus();
        return true;
    }
    return false;
}

// Presses the focused control by sending a touch down and up at its centre. A focus that is no
// longer listed presses nothing.
void NuvLayer::pressFocus() {
    // Enter with nothing focused shows the focus first; only a focused button is pressed
    if (!focusNode_) return moveFocus(0, -1);
    for (const Focusable& f : focusables()) {
        if (f.node != focusNode_) continue;
        const Vec2 centre{f.box.origin.x + f.box.size.width / 2, f.box.origin.y + f.box.size.height / 2};
        // Look and focus are cleared before the touch is sent, since the handlers may close the
        // popup or change the scene and take the node with them.
        f.node->setScale(1.0f);
        focusNode_ = nullptr;
        // The centre is already in the handlers' coordinates, so it skips reTouchPoint and goes
        // straight to the routing.
        routeDown(centre);
        routeUp(centre);
        // Leaves at once, because the press may have removed nodes that the list still names.
        return;
    }
}
