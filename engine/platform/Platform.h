#pragma once
// What a platform backend provides, in one place. A backend:
//  - makes the view (GLView::factory) with the frame size asked for, or its default;
//  - sets the renderer (Director::setRenderer) and the audio backend (AudioEngine::setBackend);
//  - sets the language (Application::setCurrentLanguageCode) from the system unless already set;
//  - calls Application::applicationDidFinishLaunching once, then every frame interval
//    PlatformConfig::onFrame and Director::mainLoop(interval) until Director::isEnded, except that
//    while Director::needsFrame and PlatformConfig::busy are false it sleeps until an event comes;
//  - turns its touches, mouse (touch id 0) and keys (Escape and Backspace as the back key, 6)
//    into EventDispatcher::queueTouches / queueKey in design units;
//  - calls applicationDidEnterBackground / applicationWillEnterForeground when hidden and shown;
//  - never runs more than a few frames to catch up after a stall (FrameClock);
//  - says at the top of its source what it does not support.
// The backends are headless/ (here, always built), sdl/ (desktop) and web/ (Emscripten); select/
// (the engine_run library) picks the one a program runs on.
#include <cstdint>
#include <functional>
#include <string>

namespace eng {

class Application;

struct PlatformConfig {
    std::string title = "Mahjong";
    int width = 0, height = 0;                              // frame size; 0: the backend's default
    std::function<void()> onFrame;                          // before each frame's input step
    uint64_t maxFrames = 0;                                 // 0: until Director::end
    // True while the caller needs onFrame every frame interval even when the game is still (a script
    // counting its waits); otherwise the backend sleeps while Director::needsFrame is false. Unset,
    // an onFrame given counts as always busy.
    std::function<bool()> busy;
    bool isBusy() const { return busy ? busy() : static_cast<bool>(onFrame); }
};

// Runs app on the backend this build has: the browser's in a web build, else a window, or the
// headless backend when headless is asked for (or the build has no window backend; one log line
// says so). What a program calls; the backends below are for tests and samples that need one.
int run(Application& app, const PlatformConfig& config, bool headless);
bool hasWindowBackend();   // a desktop window or the browser's canvas
// The folder where the program `name` keeps what it writes (settings, records) when none was
// given: $XDG_DATA_HOME/name, else ~/.local/share/name, else ./name-data; empty in the browser,
// whose store is localStorage.
std::string defaultDataDir(const std::string& name);

int runHeadless(Application& app, const PlatformConfig& config);   // virtual clock, 1024 x 576 by default
int runDesktop(Application& app, const PlatformConfig& config);    // sdl/
int runWeb(Application& app, const PlatformConfig& config);        // web/

// Turns wall-clock time into whole frames of a fixed interval. A stall (a debugger, a hidden tab)
// runs at most maxCatchUp frames and drops the rest, so the game never fast-forwards.
class FrameClock {
public:
    explicit FrameClock(double interval = 1.0 / 60, int maxCatchUp = 4) : interval_(interval), maxCatchUp_(maxCatchUp) {}
    int framesDue(double nowSeconds);                       // frames to run now
    double secondsUntilDue(double nowSeconds) const;        // until the next frame is due; 0 when one is
    void reset() { started_ = false; }
    double interval() const { return interval_; }
    void setInterval(double seconds) { interval_ = seconds; }

private:
    double interval_;
    int maxCatchUp_;
    double last_ = 0, accumulator_ = 0;
    bool started_ = false;
};

}  // namespace eng
