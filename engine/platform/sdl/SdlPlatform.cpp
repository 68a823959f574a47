// The desktop backend: an SDL2 window with an OpenGL ES 2 context (vsync on), SDL2_mixer sound, the
// mouse as touch 0 and touch screens' fingers with their own ids, Escape and Backspace as the back
// key. The window is resizable: the visible area keeps the shape it had at start and is letterboxed
// into whatever the window becomes, drawn at the framebuffer's full resolution on high-DPI screens.
// F11 switches to the whole screen and back. Minimising or hiding the window is the background step;
// closing it ends the game as Director::end does (the running scene leaves, the settings store is
// written).
// Without a GL ES 2 context the game runs and takes input with nothing drawn (null renderer); without
// a sound device it plays silence (null audio). Both say so in one log line.
// Not supported: game controllers, text input, several windows, pitch of sound effects.
#include <SDL.h>
#include <stb_image.h>   // declarations only: the implementation lives with Texture2D

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/sdl/SdlAudioEngine.h"
#include "engine/eng.h"
#include "engine/platform/sdl/SdlInput.h"
#include "engine/render/gl/GLRenderer.h"

namespace eng {
namespace {

class SdlView : public GLView {
public:
    static SdlView* make(SDL_Window* window, const std::string& title) {
        auto* v = new SdlView();
        v->window_ = window;
        v->title_ = title;
        v->refresh();
        v->autorelease();
        return v;
    }
    // the window's size in points and its drawable in pixels, after a resize or a move to another screen
    void refresh() {
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GL_GetDrawableSize(window_, &pw, &ph);
        if (pw <= 0 || ph <= 0) pw = w, ph = h;   // no GL context: the drawable is the window
        setFrameSize(Size(static_cast<float>(w), static_cast<float>(h)));
        setFramebufferSize(Size(static_cast<float>(pw), static_cast<float>(ph)));
    }
    void swapBuffers() override {
        if (hasContext) SDL_GL_SwapWindow(window_);
    }
    bool isOpen() const override { return window_ != nullptr; }
    void detach() { window_ = nullptr; }

