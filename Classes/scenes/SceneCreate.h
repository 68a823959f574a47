// The engine's two-phase creation, shared by the scene layers and the popups.
#pragma once

#include <new>

#include "engine/eng.h"

template <class T>
T* createNode() {
    T* node = new (std::nothrow) T();
    if (!node) return nullptr;
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

template <class T>
eng::Scene* createSceneWith() {
    eng::Scene* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (T* layer = createNode<T>()) scene->addChild(layer);
    return scene;
}

// Popups are handed out whatever their creation step reported: a popup whose layout is broken still
// comes up (empty) and can be closed with the back key.
template <class T>
T* createPopupNode() {
    T* popup = new (std::nothrow) T();
    if (!popup) return nullptr;
    popup->init();
    popup->autorelease();
    return popup;
}
