/*
 * Moves, scales, turns, tints and fades a node over time, and combines such actions in order, side
 * by side or repeated. A simple action records the node's value when it starts and sets a blend of
 * start and end on each update. Composites retain their members and drive them through
 * startWithTarget, update and stop, not through step, so a member's own elapsed time does not
 * advance. A member's callback may stop the whole composite, so each composite checks target_
 * after an update before it goes on.
 */
#include "engine/action/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {

constexpr double kEps = Action::TIME_EPSILON;

// Lets the create functions return an object the caller need not release; whoever keeps it longer,
// as the composites do, must retain it.
template <class T>
T* autoreleased(T* a) {
    a->autorelease();
    return a;
}

// Works in float, so a falling channel does not wrap around: 255 to 0 at t 0.5 is 127.5, which
// rounds to 128. At t 1 the result is exactly b, so tints and fades need no special case for the
// end.
uint8_t lerp8(uint8_t a, uint8_t b, float t) {
    const float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

// --- MoveTo / MoveBy ---

MoveTo* MoveTo::create(float d, const Vec2& position) {
    auto* a = new MoveTo();
    a->initWithDuration(d);
    a->end_ = position;
    return autoreleased(a);
}
// A clone takes the parameters only; the tag, target and progress start fresh.
MoveTo* MoveTo::clone() const { return create(duration_, end_); }
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start and not in create, so a move later in a sequence begins where the earlier
    // ones left the node.
    start_ = target->getPosition();
}
void MoveTo::update(float t) {
    // The end is assigned directly, because start plus difference can miss it by a float rounding
    // error.
    if (target_) target_->setPosition(t >= 1 ? end_ : start_ + (end_ - start_) * t);
}

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(d);
    a->delta_ = delta;
    return autoreleased(a);
}
MoveBy* MoveBy::clone() const { return create(duration_, delta_); }
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
void MoveBy::update(float t) {
    // Computed from the start and not added to the current position, so frames do not build up
    // error. From x 5 with a delta of 10, t 0.5 gives x 10.
    if (target_) target_->setPosition(start_ + delta_ * t);
}

// --- BezierTo ---

Vec2 BezierTo::pointAt(const Vec2& p0, const BezierConfig& c, float t) {
    const float u = 1 - t;
    const float b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    return p0 * b0 + c.controlPoint_1 * b1 + c.controlPoint_2 * b2 + c.endPosition * b3;
}
BezierTo* BezierTo::create(float d, const BezierConfig& config) {
    auto* a = new BezierTo();
    a->initWithDuration(d);
    a->config_ = config;
    return autoreleased(a);
}
BezierTo* BezierTo::clone() const { return create(duration_, config_); }
void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
void BezierTo::update(float t) {
    if (target_) target_->setPosition(t >= 1 ? config_.endPosition : pointAt(start_, config_, t));
}

// --- ScaleTo / RotateTo / TintTo / FadeTo ---

ScaleTo* ScaleTo::create(float d, float s) { return create(d, s, s); }
ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(d);
    a->endX_ = sx;
    a->endY_ = sy;
    return autoreleased(a);
}
ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1) target_->setScale(endX_, endY_);
    else target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

RotateTo* RotateTo::create(float d, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(d);
    a->end_ = degrees;
    return autoreleased(a);
}
RotateTo* RotateTo::clone() const { return create(duration_, end_); }
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateTo::update(float t) {
    // Interpolates the plain numbers and does not look for the shorter way round: from 350 to 10
    // degrees it passes 180 at half time.
    if (target_) target_->setRotation(t >= 1 ? end_ : start_ + (end_ - start_) * t);
}

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) { return create(d, Color3B(r, g, b)); }
TintTo* TintTo::create(float d, const Color3B& color) {
    auto* a = new TintTo();
    a->initWithDuration(d);
    a->end_ = color;
    return autoreleased(a);
}
TintTo* TintTo::clone() const { return create(duration_, end_); }
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getColor();
}
void TintTo::update(float t) {
    if (target_)
        target_->setColor(Color3B(lerp8(start_.r, end_.r, t), lerp8(start_.g, end_.g, t), lerp8(start_.b, end_.b, t)));
}

FadeTo* FadeTo::create(float d, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(d);
    a->end_ = opacity;
    return autoreleased(a);
}
FadeTo* FadeTo::clone() const { return create(duration_, end_); }
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A fade begins at the opacity the node has now, so fading to 255 from 128 does not first jump
    // to 0.
    start_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerp8(start_, end_, t));
}

FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    a->initWithDuration(d);
    a->end_ = 255;
    return autoreleased(a);
}
FadeIn* FadeIn::clone() const { return create(duration_); }

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->initWithDuration(d);
    a->end_ = 0;
    return autoreleased(a);
}
FadeOut* FadeOut::clone() const { return create(duration_); }

// Changes nothing on the node; in a sequence its duration moves the later members back.
DelayTime* DelayTime::create(float d) {
    auto* a = new DelayTime();
    a->initWithDuration(d);
    return autoreleased(a);
}
DelayTime* DelayTime::clone() const { return create(duration_); }

// --- Sequence ---

namespace {
// Runs before anything is created or retained, so a refused list leaves nothing to undo.
bool validMembers(const std::vector<FiniteTimeAction*>& actions, const char* what) {
    if (actions.empty()) {
        log("%s: no actions given", what);
        return false;
    }
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            log("%s: a null action among its members", what);
            return false;
        }
    }
    return true;
}

std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(actions.size());
    for (FiniteTimeAction* a : actions) out.push_back(a->clone());
    return out;
}
}  // namespace

