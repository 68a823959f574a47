/*
 * Queues input as it arrives and hands it to the listeners later, when dispatchQueued runs. Each
 * entry is a batch of touches, a key or a wheel turn and goes to its own dispatch method, which
 * gets the matching listeners from listenersInOrder, last drawn node first, and calls them until
 * one stops the event. Removal only marks a listener, since a callback may ask for it in the
 * middle of a loop, and compact() frees the marked ones once no dispatch is running. Touches are
 * kept by id, so one Touch object serves a finger from began to ended.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "engine/core/FrameRequest.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng {

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
    // Touches that never got an end still hold the map's reference.
    for (auto& [id, t] : touches_) t->release();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    // A listener that is already registered stays with its first node, even when another node is
    // given.
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end() && !listener->removed_) return;
    listener->retain();
    listener->node_ = node;
    listener->removed_ = false;
    listeners_.push_back(listener);
}

// Does nothing during a dispatch; each dispatch method calls it again after its loop, so listeners
// removed by a callback are released then.
void EventDispatcher::compact() {
    if (dispatching_) return;
    auto it = std::remove_if(listeners_.begin(), listeners_.end(), [](EventListener* l) {
        if (!l->removed_) return false;
        l->release();
        return true;
    });
    listeners_.erase(it, listeners_.end());
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    bool any = false;
    for (EventListener* l : listeners_) {
        if (!l->removed_ && l->node_ == node) {
            l->removed_ = true;
            // The node is not retained, so the pointer is dropped here rather than left to dangle.
            l->node_ = nullptr;
            any = true;
        }
    }
    if (any) compact();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    for (EventListener* l : listeners_) {
        if (l == listener && !l->removed_) {
            l->removed_ = true;
            l->node_ = nullptr;
        }
    }
    compact();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* l : listeners_) {
        l->removed_ = true;
        l->node_ = nullptr;
    }
    compact();
    // Only input still waiting is dropped; a batch that dispatchQueued has already swapped out
    // runs on, but finds no listeners.
    queue_.clear();
}

size_t EventDispatcher::getListenerCount() const {
    return static_cast<size_t>(std::count_if(listeners_.begin(), listeners_.end(), [](EventListener* l) { return !l->removed_; }));
}

void EventDispatcher::queueTouches(TouchPhase phase, std::vector<TouchPoint> points) {
    if (points.empty()) return;
    Queued q;
    q.phase = phase;
    q.points = std::move(points);
    queue_.push_back(std::move(q));
    frames::request();                                      // the frame that delivers it is drawn
}

void EventDispatcher::queueKey(EventKeyboard::KeyCode code, bool pressed) {
    Queued q;
    q.isKey = true;
    q.key = code;
    q.pressed = pressed;
    queue_.push_back(std::move(q));
    frames::request();
}

void EventDispatcher::queueScroll(const Vec2& location, float amount) {
    // A zero, infinite or NaN amount takes no place in the queue and requests no frame.
    if (!std::isfinite(amount) || amount == 0) return;
    Queued q;
    q.isScroll = true;
    q.points.push_back(TouchPoint{0, location});
    q.scroll = amount;
    queue_.push_back(std::move(q));
    frames::request();
}

// Works in two passes: the first collects the nodes that have an enabled listener of this type,
// the second keeps the listeners whose node the walk over the running scene has numbered. A place
// of 0 means the node was not reached.
std::vector<EventListener*> EventDispatcher::listenersInOrder(int type) {
    std::vector<EventListener*> out;
    std::unordered_map<const Node*, size_t> order;
    for (EventListener* l : listeners_)
        if (!l->removed_ && l->enabled_ && static_cast<int>(l->type_) == type && l->node_ && l->node_->isRunning())
            order.emplace(l->node_, 0);
    if (order.empty()) return out;
    // Drawing order of the nodes that listen: the last drawn hears first.
    size_t counter = 0;
    // Children with negative z-order are numbered before their parent, the rest after it, which
    // relies on the children being sorted by z-order. With listeners on a parent and on children
    // at -1 and 0, the numbers are 1 for the child at -1, 2 for the parent and 3 for the child at
    // 0, so the child at 0 hears first.
    std::function<void(const Node*)> walk = [&](const Node* n) {
        const auto& kids = n->getChildren();
        size_t i = 0;
        for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) walk(kids[i]);
        if (auto it = order.find(n); it != order.end()) it->second = ++counter;
        for (; i < kids.size(); ++i) walk(kids[i]);
    };
    if (Scene* s = Director::getInstance()->getRunningScene()) walk(s);
    for (EventListener* l : listeners_)
        if (!l->removed_ && l->enabled_ && static_cast<int>(l->type_) == type && l->node_ && order.count(l->node_) &&
            order[l->node_] > 0)
            out.push_back(l);
    // The sort is stable, so listeners on the same node keep the order in which they were added.
    std::stable_sort(out.begin(), out.end(),
                     [&](EventListener* a, EventListener* b) { return order[a->node_] > order[b->node_]; });
    // The caller must release each one after its loop; until then a callback cannot destroy a
    // listener still to be called.
    for (EventListener* l : out) l->retain();
    return out;
}

void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<TouchPoint>& points) {
    std::vector<Touch*> list;
    for (const TouchPoint& p : points) {
        auto it = touches_.find(p.id);
        if (phase == TouchPhase::Began) {
            if (it != touches_.end()) {                     // a began without an end: start again
                it->second->release();
                touches_.erase(it);
            }
            Touch* t = Touch::create(p.id, p.location);
            // This reference belongs to touches_ and is given up when the touch ends or its id
            // begins again.
            t->retain();
            touches_[p.id] = t;
            list.push_back(t);
        } else if (it != touches_.end()) {
            // Moves and ends for an id with no live touch are ignored, for example when its began
            // was dropped.
            it->second->moveTo(p.location);
            list.push_back(it->second);
        }
    }
    if (list.empty()) return;
    // A second reference for the length of this call, as the map's own is released below before
    // the list is done with.
    for (Touch* t : list) t->retain();
    std::vector<EventListener*> ls = listenersInOrder(static_cast<int>(EventListener::Type::TOUCH_ALL_AT_ONCE));
    EventTouch event;
    ++dispatching_;
    for (EventListener* l : ls) {
        // Checked again for each listener, because an earlier callback may have removed this one
        // or stopped the event.
        if (l->removed_ || event.isStopped()) continue;
        auto* tl = static_cast<EventListenerTouchAllAtOnce*>(l);
        switch (phase) {
            case TouchPhase::Began: if (tl->onTouchesBegan) tl->onTouchesBegan(list, &event); break;
            case TouchPhase::Moved: if (tl->onTouchesMoved) tl->onTouchesMoved(list, &event); break;
            case TouchPhase::Ended: if (tl->onTouchesEnded) tl->onTouchesEnded(list, &event); break;
            case TouchPhase::Cancelled: if (tl->onTouchesCancelled) tl->onTouchesCancelled(list, &event); break;
        }
    }
    --dispatching_;
    for (EventListener* l : ls) l->release();
    // Finished touches leave the map after the callbacks, so activeTouches() still contains them
    // while listeners hear of the end.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (Touch* t : list) {
            auto it = touches_.find(t->getId());
            // An id given twice in one batch puts the same touch in the list twice; the second
            // time it is no longer found, so the map's reference is released once.
            if (it != touches_.end() && it->second == t) {
                t->release();
                touches_.erase(it);
            }
        }
    }
    for (Touch* t : list) t->release();
    compact();
}

void EventDispatcher::dispatchKey(EventKeyboard::KeyCode key, bool pressed) {
    std::vector<EventListener*> ls = listenersInOrder(static_cast<int>(EventListener::Type::KEYBOARD));
    EventKeyboard event(key, pressed);
    // A count rather than a flag, so a dispatch started inside another does not let compact() run
    // too early.
    ++dispatching_;
    for (EventListener* l : ls) {
        if (l->removed_ || event.isStopped()) continue;
        auto* kl = static_cast<EventListenerKeyboard*>(l);
        if (pressed && kl->onKeyPressed) kl->onKeyPressed(key, &event);
        if (!pressed && kl->onKeyReleased) kl->onKeyReleased(key, &event);
    }
    --dispatching_;
    for (EventListener* l : ls) l->release();
    compact();
}

void EventDispatcher::dispatchScroll(const Vec2& location, float amount) {
    std::vector<EventListener*> ls = listenersInOrder(static_cast<int>(EventListener::Type::MOUSE));
    EventMouse event(location, amount);
    ++dispatching_;
    for (EventListener* l : ls) {
        if (l->removed_ || event.isStopped()) continue;
        auto* ml = static_cast<EventListenerMouse*>(l);
        if (ml->onScroll) ml->onScroll(location, amount, &event);
    }
    --dispatching_;
    for (EventListener* l : ls) l->release();
    compact();
}

void EventDispatcher::dispatchQueued(bool deliver) {
    std::vector<Queued> queue;
    // Swapping first means that input queued by a callback waits for the next call and cannot
    // change the vector being walked.
    queue.swap(queue_);
    for (const Queued& q : queue) {
        if (deliver) {
            if (q.isKey) dispatchKey(q.key, q.pressed);
            else if (q.isScroll) dispatchScroll(q.points[0].location, q.scroll);
            else dispatchTouches(q.phase, q.points);
        } else if (!q.isKey && !q.isScroll && (q.phase == TouchPhase::Ended || q.phase == TouchPhase::Cancelled)) {
            // dropped; a finger lifted now is forgotten, so its next press starts afresh
            for (const TouchPoint& p : q.points) {
                // Dropped moves are not applied, so a finger held throughout keeps its old
                // location and its next delivered move covers the whole distance.
                auto it = touches_.find(p.id);
                if (it != touches_.end()) {
                    it->second->release();
                    touches_.erase(it);
                }
            }
        }
    }
}

}  // namespace eng
