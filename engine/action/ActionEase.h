#pragma once
// Eases reshape the progress of an inner action.
#include "engine/action/Action.h"

namespace eng {

class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    bool initWithAction(ActionInterval* action);
    ActionInterval* inner_ = nullptr;                       // retained
};

class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    EaseSineInOut* clone() const override;
    void update(float t) override;                          // -(cos(pi t) - 1) / 2
};

}  // namespace eng
