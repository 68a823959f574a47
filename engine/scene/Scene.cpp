/*
 * Builds an empty scene root that fills the director's visible size, with its position naming the
 * bottom-left corner although the anchor is the middle.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"

namespace eng {

Scene* Scene::create() {
    Scene* s = new Scene();
    if (!s->init()) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

}  // namespace eng