// ends_ holds the running end time of each member: durations 0.5, 0 and 0.5 give 0.5, 0.5 and 1.0.
// They are summed in double, and only the total is narrowed to float.
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    if (!validMembers(actions, "Sequence")) return nullptr;
    auto* s = new Sequence();
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        a->retain();
        s->actions_.push_back(a);
        total += a->getDuration();
        s->ends_.push_back(total);
    }
    s->initWithDuration(static_cast<float>(total));
    return autoreleased(s);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : actions_) a->release();
}

Sequence* Sequence::clone() const { return create(cloneAll(actions_)); }

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Only the current member can be running: earlier ones are already stopped and later ones not
    // yet started.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    Action::stop();
}

// Finishes the members whose end has passed, then gives the current one its share. With a delay of
// 0.5, a callback and a move of 0.5, t 0.5 ends the delay, runs the callback and starts the move
// at 0, all in one call. A long frame thus skips no member.
void Sequence::update(float t) {
    if (!target_) return;
    const double time = t >= 1 ? ends_.back() : t * static_cast<double>(duration_);
    while (current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_];
        const double start = current_ == 0 ? 0 : ends_[current_ - 1];
        const double end = ends_[current_];
        if (!currentStarted_) {
            // Started only when its turn comes, so that it reads the node as the previous members
            // left it.
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        if (t >= 1 || time >= end - kEps) {
            a->update(1);
            if (!target_) return;                           // a callback ended this sequence
            a->stop();
            currentStarted_ = false;
            ++current_;
            continue;
        }
        const double d = end - start;
        // The previous member may end up to kEps early, which would make this slightly negative.
        a->update(d > 0 ? static_cast<float>(std::max(0.0, (time - start) / d)) : 1.f);
        break;
    }
}

// --- Spawn ---

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    if (!validMembers(actions, "Spawn")) return nullptr;
    auto* s = new Spawn();
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        a->retain();
        s->actions_.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    s->initWithDuration(longest);
    return autoreleased(s);
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : actions_) a->release();
}

Spawn* Spawn::clone() const { return create(cloneAll(actions_)); }

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Marks members that have ended, so a short one is not updated again while longer ones run; a
    // callback would otherwise fire on each update.
    finished_.assign(actions_.size(), false);
    for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (i < finished_.size() && !finished_[i]) actions_[i]->stop();
    finished_.assign(actions_.size(), true);
    Action::stop();
}

void Spawn::update(float t) {
    if (!target_) return;
    // Members keep their own length: with durations 1 and 2, t 0.5 is time 1, which ends the first
    // and puts the second at 0.5.
    const double time = t * static_cast<double>(duration_);
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        const double d = actions_[i]->getDuration();
        const bool ends = t >= 1 || d <= 0 || time >= d - kEps;
        actions_[i]->update(ends ? 1.f : static_cast<float>(time / d));
        if (!target_) return;
        if (ends) {
            actions_[i]->stop();
            finished_[i] = true;
        }
    }
}

// --- Repeat / RepeatForever ---

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        log("Repeat: no action given");
        return nullptr;
    }
    auto* r = new Repeat();
    action->retain();
    r->inner_ = action;
    r->times_ = times;
    r->initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
    return autoreleased(r);
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    // With times 0 the inner action is never started, and stop and update leave it alone as well.
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (completed_ < times_) inner_->stop();
    // Marks the rest as done, so a second stop does not reach the inner action again.
    completed_ = times_;
    Action::stop();
}

void Repeat::update(float t) {
    if (!target_) return;
    const double d = inner_->getDuration();
    const double time = t * static_cast<double>(duration_);
    // Catches up on all the runs that have ended. For 3 runs of 1 second, t 0.5 is time 1.5: one
    // run ends and the next is put at 0.5.
    while (completed_ < times_ && (t >= 1 || d <= 0 || time >= (completed_ + 1) * d - kEps)) {
        inner_->update(1);
        if (!target_) return;
        inner_->stop();
        ++completed_;
        // Each run starts afresh, so a MoveBy carries on from where the last run ended. After the
        // last run there is no restart.
        if (completed_ < times_) inner_->startWithTarget(target_);
    }
    if (completed_ < times_ && d > 0)
        inner_->update(static_cast<float>(std::clamp((time - completed_ * d) / d, 0.0, 1.0)));
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        log("RepeatForever: no action given");
        return nullptr;
    }
    auto* r = new RepeatForever();
    action->retain();
    r->inner_ = action;
    r->initWithDuration(action->getDuration());
    return autoreleased(r);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    innerElapsed_ = 0;
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

// Overrides step, since an endless action has no overall progress to pass to update. It keeps its
// own clock for the current run.
void RepeatForever::step(float dt) {
    if (!target_) return;
    elapsed_ += dt;
    innerElapsed_ += dt;
    const double d = inner_->getDuration();
    if (d <= 0) {                                           // an instant body runs once a frame
        inner_->update(1);
        if (!target_) return;
        inner_->stop();
        inner_->startWithTarget(target_);
        innerElapsed_ = 0;
        return;
    }
    while (innerElapsed_ >= d - kEps) {
        inner_->update(1);
        if (!target_) return;
        inner_->stop();
        // The time left over goes to the next run, which keeps the rhythm: with d 0.5, a first
        // step of 0.6 leaves 0.1, so the new run is at 0.2. The max covers a run that ended within
        // kEps before its time.
        innerElapsed_ = std::max(0.0, innerElapsed_ - d);
        inner_->startWithTarget(target_);
    }
    inner_->update(static_cast<float>(innerElapsed_ / d));
}

}  // namespace eng
