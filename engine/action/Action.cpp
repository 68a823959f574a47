/*
 * Keeps an action's target and turns frame deltas into progress for update, so most subclasses
 * only have to define update.
 */
#include "engine/action/Action.h"

#include <algorithm>

namespace eng {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }
void Action::step(float) {}
void Action::update(float) {}
bool Action::isDone() const { return true; }

bool ActionInterval::initWithDuration(float d) {
    duration_ = d > 0 ? d : 0;
    elapsed_ = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t = 1;
    // Zero durations skip the division and go straight to 1.
    if (duration_ > 0 && elapsed_ < duration_ - TIME_EPSILON) t = static_cast<float>(std::max(0.0, elapsed_ / duration_));
    update(std::min(1.f, t));
}

bool ActionInterval::isDone() const { return elapsed_ >= duration_ - TIME_EPSILON; }

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    // Set before update, which may run a callback that ends this action.
    done_ = true;
    update(1);
}

}  // namespace eng
