/*
 * Keeps a tree of retained children and carries transforms, colour, life-cycle calls and drawing
 * through it. Each child list stays sorted by z, which lets a visit draw in one pass without
 * sorting. Entering and leaving walk down from the parent, and running_ decides whether a child
 * added or removed later gets those calls at once. Actions, schedules and listeners live in the
 * Director's managers under the node as target, so cleanup and the destructor have to take them
 * out there.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/action/Action.h"
#include "engine/action/ActionManager.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace eng {

namespace {

uint64_t gArrival = 0;

// Rounds the product back to 0..255, with 255 as the neutral factor: 128 by 128 gives 16511 / 255
// = 64.
uint8_t mul8(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

Color3B mulColor(const Color3B& x, const Color3B& y) { return {mul8(x.r, y.r), mul8(x.g, y.g), mul8(x.b, y.b)}; }

bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return false;                                           // equal z: arrival order, kept by stable insertion
}

}  // namespace

Node::Node() = default;

Node* Node::create() {
    Node* n = new Node();
    if (!n->init()) {
        delete n;
        return nullptr;
    }
    // The pool holds the only reference, so the caller has to retain the node or add it to a
    // parent before the pool drains at the end of the frame.
    n->autorelease();
    return n;
}

bool Node::init() { return true; }

Node::~Node() {
    for (Node* c : children_) {
        // A child retained elsewhere outlives this node, so its parent pointer is cleared before
        // the release.
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
    Director* d = Director::getInstance();
    // The flags spare nodes that never used an action or schedule a lookup; listeners have no such
    // flag and are always removed.
    if (hadActions_) d->getActionManager()->removeAllActionsFromTarget(this);
    if (hadSchedules_) d->getScheduler()->unscheduleAllForTarget(this);
    d->getEventDispatcher()->removeEventListenersForTarget(this);
}

// --- geometry ---

void Node::setPosition(const Vec2& position) {
    position_ = position;
    changed();
}
void Node::setAnchorPoint(const Vec2& anchor) {
    anchor_ = anchor;
    changed();
}
void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    changed();
}

Vec2 Node::getAnchorPointInPoints() const {
    const Size& s = getContentSize();
    return {anchor_.x * s.width, anchor_.y * s.height};
}

AffineTransform Node::getNodeToParentTransform() const {
    // parent point = position + R * S * (p - anchor); with the anchor ignored for position the
    // bottom-left corner sits at the position instead of the anchor.
    AffineTransform t;
    float c = 1, s = 0;
    if (rotation_ != 0) {
        const double rad = static_cast<double>(rotation_) * 3.14159265358979323846 / 180.0;
        c = static_cast<float>(std::cos(rad));
        s = static_cast<float>(std::sin(rad));
    }
    t.a = c * scaleX_;
    // Positive angles turn clockwise with y up: at 90 degrees and scale 1, the point (1, 0) goes
    // to (0, -1).
    t.b = -s * scaleX_;
    t.c = s * scaleY_;
    t.d = c * scaleY_;
    const Vec2 ap = getAnchorPointInPoints();
    Vec2 pos = position_;
    // For a 100 x 50 node with a middle anchor, at (200, 100) and scale 2, the anchor is (50, 25)
    // and the translation (100, 50). With the anchor ignored, the pivot moves to (250, 125) and
    // the translation is (150, 75), so the corner sits exactly at the position only while the node
    // is unscaled and unrotated.
    if (ignoreAnchor_) pos += ap;
    t.tx = pos.x - (t.a * ap.x + t.c * ap.y);
    t.ty = pos.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // The nearest parent is applied first and the root last, the same order as in visit. Nothing
    // is cached, so the cost grows with the depth of the node.
    for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->getNodeToParentTransform());
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().invert(); }

Rect Node::getBoundingBox() const {
    const Size& s = getContentSize();
    return getNodeToParentTransform().apply(Rect(0, 0, s.width, s.height));
}

Vec2 Node::convertToWorldSpace(const Vec2& p) const { return getNodeToWorldTransform().apply(p); }
Vec2 Node::convertToNodeSpace(const Vec2& p) const { return getWorldToNodeTransform().apply(p); }
Vec2 Node::convertToWorldSpaceAR(const Vec2& p) const { return convertToWorldSpace(p + getAnchorPointInPoints()); }
Vec2 Node::convertToNodeSpaceAR(const Vec2& p) const { return convertToNodeSpace(p) - getAnchorPointInPoints(); }

// --- look ---

const Color3B& Node::getDisplayedColor() const {
    // The result is kept in a member so that a reference can be returned; the next call overwrites
    // it. The climb stops at the first parent that does not cascade its colour.
    displayedColor_ = color_;
    if (parent_ && parent_->cascadeColor_) displayedColor_ = mulColor(color_, parent_->getDisplayedColor());
    return displayedColor_;
}

uint8_t Node::getDisplayedOpacity() const {
    if (parent_ && parent_->cascadeOpacity_) return mul8(opacity_, parent_->getDisplayedOpacity());
    return opacity_;
}

// --- tree ---

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }

void Node::addChild(Node* child, int localZ) {
    assert(child && "addChild of null");
    assert(child != this && "a node cannot be its own child");
    // Where asserts are compiled out, a null child, the node itself or a child that still has a
    // parent is ignored.
    if (!child || child == this) return;
    assert(!child->parent_ && "the child already has a parent");
    if (child->parent_) return;
    insertChild(child, localZ);
    // Under a parent that is not running, the child waits and enters with it in onEnter.
    if (running_) {
        frames::request();
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZ, int tag) {
    // Set before the child is attached, because its onEnter may run inside addChild and look at
    // the tag.
    if (child) child->tag_ = tag;
    addChild(child, localZ);
}

void Node::addChild(Node* child, int localZ, const std::string& name) {
    if (child) child->name_ = name;
    addChild(child, localZ);
}

void Node::insertChild(Node* child, int localZ) {
    // This reference belongs to the child list and is given back when the child is removed or this
    // node is destroyed.
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZ;
    child->arrival_ = ++gArrival;
    // after every sibling of the same or lower z: equal z keeps the order of arrival
    auto at = std::upper_bound(children_.begin(), children_.end(), child, drawsBefore);
    children_.insert(at, child);
}

// Moves a child whose localZ_ has already changed. It is taken out first because the binary search
// needs the rest in order, and it lands behind its equals: with A and B at 0 and C at 1, raising A
// to 1 gives B, C, A. The reference count stays as it was.
void Node::sortChild(Node* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->arrival_ = ++gArrival;
    auto at = std::upper_bound(children_.begin(), children_.end(), child, drawsBefore);
    children_.insert(at, child);
}

void Node::setLocalZOrder(int z) {
    // An unchanged z returns early, so the node keeps its place among siblings of equal z.
    if (z == localZ_) return;
    localZ_ = z;
    if (parent_) parent_->sortChild(this);
    changed();
}

Node* Node::getChildByName(const std::string& name) const {
    // Looks at direct children only; of several with the same name, the one drawn first is
    // returned.
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so this node can be gone when the call returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    // A callback of removeAllChildrenWithCleanup can get here with a child that is already off the
    // list but still has its parent set; returning avoids a second release.
    if (it == children_.end()) return;
    children_.erase(it);                                    // first, so that callbacks below see it gone
    if (running_) {
        frames::request();
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, actions, schedules and listeners stay registered, so the child can be added
    // again later and carry on.
    if (cleanup) child->cleanup();
    // Cleared only after the exit callbacks, which can still reach the parent; the release comes
    // last because it may delete the child.
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> old;
    // The list is emptied before any callback runs, so a child added by one goes into the fresh
    // list and is not removed with the old ones.
    old.swap(children_);
    if (!old.empty()) changed();
    for (Node* c : old) {
        if (running_) {
            c->onExitTransitionDidStart();
            c->onExit();
        }
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
        c->release();
    }
}

// Strips this node and everything below it of actions, schedules and listeners but leaves the tree
// intact. A node used again afterwards has to set them up anew.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    unscheduleUpdate();
    Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    std::vector<Node*> kids = children_;
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        c->cleanup();
        c->release();
    }
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // Null when the topmost node is not a Scene, as in a tree that has not been attached to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// --- life cycle ---

namespace {
// Children may add or remove siblings from their callbacks; walk a retained copy.
template <class F>
void forEachChild(const std::vector<Node*>& children, F f) {
    if (children.empty()) return;
    std::vector<Node*> kids = children;
    // All are retained before the first call, so a child removed by a sibling's callback is still
    // valid at its turn, when the callers' parent check skips it.
    for (Node* c : kids) c->retain();
    for (Node* c : kids) {
        f(c);
        c->release();
    }
}
}  // namespace

void Node::onEnter() {
    // Set before the walk, so a child added by a callback enters through addChild; the running_
    // check below keeps a child from entering twice.
    running_ = true;
    forEachChild(children_, [this](Node* c) {
        if (c->parent_ == this && !c->running_) c->onEnter();
    });
}

void Node::onEnterTransitionDidFinish() {
    forEachChild(children_, [this](Node* c) {
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart() {
    forEachChild(children_, [this](Node* c) {
        if (c->parent_ == this) c->onExitTransitionDidStart();
    });
}

void Node::onExit() {
    // Cleared before the walk, so a child added by an exit callback does not enter a parent that
    // is leaving.
    running_ = false;
    forEachChild(children_, [this](Node* c) {
        if (c->parent_ == this && c->running_) c->onExit();
    });
}

// --- actions and schedules ---

Action* Node::runAction(Action* action) {
    assert(action && "runAction of null");
    if (!action) return nullptr;
    // Stopping actions does not clear this flag; it only means that the manager may know this
    // node.
    hadActions_ = true;
    Director::getInstance()->getActionManager()->addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    if (hadActions_) Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // An action started on another node is left alone.
    if (action && action->getOriginalTarget() == this) Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return Director::getInstance()->getActionManager()->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const {
    return hadActions_ ? Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::scheduleUpdate() {
    hadSchedules_ = true;
    Director::getInstance()->getScheduler()->scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    if (hadSchedules_) Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    hadSchedules_ = true;
    Director::getInstance()->getScheduler()->schedule(std::move(fn), this, interval, Scheduler::REPEAT_FOREVER, 0, key);
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    hadSchedules_ = true;
    // No interval and no repeats: the function runs a single time, once the delay has passed.
    Director::getInstance()->getScheduler()->schedule(std::move(fn), this, 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (hadSchedules_) Director::getInstance()->getScheduler()->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (hadSchedules_) Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return hadSchedules_ && Director::getInstance()->getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

// --- drawing ---

void Node::visit(Renderer* renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                 const Color3B& parentColor) {
    // Hides the whole subtree, since the children are reached only from here.
    if (!visible_) return;
    const AffineTransform world = getNodeToParentTransform().concat(parentToWorld);
    // Stored for draw, which is not passed them; LayerColor::draw reads both.
    visitOpacity_ = mul8(opacity_, parentOpacity);
    visitColor_ = mulColor(color_, parentColor);
    // Without cascading, the children start again from the neutral 255 and white, whatever the
    // ancestors have.
    const uint8_t childOpacity = cascadeOpacity_ ? visitOpacity_ : 255;
    const Color3B childColor = cascadeColor_ ? visitColor_ : Color3B::WHITE;
    size_t i = 0;
    // Relies on the sorted list: children at -1, 0 and 2 give the order -1, this node, 0, 2, so a
    // negative z puts a child behind its parent.
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i)
        children_[i]->visit(renderer, world, childOpacity, childColor);
    draw(renderer, world);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world, childOpacity, childColor);
}

// A plain node only groups its children and has no picture of its own.
void Node::draw(Renderer*, const AffineTransform&) {}

}  // namespace eng
