/*
 * One-shot actions that do their work in update, whether their own step or a containing sequence
 * calls it; being instant, they have zero duration unless one is set.
 */
#include "engine/action/ActionInstant.h"

#include "engine/scene/Node.h"

namespace eng {

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    a->autorelease();
    return a;
}
// The clone copies the function object, so state captured by pointer or reference is shared
// between the two.
CallFunc* CallFunc::clone() const { return create(fn_); }
void CallFunc::update(float) {
    if (!fn_) return;
    // The callback may end this action (removing its node); run a copy.
    auto fn = fn_;
    fn();
}

Show* Show::create() {
    auto* a = new Show();
    a->autorelease();
    return a;
}
Show* Show::clone() const { return create(); }
void Show::update(float) {
    // The target is null once the action is stopped.
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() {
    auto* a = new Hide();
    a->autorelease();
    return a;
}
Hide* Hide::clone() const { return create(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

RemoveSelf* RemoveSelf::create() {
    auto* a = new RemoveSelf();
    a->autorelease();
    return a;
}
RemoveSelf* RemoveSelf::clone() const { return create(); }
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(true);
}

}  // namespace eng
