/*
 * Passes progress through a curve to one retained inner action, which is started and stopped with
 * the ease but never stepped itself.
 */
#include "engine/action/ActionEase.h"

#include <cmath>

#include "engine/core/Log.h"

namespace eng {

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    action->retain();
    inner_ = action;
    // The ease takes the inner duration, so only the pace changes, not the length.
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    Action::stop();
}

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) {
    if (!action) {
        log("EaseSineInOut: no action given");
        return nullptr;
    }
    auto* e = new EaseSineInOut();
    e->initWithAction(action);
    e->autorelease();
    return e;
}

EaseSineInOut* EaseSineInOut::clone() const { return create(inner_->clone()); }

void EaseSineInOut::update(float t) {
    // Progress 0.25 becomes about 0.146 and 0.5 stays 0.5; the end is set to exactly 1.
    const float eased = t >= 1 ? 1.f : static_cast<float>(-0.5 * (std::cos(3.14159265358979323846 * t) - 1));
    inner_->update(eased);
}

}  // namespace eng
