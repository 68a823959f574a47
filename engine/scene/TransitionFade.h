#pragma once
// A scene that replaces another through a colour: during the first half of the duration the old
// scene fades out to the colour, during the second half the new scene fades in from it. The new
// scene enters when the fade starts; the old one exits when it ends, and the director then runs the
// new scene on its own.
#include "engine/scene/Scene.h"

namespace eng {

class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    ~TransitionFade() override;

    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    float getDuration() const { return duration_; }
    float getFadeOpacity() const;                           // 0..255 of the colour over the scenes, now

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
               const Color3B& parentColor) override;

private:
    friend class Director;
    TransitionFade() = default;
    bool initWithDuration(float duration, Scene* scene, const Color3B& color);
    void setOutScene(Scene* scene);                          // the director hands over the scene it ran
    void finish();

    Scene* inScene_ = nullptr;                               // retained
    Scene* outScene_ = nullptr;                              // retained
    float duration_ = 0;
    double elapsed_ = 0;
    Color3B color_;
    bool finished_ = false;
};

}  // namespace eng
