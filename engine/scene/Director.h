#pragma once
// The frame loop. One frame, in this order: queued input is delivered, schedules run, actions step,
// a pending scene change takes effect, the autorelease pool drains, and the running scene is drawn.
// The platform calls mainLoop once per frame interval; in headless runs that interval is the whole
// clock, so a run is the same every time.
//
// A frame is drawn only when something on screen can have changed: input arrived, an action or a
// schedule ran (a fade, a timeline, a particle system, the clock of a play), the scene changed, or
// something asked for it (frames::request: a node or a label changed, a resize, a lost context came
// back). Otherwise the frame keeps the clock and draws nothing, and needsFrame() tells the platform
// it may sleep until the next event.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Types.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class GLView;
class NullRenderer;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

class Director {
public:
    static Director* getInstance();

    void setOpenGLView(GLView* view);                       // retained
    GLView* getOpenGLView() const { return view_; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    // The visible area of the view (1024 x 576 when there is no view yet).
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const;                                // the visible size

    void runWithScene(Scene* scene);                        // the first scene, at once
    void replaceScene(Scene* scene);                        // takes effect at the end of the current frame's steps
    Scene* getRunningScene() const { return running_; }
    bool isInTransition() const;
    void end();                                             // honoured at the start of the next frame
    bool isEnded() const { return ended_; }
    void stopAnimation() { animating_ = false; }            // the loop keeps the clock but skips the frame
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    void mainLoop(float dt);
    // False when the next frame would neither update nor draw anything: no input queued, no action
    // or schedule running, no scene change or end pending, nothing asked to be drawn.
    bool needsFrame() const;
    // Draws the running scene now, whatever changed (a screenshot of a frame already presented).
    void drawScene();
    // A screenshot of what is on screen; draws the scene again first when the renderer no longer
    // holds the last frame. False where there is no framebuffer.
    bool saveScreenshot(const std::string& pngPath);

    Scheduler* getScheduler() { return scheduler_.get(); }
    ActionManager* getActionManager() { return actions_.get(); }
    EventDispatcher* getEventDispatcher() { return events_.get(); }
    void setRenderer(Renderer* renderer);                   // not owned; nullptr restores the null renderer
    Renderer* getRenderer() const;
    TextureCache* getTextureCache() { return textures_.get(); }
    void setClearColor(const Color4F& color) { clearColor_ = color; }

    uint64_t getTotalFrames() const { return frames_; }
    uint64_t getDrawnFrames() const { return drawn_; }      // frames that were drawn, of the total
    double getTotalTime() const { return totalTime_; }

    // Tests and the end of a run: drops every scene, schedule, action, listener and cache, and puts
    // the clock, the view and the settings above back to their start.
    void reset();

    std::function<void()> onEnd;                            // called once when end() takes effect

private:
    friend class TransitionFade;
    Director();
    ~Director();
    void setNextScene();
    void dropScenes();   // the scene waiting to come and the running one leave (it exits if it has entered)
    void transitionFinished(Scene* inScene);

    GLView* view_ = nullptr;
    double interval_ = 1.0 / 60;
    bool displayStats_ = false;
    Scene* running_ = nullptr;                              // retained
    Scene* next_ = nullptr;                                 // retained
    bool nextFromTransition_ = false;                       // next_ already entered inside a fade
    bool endRequested_ = false, ended_ = false, animating_ = true;
    uint64_t frames_ = 0, drawn_ = 0;
    double totalTime_ = 0;
    Color4F clearColor_{0, 0, 0, 1};
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<EventDispatcher> events_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<NullRenderer> nullRenderer_;
    Renderer* renderer_ = nullptr;
};

}  // namespace eng
