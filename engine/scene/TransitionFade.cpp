/*
 * Runs two scenes through one fade and passes the life-cycle calls on to them by hand, since
 * neither is added as a child. onEnter() starts the clock, update() advances it and finish()
 * reports to the director; onExit() then retires the old scene and settles the new one. The
 * transition retains both scenes for as long as it points to them.
 */
#include "engine/scene/TransitionFade.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace eng {

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* t = new TransitionFade();
    if (!t->initWithDuration(duration, scene, color)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    // A failure here leaves inScene_ null, so the destructor does not release a scene that was
    // never retained.
    if (!scene || !Scene::init()) return false;
    duration_ = std::max(0.f, duration);
    color_ = color;
    scene->retain();
    inScene_ = scene;
    return true;
}

TransitionFade::~TransitionFade() {
    if (inScene_) inScene_->release();
    if (outScene_) outScene_->release();
}

void TransitionFade::setOutScene(Scene* scene) {
    if (scene) scene->retain();
    if (outScene_) outScene_->release();
    outScene_ = scene;
}

float TransitionFade::getFadeOpacity() const {
    if (duration_ <= 0) return 0;
    const double t = std::clamp(elapsed_ / duration_, 0.0, 1.0);
    // A triangle with its peak at half time: with duration 2, elapsed 0.5 gives 127.5, 1 gives 255
    // and 2 gives 0.
    const double a = t < 0.5 ? t * 2 : (1 - t) * 2;
    return static_cast<float>(a * 255);
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    elapsed_ = 0;
    finished_ = false;
    if (outScene_) outScene_->onExitTransitionDidStart();
    inScene_->onEnter();
    scheduleUpdate();
}

void TransitionFade::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    if (elapsed_ >= duration_ - Action::TIME_EPSILON) finish();
}

void TransitionFade::finish() {
    // Set before the director is told, because onExit() chooses its branch by this flag.
    finished_ = true;
    unscheduleUpdate();
    Director::getInstance()->transitionFinished(inScene_);
}

void TransitionFade::onExit() {
    Scene::onExit();
    if (outScene_) {
        if (outScene_->isRunning()) outScene_->onExit();
        outScene_->cleanup();
        setOutScene(nullptr);                                 // the old scene goes now, not with the fade
    }
    // After a full fade the new scene goes on running, so it is only told that the transition is
    // over.
    if (finished_) {
        inScene_->onEnterTransitionDidFinish();
    } else if (inScene_->isRunning()) {
        // ended mid-fade (the program ends): the new scene leaves too
        inScene_->onExitTransitionDidStart();
        inScene_->onExit();
        inScene_->cleanup();
    }
}

void TransitionFade::cleanup() { Scene::cleanup(); }

void TransitionFade::visit(Renderer* renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                           const Color3B& parentColor) {
    // The scenes swap at half time, when the colour is fully opaque and hides the change.
    Scene* shown = elapsed_ * 2 < duration_ ? outScene_ : inScene_;
    if (shown) shown->visit(renderer, parentToWorld, parentOpacity, parentColor);
    const float alpha = getFadeOpacity();
    if (!renderer || alpha <= 0) return;
    const Size s = Director::getInstance()->getVisibleSize();
    const uint8_t a = static_cast<uint8_t>(std::clamp(alpha + 0.5f, 0.f, 255.f));
    auto pm = [a](uint8_t c) { return static_cast<uint8_t>((unsigned(c) * a + 127) / 255); };
    const Color4B c(pm(color_.r), pm(color_.g), pm(color_.b), a);
    Quad q;
    q.bl = {0, 0, c, 0, 1};
    q.br = {s.width, 0, c, 1, 1};
    q.tl = {0, s.height, c, 0, 0};
    q.tr = {s.width, s.height, c, 1, 0};
    renderer->drawQuads(nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1);
}

}  // namespace eng
