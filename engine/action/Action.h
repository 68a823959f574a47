#pragma once
// Timed changes of a node. An action is started on its target, then stepped once per frame with the
// frame's delta until it is done. Finite actions also take a progress update(t), t in 0..1, which
// is how sequences, spawns, repeats and eases drive their inner actions. Elapsed time is kept in
// double and compared with a tiny tolerance, so that n frames of 1/60 s reach n/60 s exactly.
#include "engine/core/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    static constexpr double TIME_EPSILON = 1e-6;            // seconds

    virtual Action* clone() const = 0;
    virtual void startWithTarget(Node* target);
    virtual void stop();                                    // the target is forgotten
    virtual void step(float dt);                            // one frame
    virtual void update(float t);                           // progress 0..1
    virtual bool isDone() const;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Action() = default;
    Node* target_ = nullptr;                                // not retained: the node owns its actions
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    ActionInterval* clone() const override = 0;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return elapsed_; }

protected:
    bool initWithDuration(float d);
    double elapsed_ = 0;
};

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    void startWithTarget(Node* target) override;
    void step(float dt) override;                           // runs update(1) once
    bool isDone() const override { return done_; }

protected:
    bool done_ = false;
};

}  // namespace eng
