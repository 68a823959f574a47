#pragma once
// Per-frame callbacks. Each schedule belongs to a target node (or none) and a key; it runs only
// while its target is running. A schedule made during frame k first runs in frame k + 1, and a
// delay or an interval is reached in the frame in which that much time has elapsed, never earlier.
// Callbacks may add and remove schedules, their own included.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace eng {

class Node;

class Scheduler {
public:
    static constexpr unsigned REPEAT_FOREVER = std::numeric_limits<unsigned>::max();

    // fn runs after `delay`, then every `interval` (0: every frame), repeat + 1 times in all.
    // A key already scheduled for the target is replaced.
    void schedule(std::function<void(float)> fn, Node* target, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void unschedule(const std::string& key, Node* target);
    void unscheduleAllForTarget(Node* target);              // the update schedule included
    bool isScheduled(const std::string& key, Node* target) const;
    void scheduleUpdate(Node* target);                      // target->update(dt) every frame
    void unscheduleUpdate(Node* target);
    void unscheduleAll();
    size_t count() const;                                   // live schedules
    bool hasActive() const;                                 // a schedule of a running node (or none) will run

    void update(float dt);                                  // one frame

private:
    struct Entry {
        std::function<void(float)> fn;
        Node* target = nullptr;
        std::string key;
        double interval = 0, delay = 0, elapsed = 0;
        unsigned remaining = 0;                             // runs still to come after the next
        uint64_t addedFrame = 0;
        bool isUpdate = false, removed = false, delayDone = false;
    };
    void removeWhere(const std::function<bool(const Entry&)>& pred);
    std::vector<Entry> entries_;
    int updating_ = 0;
};

}  // namespace eng
