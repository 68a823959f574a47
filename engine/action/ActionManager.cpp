/*
 * Keeps the list of running actions and steps them once a frame. Adding retains and starts an
 * action; removing blanks its entry, stops it if it still has a target, and releases it. Blank
 * entries stay in the list while an update is running and are erased when the outermost one ends,
 * so code that walks the list has to expect them.
 */
#include "engine/action/ActionManager.h"

#include <algorithm>

#include "engine/scene/Director.h"

#include "engine/action/Action.h"
#include "engine/scene/Node.h"

namespace eng {

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    action->retain();
    // The entry holds the node without retaining it, so a node's actions must be removed before
    // the node is destroyed.
    entries_.push_back({action, target, Director::getInstance()->getTotalFrames()});
    action->startWithTarget(target);
    if (target->isRunning()) frames::request();             // wakes a sleeping loop
}

void ActionManager::detach(Entry& e) {
    Action* a = e.action;
    // The entry is blanked before stop runs, so a stop that calls back into the manager no longer
    // finds this action and cannot release it twice.
    e.action = nullptr;
    e.target = nullptr;
    if (a->getTarget()) a->stop();                          // a running sequence ends here, mid-step too
    // Comes last, since it may destroy the action.
    a->release();
}

void ActionManager::compact() {
    // An update walks the list by index up to a fixed count; erasing under it would shift entries
    // and make it skip some or run past the end.
    if (updating_) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.action; }),
                   entries_.end());
}

void ActionManager::removeAction(Action* action) {
    for (Entry& e : entries_) {
        if (e.action == action) {
            detach(e);
            break;
        }
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (Entry& e : entries_)
        if (e.action && e.target == target) detach(e);
    compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (Entry& e : entries_) {
        if (e.action && e.target == target && e.action->getTag() == tag) {
            detach(e);
            break;
        }
    }
    compact();
}

void ActionManager::removeAllActions() {
    for (Entry& e : entries_)
        if (e.action) detach(e);
    compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (const Entry& e : entries_)
        if (e.action && e.target == target && e.action->getTag() == tag) return e.action;
    // The pointer returned above is not retained for the caller.
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [target](const Entry& e) { return e.action && e.target == target; }));
}

size_t ActionManager::count() const {
    // The size of the list would not do, as it includes entries blanked during an update.
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.action; }));
}

bool ActionManager::hasActive() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const Entry& e) { return e.action && e.target && e.target->isRunning(); });
}

void ActionManager::update(float dt) {
    ++updating_;
    // the director counts frames from 1 at the start of each; what was added during this frame waits
    const uint64_t frame = Director::getInstance()->getTotalFrames();
    const size_t n = entries_.size();                       // actions added from here on start next frame
    for (size_t i = 0; i < n; ++i) {
        Action* a = entries_[i].action;
        Node* target = entries_[i].target;
        // An action added in frame 7 is passed over in frame 7 and stepped in frame 8. The null
        // test comes first because a blank entry has no target to ask.
        if (!a || entries_[i].addedFrame >= frame || !target->isRunning()) continue;
        // A step may remove its own node or action: both live until the step returns.
        a->retain();
        target->retain();
        a->step(dt);
        // The step may have removed the action already; then the entry no longer holds it and must
        // not be detached again. The entry is looked up afresh because an added action can move
        // the vector's storage.
        if (entries_[i].action == a && a->isDone()) detach(entries_[i]);
        target->release();
        a->release();
    }
    --updating_;
    if (!updating_) {
        compact();
    }
}

}  // namespace eng
