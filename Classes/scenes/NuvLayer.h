// Base of every scene layer. It takes all input of its scene and routes the one honoured finger
// (touch id 0) to its own handlers or, while a popup is open, to the popup; it opens and closes
// popups by type, moves to other scenes through a fade, answers the back key, wraps analytics and
// writes the store to disk whenever the scene is left.
//
// On the desktop it also lets the menus be worked from the keyboard: the arrows move a focus between
// the buttons of the open popup (or of the scene) and Enter presses the focused one, through the same
// touch path a finger takes.
#pragma once

#include <string>
#include <vector>

#include "NuvPopup.h"
#include "PopupDelegate.h"
#include "engine/eng.h"

enum SCENE_TYPE {
    SCENE_NONE = 0,
    SCENE_LOGO = 1,
    SCENE_TITLE = 2,
    SCENE_WORLD = 3,
    SCENE_STAGE = 4,
    SCENE_MAINGAME = 5,
};

class NuvLayer : public eng::Layer, public PopupDelegate {
public:
    bool init() override;
    void onEnter() override;
    void onExit() override;

    virtual void touchDown(const eng::Vec2& point);
    virtual void touchMove(const eng::Vec2& point);
    virtual void touchUp(const eng::Vec2& point);
    // Every touch (each finger, the mouse's buttons: engine/input/Touch.h), in this layer's
    // coordinates, before the honoured finger is routed, popups open or not. True when the layer
    // took it for a gesture of its own: the honoured finger is then not routed.
    virtual bool anyTouch(eng::EventDispatcher::TouchPhase phase, int id, const eng::Vec2& point);
    // The mouse wheel at a point of this layer, in notches (positive zooms in), while no popup is open.
    virtual void scroll(const eng::Vec2& point, float amount);
    void popupClose_delegate() override;
    void changePopup_delegate(POPUP_TYPE type) override;
    void videoOK_delegate() override;
    void moveScene_delegate(int target) override;   // a popup's way out: the fade, prevScene as it was
    virtual void makePopup(POPUP_TYPE type);

    eng::Vec2 reTouchPoint(const eng::Vec2& point) const;
    bool bContainPoint(eng::Node* node, const eng::Vec2& point) const;
    bool bContainPoint(const eng::Vec2& centre, const eng::Vec2& point, float radius) const;
    void createPopup(POPUP_TYPE type);
    void closePopup();
    void moveScene(int target);
    void backScene();
    void googleAnalyticsScreen(const std::string& name);
    void googleAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label,
                              int value);
    void closeNode(eng::Node* node);

    // The box hit test: node's content rectangle in the coordinates of stopAt (positions, anchors and
    // sizes only; scale and rotation are not applied). A null node is never hit.
    static bool boxContains(const eng::Node* node, const eng::Node* stopAt, const eng::Vec2& point);
    static bool boxOf(const eng::Node* node, const eng::Node* stopAt, eng::Rect& out);
    // Makes the scene of a type (2 to 5) and fades to it; false for any other type.
    static bool replaceWith(int target);
    static eng::Scene* makeScene(int target);
    // The layer of the running scene, or null (during a fade, or before the first scene).
    static NuvLayer* running();

    int sceneType = SCENE_NONE;
    int touchId = 0;
    eng::Node* rootNode = nullptr;
    NuvPopup* curPopup = nullptr;
    int openPopupType = POPUP_NONE;   // the POPUP_TYPE of curPopup

    // Keyboard: a key other than back, released while no plugin overlay is up.
    virtual void keyCommand(eng::EventKeyboard::KeyCode code);
    void handleKeyReleased(eng::EventKeyboard::KeyCode code);
    // Touch routing as the listener does it, for points already in the layer's coordinates.
    void routeDown(const eng::Vec2& point);
    void routeMove(const eng::Vec2& point);
    void routeUp(const eng::Vec2& point);
    const std::string& focusedName() const { return focusName_; }
    // For assistive technology: the controls on screen now (the focus order's buttons, round cards
    // and stage buttons) by node name with their spoken names, and a press of one by name as
    // Enter on it would; false when no such control is on screen.
    std::vector<std::pair<std::string, std::string>> namedControls() const;
    bool pressNamed(const std::string& name);

protected:
    eng::Node* loadRoot(const std::string& file);   // the scene's layout as rootNode; null when bad
    void leaveScene();   // children removed with clean-up, unused textures dropped
    eng::Node* findInRoot(const std::string& name) const { return childNamed(rootNode, name); }
    void setScale(std::initializer_list<const char*> names, float scale) const;
    // The first of the named buttons under point shrinks as pressed; false when none is there.
    bool pressButton(std::initializer_list<const char*> names, const eng::Vec2& point) const;

    void onTouchesBegan(const std::vector<eng::Touch*>& touches);
    void onTouchesMoved(const std::vector<eng::Touch*>& touches);
    void onTouchesEnded(const std::vector<eng::Touch*>& touches);

private:
    struct Focusable {
        eng::Node* node;
        eng::Rect box;   // in this layer's coordinates
    };
    std::vector<Focusable> focusables() const;
    void moveFocus(int dx, int dy);
    void pressFocus();
    void setFocusLook(bool on);
    static std::string spokenName(eng::Node* node);
    std::string focusName_;
    eng::Node* focusNode_ = nullptr;   // not owned; looked up again before use
};