    bool hasContext = false;

private:
    SDL_Window* window_ = nullptr;
};

struct Desktop {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<GLRenderer> renderer;
    SdlView* view = nullptr;                                // retained while the window lives
    int width = 0, height = 0;                              // asked for by --size
    std::string title;
    bool background = false;
    FrameClock* clock = nullptr;
    int windowedW = 0, windowedH = 0;                       // the window's size before full screen
    unsigned (*resetStatus)() = nullptr;                    // glGetGraphicsResetStatus, where the driver has it
};

// The driver's word that the context was reset (GL robustness): the renderer forgets its objects, a
// new context takes the old one's place, and the textures come back from their files as they are
// drawn. Drivers without robustness never report one.
void checkContext(Desktop& d) {
    if (!d.resetStatus || !d.renderer || d.resetStatus() == 0) return;
    log("desktop: the GL context was reset; making a new one and reloading the textures");
    d.renderer->contextLost();
    SDL_GL_DeleteContext(d.context);
    d.context = SDL_GL_CreateContext(d.window);
    if (!d.context || SDL_GL_MakeCurrent(d.window, d.context) != 0 || !d.renderer->contextRestored()) {
        log("desktop: no new GL context (%s); drawing nothing (the game still runs)", SDL_GetError());
        d.resetStatus = nullptr;
        d.renderer.reset();
        Director::getInstance()->setRenderer(nullptr);
        if (d.view) d.view->hasContext = d.context != nullptr;
    }
}

// The window and its context: GLES 2 with RGBA 8, a 16-bit depth buffer and no stencil (nothing is
// masked, and sprites are drawn in order: a software GL keeps 2 bytes a pixel for depth where 24 and 8
// took 4); then with fewer colour bits; then a window with no GL at all.
bool openWindow(Desktop& d, int w, int h) {
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    struct Bits { int colour, depth, stencil; };
    for (Bits b : {Bits{8, 16, 0}, Bits{5, 16, 0}}) {
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, b.colour);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, b.colour == 5 ? 6 : b.colour);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, b.colour);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, b.colour == 8 ? 8 : 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, b.depth);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, b.stencil);
        d.window = SDL_CreateWindow(d.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    flags | SDL_WINDOW_OPENGL);
        if (!d.window) continue;
        d.context = SDL_GL_CreateContext(d.window);
        if (d.context) break;
        SDL_DestroyWindow(d.window);
        d.window = nullptr;
    }
    if (d.context) {
        SDL_GL_MakeCurrent(d.window, d.context);
        if (SDL_GL_SetSwapInterval(1) != 0) log("desktop: no vsync (%s); frames are paced by the clock", SDL_GetError());
        d.renderer.reset(GLRenderer::create());   // logs its own reason when it fails
        for (const char* ext : {"GL_KHR_robustness", "GL_EXT_robustness"}) {
            if (d.resetStatus || !SDL_GL_ExtensionSupported(ext)) continue;
            const char* fn = ext[3] == 'K' ? "glGetGraphicsResetStatusKHR" : "glGetGraphicsResetStatusEXT";
            d.resetStatus = reinterpret_cast<unsigned (*)()>(SDL_GL_GetProcAddress(fn));
        }
        if (!d.renderer) log("desktop: the sprite shaders do not build; drawing nothing (the game still runs)");
        return true;
    }
    log("desktop: no OpenGL ES 2 context (%s); drawing nothing (the game still runs)", SDL_GetError());
    d.window = SDL_CreateWindow(d.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!d.window) log("desktop: no window (%s)", SDL_GetError());
    return d.window != nullptr;
}

// The language of the system, as the first preferred locale or LC_ALL / LC_MESSAGES / LANG.
std::string systemLanguage() {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::string tag;
        if (locales[0].language) {
            tag = locales[0].language;
            if (locales[0].country) tag += std::string("-") + locales[0].country;
        }
        SDL_free(locales);
        if (!tag.empty()) return tag;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return "en";
}

bool openURL(const std::string& url) {
    // only web and mail addresses: anything else (file:, a bare path) is not the game's to open
    std::string lower;
    for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("https://", 0) != 0 && lower.rfind("http://", 0) != 0 && lower.rfind("mailto:", 0) != 0) {
        log("desktop: not opening \"%s\": only http, https and mailto addresses are opened", url.c_str());
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        log("desktop: cannot open %s (%s)", url.c_str(), SDL_GetError());
        return false;
    }
    return true;
}

