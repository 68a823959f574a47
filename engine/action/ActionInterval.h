/*
 * Declares the actions that change a node over a span of time, and those that run other actions in
 * order, together or repeatedly. An action comes from a static create, is begun by startWithTarget
 * and is then stepped by ActionManager until isDone answers true. Only RepeatForever overrides
 * step and isDone here; the rest leave both to their base classes and do their own work in update.
 * The combining actions retain their members and override stop and the destructor as well.
 */
#pragma once
// The actions that take time, and the ones that combine others.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/action/Action.h"
#include "engine/core/Types.h"

namespace eng {

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    // The return type is narrowed to the class itself, here and in the other actions, so a copy
    // can be used without a cast.
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 end_, start_;
};

// Stores an offset where MoveTo stores an end point. From a start of (5, 5), a delta of (10, 0)
// leads to (15, 5), while MoveTo with (10, 0) leads to (10, 0).
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_;
};

// Holds no start point: BezierTo keeps that in start_, so one config can serve nodes that begin in
// different places.
struct BezierConfig {
    Vec2 controlPoint_1, controlPoint_2, endPosition;
};

// The cubic curve from the start through both control points to the end.
class BezierTo : public ActionInterval {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    BezierTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Static, with the start passed as p0, so a point on the curve can be had without an action or
    // a target.
    static Vec2 pointAt(const Vec2& p0, const BezierConfig& c, float t);

protected:
    BezierConfig config_;
    Vec2 start_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float endX_ = 1, endY_ = 1, startX_ = 1, startY_ = 1;
};

// Straight from the current rotation to the given one (no wrap to the short way round).
class RotateTo : public ActionInterval {
public:
    // Going from 350 to 10 turns back through 340 degrees, not forward through 20.
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float end_ = 0, start_ = 0;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float duration, const Color3B& color);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3B end_, start_;
};

class FadeTo : public ActionInterval {
public:
    // Opacity is one byte, 0 to 255. A larger argument wraps in the conversion, so 256 arrives as
    // 0.
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t end_ = 255, start_ = 255;
};

// Starting and updating are inherited from FadeTo; clone is overridden so that a copy is again a
// FadeIn.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);                  // to 255
    FadeIn* clone() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);                 // to 0
    FadeOut* clone() const override;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    // Changes nothing on the node; the action only takes up time, for instance between two members
    // of a Sequence.
    void update(float) override {}
};

// One action after another; the time one leaves over in a frame goes on to the next.
class Sequence : public ActionInterval {
public:
    // Gathers the pointers as base pointers, so actions of different types can be mixed. A call
    // without arguments passes an empty vector and gets nullptr.
    template <class... A>
    static Sequence* create(A*... actions) { return create(std::vector<FiniteTimeAction*>{actions...}); }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);   // nullptr when empty or a member is null
    ~Sequence() override;
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    // ActionManager::detach calls this when a sequence that still has a target is removed, which
    // can happen while one of its members is in the middle of a step.
    void stop() override;
    void update(float t) override;

protected:
    std::vector<FiniteTimeAction*> actions_;                // retained
    // Members lasting 1, 2 and 0.5 seconds give 1, 3 and 3.5. The sums are doubles so that adding
    // up many float durations loses less precision.
    std::vector<double> ends_;                              // cumulative end time of each
    size_t current_ = 0;                                    // the first not finished
    // Needed beside current_, as the index alone cannot tell whether that member has been started.
    bool currentStarted_ = false;
};

// Actions side by side; it ends with its longest one.
class Spawn : public ActionInterval {
public:
    template <class... A>
    static Spawn* create(A*... actions) { return create(std::vector<FiniteTimeAction*>{actions...}); }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    std::vector<FiniteTimeAction*> actions_;                // retained
    // Members of different lengths end at different times, so each has its own flag.
    std::vector<bool> finished_;
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    FiniteTimeAction* inner_ = nullptr;                     // retained
    unsigned times_ = 1, completed_ = 0;
};

class RepeatForever : public ActionInterval {
public:
    // Narrower than Repeat::create: a Sequence fits, but a plain FiniteTimeAction pointer does not
    // compile.
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    // ActionManager::update detaches an action only when this is true, so the repetition lasts
    // until something removes it.
    bool isDone() const override { return false; }

protected:
    ActionInterval* inner_ = nullptr;                       // retained
    double innerElapsed_ = 0;
};

}  // namespace eng
