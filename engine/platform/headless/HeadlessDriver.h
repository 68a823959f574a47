#pragma once
// Drives the engine frame by frame without a window, for tests and scripted runs: a view of a given
// frame size (1024 x 576 by default), the null renderer, and the virtual clock. Touches and keys go
// through the real input path: they are queued and delivered at the next frame's input step.
#include <cstdint>
#include <string>

#include "engine/core/Types.h"
#include "engine/input/Event.h"

namespace eng {
class Application;
class Node;
class NullRenderer;
}

namespace eng::testing {

class HeadlessDriver {
public:
    // Resets the director, installs a view of frameSize with the design resolution 1024 x 768 and
    // the null renderer. With an application, launches it (which runs its first scene).
    explicit HeadlessDriver(Size frameSize = Size(1024, 576), Application* app = nullptr);
    ~HeadlessDriver();                                      // resets the director again
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    void step(int frames = 1);                              // frames of exactly the interval; stops once ended
    void advance(double seconds);                           // the frames in which that much time passes
    uint64_t frame() const;
    double time() const;

    void touchDown(const Vec2& p, int id = 0);
    void touchMove(const Vec2& p, int id = 0);
    void touchUp(const Vec2& p, int id = 0);
    void touchCancel(const Vec2& p, int id = 0);
    void tap(const Vec2& p, int id = 0);                    // down, one frame, up, one frame
    void keyPress(EventKeyboard::KeyCode code);
    void keyRelease(EventKeyboard::KeyCode code);
    void pressKey(EventKeyboard::KeyCode code);             // press, release, one frame
    void back() { pressKey(EventKeyboard::KeyCode::KEY_BACK); }

    // Depth-first (in drawing order) through the running scene, popups included; during a fade the
    // incoming scene is searched first, then the outgoing one.
    Node* findByName(const std::string& name) const;
    // "a/b": b under the first node named a (each step searched depth-first under the last).
    Node* findByPath(const std::string& path) const;
    static Node* findIn(Node* root, const std::string& name);
    Vec2 centreOf(const Node* node) const;                  // the world centre of its content box
    bool tapNode(const std::string& path);                  // false when no such node

    NullRenderer& renderer();
    bool isEnded() const;

private:
    NullRenderer* renderer_ = nullptr;                      // owned
};

}  // namespace eng::testing