// The window's icon from the game's icon.png (straight alpha, as SDL wants it); none when it is missing.
void setIcon(SDL_Window* window) {
    if (!FileUtils::getInstance()->isFileExist("icon.png")) return;
    Data data = FileUtils::getInstance()->getDataFromFile("icon.png");
    int w = 0, h = 0, n = 0;
    stbi_uc* px = stbi_load_from_memory(data.getBytes(), static_cast<int>(data.getSize()), &w, &h, &n, 4);
    if (!px) {
        log("desktop: icon.png: not a picture (%s); the window keeps the default icon", stbi_failure_reason());
        return;
    }
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(px, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    stbi_image_free(px);
}

// F11: the whole screen and back; the visible area is letterboxed into either.
void toggleFullscreen(Desktop& d) {
    if (!d.window) return;
    const bool full = (SDL_GetWindowFlags(d.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) SDL_GetWindowSize(d.window, &d.windowedW, &d.windowedH);
    if (SDL_SetWindowFullscreen(d.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        log("desktop: cannot %s full screen (%s)", full ? "leave" : "go", SDL_GetError());
    else if (full && d.windowedW > 0)
        SDL_SetWindowSize(d.window, d.windowedW, d.windowedH);   // not every window manager restores it
    if (d.view) d.view->refresh();
}

void setBackground(Desktop& d, Application& app, bool background) {
    if (background == d.background) return;
    d.background = background;
    if (background) app.applicationDidEnterBackground();
    else app.applicationWillEnterForeground();
    if (d.clock) d.clock->reset();   // the time spent away never fast-forwards the game
}

void handleWindowEvent(Desktop& d, Application& app, const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: setBackground(d, app, true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            setBackground(d, app, false);
            frames::request();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            if (d.view) d.view->refresh();
            frames::request();
            break;
        case SDL_WINDOWEVENT_EXPOSED: frames::request(); break;
        default: break;
    }
}

}  // namespace

int runDesktop(Application& app, const PlatformConfig& config) {
    // MAHJONG_TIMING=1: a line at each step of the start, for the start-up benchmark
    auto mark = [](const char* what) {
        if (!std::getenv("MAHJONG_TIMING")) return;
        const double at = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        log("desktop: %s at %.4f s (monotonic clock)", what, at);
    };
    mark("started");
    // SDL makes no touch events from the mouse, nor mouse events from fingers: each arrives once
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("desktop: no display (%s); run with --headless to play without a window", SDL_GetError());
        return 1;
    }

    Desktop d;
    d.title = config.title;
    d.width = config.width;
    d.height = config.height;
    Director* director = Director::getInstance();

    mark("video up");
    // The sound device can take a tenth of a second to open (a sound server is looked for): it opens
    // once the first frame is on screen, and takes over the volumes the game set until then.
    bool audioOpen = false;
    auto openAudio = [&audioOpen] {
        if (audioOpen) return;
        audioOpen = true;
        std::unique_ptr<SdlAudioEngine> audio = SdlAudioEngine::open();
        if (!audio) return;
        AudioEngine* before = AudioEngine::getInstance();
        audio->setEffectsVolume(before->getEffectsVolume());
        audio->setBackgroundMusicVolume(before->getBackgroundMusicVolume());
        AudioEngine::setBackend(std::move(audio));
    };
    if (!app.isLanguageChosen()) app.setCurrentLanguageCode(systemLanguage());
    app.setURLOpener(openURL);

    // The game asks for its view at launch; --size wins over the size it asks for.
    GLView::factory = [&d, mark](const std::string& title, const Rect& rect, float zoom) -> GLView* {
        if (d.view) return d.view;
        const float z = zoom > 0 ? zoom : 1;
        int w = d.width > 0 ? d.width : static_cast<int>(rect.size.width * z);
        int h = d.height > 0 ? d.height : static_cast<int>(rect.size.height * z);
        if (w <= 0 || h <= 0) w = 1024, h = 600;
        if (!title.empty() && d.title.empty()) d.title = title;
        if (!openWindow(d, w, h)) return nullptr;
        mark("window and GL context up");
        d.view = SdlView::make(d.window, title.empty() ? d.title : title);
        d.view->hasContext = d.context != nullptr;
        d.view->retain();
        Director::getInstance()->setRenderer(d.renderer.get());
        return d.view;
    };
    director->setRenderer(nullptr);

    // Most screens are 1x: the 2x pictures decoded while the window opens are halved there too,
    // off the first frame's path (on a 2x screen the halved copy goes unused).
    director->getTextureCache()->setPrefetchHalves(!GLRenderer::fullTexturesAsked());
    mark("launching");
    const bool launched = app.applicationDidFinishLaunching();
    mark("launched");
    if (launched && !d.view) {
        // a game that made no view of its own still gets the window
        if (GLView* v = GLView::createWithRect(d.title, Rect(0, 0, 1024, 600))) director->setOpenGLView(v);
    }
    int status = 0;
    if (!launched || !d.view) {
        openAudio();
        if (d.window) setIcon(d.window);
        if (launched) log("desktop: the game cannot run without a window");
        status = 1;
    } else {
        SdlInput input(d.view);
        FrameClock clock(director->getAnimationInterval());
        d.clock = &clock;
        uint64_t frames = 0;
        auto handle = [&](const SDL_Event& e) {
            if (e.type == SDL_QUIT) {
                director->end();
            } else if (e.type == SDL_WINDOWEVENT) {
                handleWindowEvent(d, app, e.window);
                input.handle(e);
            } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                toggleFullscreen(d);
            } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
                setBackground(d, app, true);
            } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
                setBackground(d, app, false);
            } else {
                input.handle(e);
            }
        };
        auto now = [] { return SDL_GetPerformanceCounter() / double(SDL_GetPerformanceFrequency()); };
        // MAHJONG_TIMING=1: one line when the first frame is on screen, for the start-up benchmark
        bool timeFirstFrame = std::getenv("MAHJONG_TIMING") != nullptr;
        auto present = [&] {
            // a hidden window shows nothing, and some systems block a swap until it is back
            if (d.renderer && d.renderer->hasUnpresentedFrame() && !d.background) {
                d.view->swapBuffers();
                d.renderer->didPresent();
                if (timeFirstFrame) {
                    timeFirstFrame = false;
                    const double at = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
                    log("desktop: first frame on screen at %.4f s (monotonic clock)", at);
                }
            }
        };
        while (!director->isEnded() && (config.maxFrames == 0 || frames < config.maxFrames)) {
            SDL_Event e;
            clock.setInterval(director->getAnimationInterval());
            if (!director->needsFrame() && !config.isBusy()) {
                // nothing moves: show the last frame and sleep until something happens
                present();
                if (SDL_WaitEvent(&e)) handle(e);
                clock.reset();                              // the quiet spell is not time to catch up
            } else if (const double wait = clock.secondsUntilDue(now()); wait > 0.0005) {
                // the next frame is not due yet: sleep until it is, or until an event comes
                if (SDL_WaitEventTimeout(&e, std::max(1, static_cast<int>(wait * 1000)))) handle(e);
            }
            while (SDL_PollEvent(&e)) handle(e);
            if (d.renderer) checkContext(d);
            const int due = clock.framesDue(now());
            for (int i = 0; i < due && !director->isEnded(); ++i) {
                if (config.onFrame) config.onFrame();
                if (d.renderer) {
                    const Size visible = director->getVisibleSize();
                    const Size fb = d.view->getFramebufferSize();
                    d.renderer->setViewport(Rect(0, 0, visible.width, visible.height), static_cast<int>(fb.width),
                                            static_cast<int>(fb.height), d.view->getViewportInPixels());
                }
                director->mainLoop(static_cast<float>(director->getAnimationInterval()));
                ++frames;
            }
            present();                                      // at once: a screenshot draws again if it must
            if (frames > 0 && !audioOpen) {
                // what the first frame does not need comes after it: the sound device and the icon
                openAudio();
                if (d.window) setIcon(d.window);
            }
        }
        // let a pending end take effect, so the running scene leaves (and saves) before the window goes
        if (!director->isEnded()) {
            director->end();
            director->mainLoop(static_cast<float>(director->getAnimationInterval()));
        }
        if (d.renderer && d.renderer->hasUnpresentedFrame()) d.renderer->didPresent();
        d.clock = nullptr;
    }
    UserDefault::getInstance()->flush();

    // textures go while the context that holds them is current, the sound device before SDL stops
    director->reset();
    GLView::factory = nullptr;
    app.setURLOpener(nullptr);
    AudioEngine::setBackend(nullptr);
    d.renderer.reset();
    if (d.view) {
        d.view->detach();
        d.view->release();
    }
    if (d.context) SDL_GL_DeleteContext(d.context);
    if (d.window) SDL_DestroyWindow(d.window);
    SDL_Quit();
    return status;
}

}  // namespace eng
