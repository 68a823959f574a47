/*
 * Runs the Director singleton by hand. The constructor resets it and installs a view and a
 * renderer; input calls only queue events, which wait for the next step. Lookups walk the node
 * tree, and tapNode joins both halves by finding a node, taking its centre and tapping there. The
 * director is shared, so two drivers alive at once would disturb each other.
 */
#include "engine/platform/headless/HeadlessDriver.h"

#include <cmath>

#include "engine/input/EventDispatcher.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"

namespace eng::testing {

namespace {

EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

void queueTouch(EventDispatcher::TouchPhase phase, const Vec2& p, int id) {
    dispatcher()->queueTouches(phase, {EventDispatcher::TouchPoint{id, p}});
}

// Drawing order: children below the node (negative z), the node itself, then the rest.
Node* findDrawn(Node* node, const std::string& name, bool includeSelf) {
    if (!node) return nullptr;
    const auto& kids = node->getChildren();
    size_t i = 0;
    // Stops at the first child whose z is 0 or more, and the later loop goes on from the same
    // index; this relies on the children being sorted by z.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
        if (Node* found = findDrawn(kids[i], name, true)) return found;
    if (includeSelf && node->getName() == name) return node;
    for (; i < kids.size(); ++i)
        if (Node* found = findDrawn(kids[i], name, true)) return found;
    return nullptr;
}

}  // namespace

HeadlessDriver::HeadlessDriver(Size frameSize, Application* app) {
    Director* d = Director::getInstance();
    d->reset();
    GLView* view = GLView::create(frameSize);
    // Freezes the visible area from the frame size: the default 1024 x 576 frame shows 1024 x 576
    // design units, not 1024 x 768.
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::FIXED_WIDTH);
    d->setOpenGLView(view);
    renderer_ = new NullRenderer();
    d->setRenderer(renderer_);
    if (app) app->applicationDidFinishLaunching();
}

HeadlessDriver::~HeadlessDriver() {
    // The reset comes before the delete, so it runs while the renderer given to the director still
    // exists.
    Director::getInstance()->reset();
    delete renderer_;
}

void HeadlessDriver::step(int frames) {
    Director* d = Director::getInstance();
    for (int i = 0; i < frames && !d->isEnded(); ++i) d->mainLoop(static_cast<float>(d->getAnimationInterval()));
}

void HeadlessDriver::advance(double seconds) {
    if (seconds <= 0) return;
    const double interval = Director::getInstance()->getAnimationInterval();
    // 0.5 s at 1/60 s is 30 frames, not 31 because of rounding
    step(static_cast<int>(std::ceil(seconds / interval - 1e-6)));
}

uint64_t HeadlessDriver::frame() const { return Director::getInstance()->getTotalFrames(); }
double HeadlessDriver::time() const { return Director::getInstance()->getTotalTime(); }

void HeadlessDriver::touchDown(const Vec2& p, int id) { queueTouch(EventDispatcher::TouchPhase::Began, p, id); }
void HeadlessDriver::touchMove(const Vec2& p, int id) { queueTouch(EventDispatcher::TouchPhase::Moved, p, id); }
void HeadlessDriver::touchUp(const Vec2& p, int id) { queueTouch(EventDispatcher::TouchPhase::Ended, p, id); }
void HeadlessDriver::touchCancel(const Vec2& p, int id) { queueTouch(EventDispatcher::TouchPhase::Cancelled, p, id); }

void HeadlessDriver::tap(const Vec2& p, int id) {
    touchDown(p, id);
    // The frame in between lets the press be handled before the release is queued.
    step();
    touchUp(p, id);
    step();
}

void HeadlessDriver::keyPress(EventKeyboard::KeyCode code) { dispatcher()->queueKey(code, true); }
void HeadlessDriver::keyRelease(EventKeyboard::KeyCode code) { dispatcher()->queueKey(code, false); }

void HeadlessDriver::pressKey(EventKeyboard::KeyCode code) {
    keyPress(code);
    keyRelease(code);
    step();
}

Node* HeadlessDriver::findIn(Node* root, const std::string& name) { return findDrawn(root, name, true); }

Node* HeadlessDriver::findByName(const std::string& name) const {
    Scene* running = Director::getInstance()->getRunningScene();
    // A running fade is not matched by its own name, only searched through its two scenes.
    if (auto* fade = dynamic_cast<TransitionFade*>(running)) {
        if (Node* n = findIn(fade->getInScene(), name)) return n;
        return findIn(fade->getOutScene(), name);
    }
    return findIn(running, name);
}

Node* HeadlessDriver::findByPath(const std::string& path) const {
    size_t start = 0;
    Node* node = nullptr;
    bool first = true;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // An empty part finds nothing, be it from an empty path, a doubled slash or one at either
        // end.
        if (part.empty()) return nullptr;
        // Later parts leave out the node just found, so "a/a" needs a second a beneath the first.
        // There is no backtracking: if the first a holds no b, "a/b" fails even when another a has
        // one.
        node = first ? findByName(part) : findDrawn(node, part, false);
        first = false;
        if (!node || slash == std::string::npos) return node;
        start = slash + 1;
    }
    return nullptr;
}

Vec2 HeadlessDriver::centreOf(const Node* node) const {
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

bool HeadlessDriver::tapNode(const std::string& path) {
    Node* n = findByPath(path);
    if (!n) return false;
    // The centre is taken once, before the two frames run, so a moving node is not followed.
    tap(centreOf(n));
    return true;
}

NullRenderer& HeadlessDriver::renderer() { return *renderer_; }
bool HeadlessDriver::isEnded() const { return Director::getInstance()->isEnded(); }

}  // namespace eng::testing
