// The headless backend: no window, no GPU, no sound device. The view has the asked-for frame size
// (1024 x 576 by default), drawing goes to the null renderer, audio to the null backend that
// records calls, and the clock is virtual: every frame is exactly one frame interval, however long
// it took, so a run is the same every time and a minute of play takes a fraction of a second.
// Not supported: screenshots (there is no framebuffer), opening addresses (they are only recorded).
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Director.h"

namespace eng {

int runHeadless(Application& app, const PlatformConfig& config) {
    Director* director = Director::getInstance();
    const float w = config.width > 0 ? static_cast<float>(config.width) : 1024.f;
    const float h = config.height > 0 ? static_cast<float>(config.height) : 576.f;
    if (!director->getOpenGLView()) {
        GLView* view = GLView::create(Size(w, h));
        director->setOpenGLView(view);
    }
    director->setRenderer(nullptr);                          // the null renderer
    if (!app.applicationDidFinishLaunching()) {
        director->reset();
        return 1;
    }
    uint64_t frames = 0;
    while (!director->isEnded() && (config.maxFrames == 0 || frames < config.maxFrames)) {
        if (config.onFrame) config.onFrame();
        director->mainLoop(static_cast<float>(director->getAnimationInterval()));
        ++frames;
    }
    // let a pending end take effect, so the running scene leaves (and saves) before the run returns
    if (!director->isEnded()) {
        director->end();
        director->mainLoop(static_cast<float>(director->getAnimationInterval()));
    }
    director->reset();
    return 0;
}

}  // namespace eng
