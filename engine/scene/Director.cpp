#include "engine/scene/Director.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/action/ActionManager.h"
#include "engine/core/FrameRequest.h"
#include "engine/core/Ref.h"
#include "engine/input/EventDispatcher.h"
#include "engine/platform/GLView.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/TransitionFade.h"

namespace eng {

#if defined(__GLIBC__)
namespace {
// Set before main, so that it holds for every thread the libraries start (a software GL starts its
// rasteriser threads with the window).
const bool kHeapTuned = [] {
    // Pictures are decoded into large buffers that are dropped once uploaded or when their scene goes
    // (and a software GL keeps its textures on the heap too). A fixed threshold keeps every such
    // buffer in its own mapping, so what is freed goes back to the system instead of staying as heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // One heap for every thread: the game's work is on the main thread, and each further arena (one a
    // rasteriser thread, one a decoding thread) keeps free pages of its own that no other can reuse.
    mallopt(M_ARENA_MAX, 1);
    return true;
}();
}  // namespace
#endif

Director* Director::getInstance() {
    // Never destroyed: nodes released during static destruction still find it.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      events_(std::make_unique<EventDispatcher>()),
      textures_(std::make_unique<TextureCache>()),
      nullRenderer_(std::make_unique<NullRenderer>()) {
}

Director::~Director() = default;

void Director::setOpenGLView(GLView* view) {
    if (view == view_) return;
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0) interval_ = seconds;
}

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(1024, 576); }
Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2::ZERO; }
Size Director::getWinSize() const { return getVisibleSize(); }

void Director::setRenderer(Renderer* renderer) { renderer_ = renderer; }
Renderer* Director::getRenderer() const { return renderer_ ? renderer_ : nullRenderer_.get(); }

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_) {                                         // a second first scene replaces the first
        replaceScene(scene);
        return;
    }
    scene->retain();
    next_ = nullptr;
    running_ = scene;
    frames::request();
    if (auto* t = dynamic_cast<TransitionFade*>(scene)) t->setOutScene(nullptr);
    scene->onEnter();
    if (!dynamic_cast<TransitionFade*>(scene)) scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == running_) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    if (next_) next_->release();                            // the later request wins
    next_ = scene;
    nextFromTransition_ = false;
    frames::request();
}

bool Director::isInTransition() const { return dynamic_cast<TransitionFade*>(running_) != nullptr; }

void Director::transitionFinished(Scene* inScene) {
    inScene->retain();
    if (next_) next_->release();
    next_ = inScene;
    nextFromTransition_ = true;
}

void Director::setNextScene() {
    Scene* next = next_;
    next_ = nullptr;
    const bool fromTransition = nextFromTransition_;
    nextFromTransition_ = false;
    Scene* old = running_;
    auto* fade = dynamic_cast<TransitionFade*>(next);

    if (auto* oldFade = dynamic_cast<TransitionFade*>(old); oldFade && !fromTransition) {
        // A new scene while a fade runs: the fade is cut short and its new scene is the one being left.
        Scene* in = oldFade->getInScene();
        in->retain();
        oldFade->finished_ = true;
        oldFade->unscheduleUpdate();
        oldFade->onExit();
        oldFade->cleanup();
        oldFade->release();
        old = in;
    }

    if (fade) fade->setOutScene(old);
    if (old) {
        if (fromTransition) {
            old->onExit();                                  // the fade: the old scene exits with it
        } else if (!fade) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        // with a fade the old scene keeps running until the fade ends
        if (!fade) old->cleanup();
    }
    running_ = next;
    if (!fromTransition) {
        next->onEnter();
        if (!fade) next->onEnterTransitionDidFinish();
    }
    if (old) {
        if (fromTransition) old->cleanup();
        old->release();
    }
}

void Director::end() {
    endRequested_ = true;
    frames::request();                                      // a sleeping loop wakes to honour it
}

void Director::mainLoop(float dt) {
    if (ended_) return;
    if (endRequested_) {
        ended_ = true;
        dropScenes();
        AutoreleasePool::getInstance()->clear();
        if (onEnd) onEnd();
        return;
    }
    if (!animating_) {
        AutoreleasePool::getInstance()->clear();
        return;
    }
    ++frames_;
    totalTime_ += dt;
    // what runs this frame can move things; what the steps below change asks for itself
    bool draw = scheduler_->hasActive() || actions_->hasActive();
    events_->dispatchQueued(!isInTransition());
    scheduler_->update(dt);
    actions_->update(dt);
    if (next_) {
        setNextScene();
        draw = true;
    }
    AutoreleasePool::getInstance()->clear();
    if (draw || frames::requested) drawScene();
}

bool Director::needsFrame() const {
    if (ended_) return false;
    return frames::requested || next_ || endRequested_ || events_->queuedCount() > 0 || scheduler_->hasActive() ||
           actions_->hasActive();
}

void Director::drawScene() {
    Renderer* r = getRenderer();
    ++drawn_;
    r->beginFrame(clearColor_);
    if (running_) running_->visit(r, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    r->endFrame();
    // a label laid out while drawing is part of this frame, not a reason for the next one
    frames::requested = false;
}

bool Director::saveScreenshot(const std::string& pngPath) {
    Renderer* r = getRenderer();
    if (!r->holdsLastFrame()) drawScene();
    return r->saveScreenshot(pngPath);
}

void Director::dropScenes() {
    if (next_) {
        next_->release();
        next_ = nullptr;
    }
    if (running_) {
        Scene* s = running_;
        running_ = nullptr;
        if (s->isRunning()) {
            s->onExitTransitionDidStart();
            s->onExit();
        }
        s->cleanup();
        s->release();
    }
}

void Director::reset() {
    dropScenes();
    nextFromTransition_ = false;
    events_->removeAllEventListeners();
    events_ = std::make_unique<EventDispatcher>();
    scheduler_->unscheduleAll();
    actions_->removeAllActions();
    AutoreleasePool::getInstance()->clear();
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    textures_->removeAllTextures();
    AutoreleasePool::getInstance()->clear();
    setOpenGLView(nullptr);
    renderer_ = nullptr;
    nullRenderer_ = std::make_unique<NullRenderer>();
    interval_ = 1.0 / 60;
    displayStats_ = false;
    endRequested_ = ended_ = false;
    animating_ = true;
    frames_ = drawn_ = 0;
    totalTime_ = 0;
    frames::requested = true;
    clearColor_ = Color4F(0, 0, 0, 1);
    onEnd = nullptr;
}

}  // namespace eng
