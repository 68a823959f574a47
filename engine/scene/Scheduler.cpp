/*
 * Runs timed callbacks and per-frame node updates from one flat list of entries, walked in the
 * order they were added. update() does the walk; the scheduling methods append entries, and the
 * unscheduling ones flag them as removed. Flagged entries leave the list at once when no update()
 * is in progress, otherwise when the outermost one ends, so indexes stay valid while callbacks
 * change the list. Targets are plain pointers, so a node has to be unscheduled before it is
 * destroyed.
 */
#include "engine/scene/Scheduler.h"

#include <algorithm>

#include "engine/scene/Director.h"

#include "engine/action/Action.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {
constexpr double kEps = Action::TIME_EPSILON;
}

void Scheduler::schedule(std::function<void(float)> fn, Node* target, float interval, unsigned repeat, float delay,
                         const std::string& key) {
    // Dropping the old entry first keeps at most one live entry per key and target.
    unschedule(key, target);
    Entry e;
    e.fn = std::move(fn);
    e.target = target;
    e.key = key;
    e.interval = interval > 0 ? interval : 0;
    e.delay = delay > 0 ? delay : 0;
    // Without a delay the first run waits for one interval, or for the next frame when the
    // interval is 0.
    e.delayDone = e.delay <= 0;
    e.remaining = repeat;
    e.addedFrame = Director::getInstance()->getTotalFrames();
    entries_.push_back(std::move(e));
    if (!target || target->isRunning()) frames::request();   // wakes a sleeping loop
}

void Scheduler::scheduleUpdate(Node* target) {
    if (target && target->isRunning()) frames::request();   // wakes a sleeping loop
    if (!target) return;
    for (const Entry& e : entries_)
        if (!e.removed && e.isUpdate && e.target == target) return;
    Entry e;
    e.target = target;
    e.isUpdate = true;
    e.remaining = REPEAT_FOREVER;
    e.addedFrame = Director::getInstance()->getTotalFrames();
    entries_.push_back(std::move(e));
}

void Scheduler::removeWhere(const std::function<bool(const Entry&)>& pred) {
    for (Entry& e : entries_) {
        if (!e.removed && pred(e)) {
            e.removed = true;
            // the callback may be running right now: keep it alive until the entry is compacted
            if (!updating_) e.fn = nullptr;
        }
    }
    if (!updating_)
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                       entries_.end());
}

void Scheduler::unschedule(const std::string& key, Node* target) {
    removeWhere([&](const Entry& e) { return !e.isUpdate && e.target == target && e.key == key; });
}

void Scheduler::unscheduleUpdate(Node* target) {
    removeWhere([&](const Entry& e) { return e.isUpdate && e.target == target; });
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    removeWhere([&](const Entry& e) { return e.target == target; });
}

void Scheduler::unscheduleAll() {
    removeWhere([](const Entry&) { return true; });
}

bool Scheduler::isScheduled(const std::string& key, Node* target) const {
    for (const Entry& e : entries_)
        if (!e.removed && !e.isUpdate && e.target == target && e.key == key) return true;
    return false;
}

size_t Scheduler::count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
}

bool Scheduler::hasActive() const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const Entry& e) { return !e.removed && (!e.target || e.target->isRunning()); });
}

void Scheduler::update(float dt) {
    ++updating_;
    // the director counts frames from 1 at the start of each; what was added during this frame waits
    const uint64_t frame = Director::getInstance()->getTotalFrames();
    const size_t n = entries_.size();                       // what is added now starts next frame
    for (size_t i = 0; i < n; ++i) {
        // The frame test holds back entries added earlier in the same frame, before this walk
        // began; n already leaves out those added during it.
        if (entries_[i].removed || entries_[i].addedFrame >= frame) continue;
        Node* target = entries_[i].target;
        if (target && !target->isRunning()) continue;       // paused while off the stage
        // The callback may drop the last other reference to the target; this one keeps it alive
        // until its turn is over.
        if (target) target->retain();
        if (entries_[i].isUpdate) {
            target->update(dt);
        } else {
            Entry& e = entries_[i];
            e.elapsed += dt;
            bool fire = false;
            float passed = 0;
            if (!e.delayDone) {
                // With delay 0.5 and elapsed 0.52 the callback gets 0.52, and the extra 0.02 is
                // dropped: the first interval counts from here.
                if (e.elapsed >= e.delay - kEps) {
                    e.delayDone = true;
                    fire = true;
                    passed = static_cast<float>(e.elapsed);
                    e.elapsed = 0;
                }
            } else if (e.interval <= 0) {
                fire = true;
                passed = static_cast<float>(e.elapsed);
                e.elapsed = 0;
            } else if (e.elapsed >= e.interval - kEps) {
                fire = true;
                passed = static_cast<float>(e.elapsed);
                // The overshoot is carried over so that a long series does not drift: interval 0.5
                // and elapsed 0.6 leave 0.1. An entry fires at most once per call, even after a
                // long frame.
                e.elapsed = std::max(0.0, e.elapsed - e.interval);
            }
            if (fire) {
                // A repeat of 2 gives three runs, with remaining at 2, 1 and 0. The last run flags
                // the entry before the callback, which can then schedule the same key afresh.
                const bool last = e.remaining == 0;
                if (!last && e.remaining != REPEAT_FOREVER) --e.remaining;
                if (last) e.removed = true;
                // copy: the callback may reschedule its own key, which can move the vector
                std::function<void(float)> fn = e.fn;
                if (fn) fn(passed);
            }
        }
        if (target) target->release();
    }
    --updating_;
    if (!updating_) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                       entries_.end());
    }
}

}  // namespace eng
