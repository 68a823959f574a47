// Base of every popup: fades in when it comes up and out before it goes, reports its closing to its
// owner, answers the back key, and writes the store to disk when it leaves. Popups take no input of
// their own: the owning layer routes the honoured finger and the back key to them.
#pragma once

#include <string>

#include "PopupDelegate.h"
#include "engine/eng.h"

class NuvPopup : public eng::Layer {
public:
    bool init() override;
    void onEnter() override;
    void onExit() override;

    virtual void touchDown(const eng::Vec2& point);
    virtual void touchUp(const eng::Vec2& point);

    void setDelegate(PopupDelegate* delegate) { popupDelegate = delegate; }
    void deleteDelegate() { popupDelegate = nullptr; }
    void openPopup() {}
    void closePopup();
    void finishClosePopup();
    void changePopup(POPUP_TYPE type);
    bool bContainPoint(eng::Node* node, const eng::Vec2& point) const;
    bool bContainPoint(const eng::Vec2& centre, const eng::Vec2& point, float radius) const;
    void moveScene(int sceneType);
    void backScene();
    void googleAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label,
                              int value);

    // The body that moves aside for a banner: the panel, or its child "node" in the option popups.
    virtual eng::Node* body() const { return panel; }

    eng::Node* panel = nullptr;
    int popupType = 0;
    PopupDelegate* popupDelegate = nullptr;

protected:
    // Loads a layout and adds it; null (with a log line from the loader) when the file is bad.
    eng::Node* loadLayout(const std::string& file);
    // Shows the "home" banner and, when one is there, moves the body to x = 220.
    void showBanner();
    // Finds a node by name under panel; null-safe.
    eng::Node* find(const std::string& name) const;
    void setScale(std::initializer_list<const char*> names, float scale) const;
    // The first of the named buttons under point shrinks as pressed; false when none is there.
    bool pressButton(std::initializer_list<const char*> names, const eng::Vec2& point) const;
    // A popup whose only button is "btnBack": pressed, it shrinks; released over it, it clicks and
    // closes the popup.
    void pressBack(const eng::Vec2& point) const;
    void releaseBack(const eng::Vec2& point);
};

// Finds a direct child by name, tolerating a null parent.
eng::Node* childNamed(eng::Node* parent, const std::string& name);
