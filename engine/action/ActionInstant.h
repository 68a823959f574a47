#pragma once
// Actions that happen at once, in the first step after they start.
#include <functional>

#include "engine/action/Action.h"

namespace eng {

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    CallFunc* clone() const override;
    void update(float t) override;

protected:
    std::function<void()> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    void update(float t) override;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();                            // removes the target with clean-up
    RemoveSelf* clone() const override;
    void update(float t) override;
};

}  // namespace eng
