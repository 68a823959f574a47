#pragma once
// Every running action, by target. An action added during frame k is first stepped in frame k + 1;
// actions of a target that is not running wait. Steps may add, stop and remove actions (their own
// and their node's) safely.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Action;
class Node;

class ActionManager {
public:
    ~ActionManager();
    void addAction(Action* action, Node* target);           // retains the action and starts it
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);          // the first of that tag
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t count() const;                                   // every live action
    bool hasActive() const;                                 // an action of a running node will step

    void update(float dt);                                  // one frame

private:
    struct Entry {
        Action* action = nullptr;                           // retained until removed
        Node* target = nullptr;
        uint64_t addedFrame = 0;
    };
    void detach(Entry& e);
    void compact();
    std::vector<Entry> entries_;
    int updating_ = 0;
};

}  // namespace eng
