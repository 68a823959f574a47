// The browser backend: a WebGL 1 context on the page's canvas, the page's touch, mouse and key events,
// Web Audio, localStorage, and the browser's own frame loop (requestAnimationFrame through
// emscripten_set_main_loop). Like the desktop, the game sees a fixed-width view: 1024 design units
// across and as many down as the canvas's aspect at start gives; the canvas is drawn at the device's
// pixel ratio so tiles stay sharp on phones. While nothing moves the browser's frame loop is paused
// and the page costs nothing; input, a resize or a request for a frame resumes it. A lost WebGL
// context (webglcontextlost) leaves the game running undrawn, and when the browser gives it back the
// textures are read again from their files. Data files the page fetches after the first frame
// (web/late-files.txt) are asked of the page when the game wants one before it has arrived.
// Not supported here: a window size chosen by the game (the page decides), quitting (a page cannot close
// itself: Director::end stops the loop and leaves the last frame).
#include <emscripten.h>
#include <emscripten/html5.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "engine/eng.h"
#include "engine/audio/web/WebAudioEngine.h"
#include "engine/platform/TestHooks.h"
#include "engine/platform/web/LocalStorage.h"
#include "engine/platform/web/WebA11y.h"
#include "engine/render/gl/GLRenderer.h"

// A point of the start on the page's performance timeline (the web benchmark reads them).
EM_JS(void, eng_web_mark, (const char* name), {
  if (self.performance && performance.mark) performance.mark(UTF8ToString(name));
});

EM_JS(void, eng_web_first_frame, (), {
  if (Module.onFirstFrame) Module.onFirstFrame();
});

// 1 when the page has just put a data file it fetches late into /res (web/shell.js), 0 when it has none.
EM_JS(int, eng_web_fetch_late, (const char* name), {
  return Module.fetchLateNow ? Module.fetchLateNow(UTF8ToString(name)) : 0;
});

namespace eng {
namespace {

struct WebState {
    Application* app = nullptr;
    PlatformConfig config;
    GLView* view = nullptr;
    std::unique_ptr<GLRenderer> renderer;
    FrameClock clock;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    double cssWidth = 0, cssHeight = 0;     // the canvas's CSS box
    Size visible;                           // design units, fixed at start
    bool mouseDown = false;
    int secondaryButton = -1;               // the button (1 middle, 2 right) of the secondary drag
    Vec2 lastMouse;
    bool background = false;
    bool stopped = false;
    bool paused = false;                    // the browser's frame loop, while nothing moves
    bool firstShown = false;
};
WebState* g = nullptr;

// Design units of the visible area (y up) from a point in the canvas's CSS pixels (y down).
Vec2 toDesign(double x, double y) {
    float dx = static_cast<float>(x * g->visible.width / std::max(1.0, g->cssWidth));
    float dy = static_cast<float>(g->visible.height - y * g->visible.height / std::max(1.0, g->cssHeight));
    return Vec2{dx, dy};
}

void resizeDrawingBuffer() {
    emscripten_get_element_css_size("#canvas", &g->cssWidth, &g->cssHeight);
    double ratio = emscripten_get_device_pixel_ratio();
    int w = std::max(1, static_cast<int>(std::lround(g->cssWidth * ratio)));
    int h = std::max(1, static_cast<int>(std::lround(g->cssHeight * ratio)));
    emscripten_set_canvas_element_size("#canvas", w, h);
    if (g->view) g->view->setFramebufferSize(Size{static_cast<float>(w), static_cast<float>(h)});
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    resizeDrawingBuffer();
    frames::request();
    return EM_FALSE;
}

// Called by the first request for a frame after a quiet spell.
void wake() {
    if (!g || !g->paused || g->stopped) return;
    g->paused = false;
    g->clock.reset();                       // the quiet spell is not time to catch up
    emscripten_resume_main_loop();
}

EM_BOOL onContextLost(int, const void*, void*) {
    log("web: the WebGL context was lost; the game runs on undrawn until it comes back");
    if (g->renderer) g->renderer->contextLost();
    return EM_TRUE;                         // the default would never give it back
}

EM_BOOL onContextRestored(int, const void*, void*) {
    if (!g->renderer) return EM_FALSE;
    if (emscripten_webgl_make_context_current(g->context) != EMSCRIPTEN_RESULT_SUCCESS ||
        !g->renderer->contextRestored()) {
        log("web: the WebGL context came back but cannot be drawn with");
        return EM_FALSE;
    }
    log("web: the WebGL context is back; the textures are read again from their files");
    frames::request();
    return EM_TRUE;
}

void queueTouches(EventDispatcher::TouchPhase phase, const EmscriptenTouchEvent* e) {
    std::vector<EventDispatcher::TouchPoint> points;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        // the secondary pointer's id is the mouse's; a finger that has it takes the next one
        int id = static_cast<int>(t.identifier);
        if (id >= kSecondaryPointer && id < INT_MAX) ++id;
        points.push_back({id, toDesign(t.targetX, t.targetY)});
    }
    if (!points.empty()) Director::getInstance()->getEventDispatcher()->queueTouches(phase, std::move(points));
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    using P = EventDispatcher::TouchPhase;
    switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART: queueTouches(P::Began, e); break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE: queueTouches(P::Moved, e); break;
        case EMSCRIPTEN_EVENT_TOUCHEND: queueTouches(P::Ended, e); break;
        default: queueTouches(P::Cancelled, e); break;
    }
    return EM_TRUE;   // no synthetic mouse events, no scrolling or zooming of the page
}

// The right or middle button drags as the secondary pointer (the page's menu and autoscroll are
// kept off the canvas).
EM_BOOL onSecondaryMouse(int type, const EmscriptenMouseEvent* e, const Vec2& at) {
    using P = EventDispatcher::TouchPhase;
    auto* d = Director::getInstance()->getEventDispatcher();
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && g->secondaryButton < 0) {
        g->secondaryButton = e->button;
        d->queueTouches(P::Began, {{kSecondaryPointer, at}});
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && g->secondaryButton == e->button) {
        g->secondaryButton = -1;
        d->queueTouches(P::Ended, {{kSecondaryPointer, at}});
    }
    return EM_TRUE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    using P = EventDispatcher::TouchPhase;
    auto* d = Director::getInstance()->getEventDispatcher();
    Vec2 at = toDesign(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && g->secondaryButton >= 0) d->queueTouches(P::Moved, {{kSecondaryPointer, at}});
    if ((e->button == 1 || e->button == 2) && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return onSecondaryMouse(type, e, at);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    g->lastMouse = at;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        g->mouseDown = true;
        d->queueTouches(P::Began, {{0, at}});
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (g->mouseDown) d->queueTouches(P::Moved, {{0, at}});
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (!g->mouseDown) return EM_FALSE;
        g->mouseDown = false;
        d->queueTouches(P::Ended, {{0, at}});
    }
    return EM_TRUE;
}

// The wheel zooms: notches from the browser's pixels, lines or pages (a notch is about 100 pixels
// or 3 lines), positive away from the player. The page neither scrolls nor zooms.
EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void*) {
    double notches = e->deltaY / 100;
    if (e->deltaMode == DOM_DELTA_LINE) notches = e->deltaY / 3;
    else if (e->deltaMode == DOM_DELTA_PAGE) notches = e->deltaY;
    if (notches != 0)
        Director::getInstance()->getEventDispatcher()->queueScroll(toDesign(e->mouse.targetX, e->mouse.targetY),
                                                                   static_cast<float>(-notches));
    return EM_TRUE;
}

// A mouse button released outside the canvas still ends the press, as it does on the desktop.
EM_BOOL onWindowMouseUp(int, const EmscriptenMouseEvent* e, void*) {
    if (g->secondaryButton >= 0 && e->button == g->secondaryButton) {
        g->secondaryButton = -1;
        Director::getInstance()->getEventDispatcher()->queueTouches(EventDispatcher::TouchPhase::Cancelled,
                                                                    {{kSecondaryPointer, g->lastMouse}});
        return EM_FALSE;
    }
    if (!g->mouseDown || e->button != 0) return EM_FALSE;
    g->mouseDown = false;
    Director::getInstance()->getEventDispatcher()->queueTouches(EventDispatcher::TouchPhase::Cancelled,
                                                                {{0, g->lastMouse}});
    return EM_FALSE;
}

using Key = EventKeyboard::KeyCode;

Key keyFor(const EmscriptenKeyboardEvent* e) {
    std::string code = e->code;
    if (code == "Escape" || code == "Backspace" || code == "BrowserBack") return Key::KEY_BACK;
    if (code == "Enter" || code == "NumpadEnter") return Key::KEY_ENTER;
    if (code == "Space") return Key::KEY_SPACE;
    if (code == "ArrowLeft") return Key::KEY_LEFT_ARROW;
    if (code == "ArrowRight") return Key::KEY_RIGHT_ARROW;
    if (code == "ArrowUp") return Key::KEY_UP_ARROW;
    if (code == "ArrowDown") return Key::KEY_DOWN_ARROW;
    if (code == "ControlLeft" || code == "ControlRight") return Key::KEY_CTRL;
    if (code == "ShiftLeft" || code == "ShiftRight") return Key::KEY_SHIFT;
    if (code == "Tab") return Key::KEY_TAB;
    if (code == "Home") return Key::KEY_HOME;
    if (code == "End") return Key::KEY_END;
    if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<Key>(static_cast<int>(Key::KEY_A) + (code[3] - 'A'));
    if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9')
        return static_cast<Key>(static_cast<int>(Key::KEY_0) + (code[5] - '0'));
    return Key::KEY_NONE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    Key key = keyFor(e);
    if (key == Key::KEY_NONE || e->repeat) return EM_FALSE;
    Director::getInstance()->getEventDispatcher()->queueKey(key, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;   // Backspace must not navigate, Space must not scroll, Tab must not leave the game
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden && !g->background) {
        g->background = true;
        g->app->applicationDidEnterBackground();
        UserDefault::getInstance()->flush();
    } else if (!e->hidden && g->background) {
        g->background = false;
        g->clock.reset();   // a hidden tab's time never fast-forwards the game
        g->app->applicationWillEnterForeground();
        frames::request();
    }
    return EM_FALSE;
}

// One browser frame: as many fixed game frames as the time since the last one holds (FrameClock caps
// the catch-up, so a stalled tab never replays minutes).
void frame() {
    Director* director = Director::getInstance();
    if (director->isEnded()) {
        if (!g->stopped) {
            g->stopped = true;
            emscripten_cancel_main_loop();
        }
        return;
    }
    if (g->renderer && g->view) {
        Size fb = g->view->getFramebufferSize();
        g->renderer->setViewport(Rect{0, 0, g->visible.width, g->visible.height}, static_cast<int>(fb.width),
                                 static_cast<int>(fb.height), g->view->getViewportInPixels());
    }
    g->clock.setInterval(director->getAnimationInterval());
    int due = g->clock.framesDue(emscripten_get_now() / 1000.0);
    for (int i = 0; i < due && !director->isEnded(); ++i) {
        if (g->config.onFrame) g->config.onFrame();
        director->mainLoop(static_cast<float>(director->getAnimationInterval()));
    }
    // A browser may close, reload or discard the tab at any moment without a word to the page, so
    // whatever the game stored this frame goes to localStorage now (a no-op when nothing changed).
    if (due > 0) UserDefault::getInstance()->flush();
    if (!g->firstShown && director->getDrawnFrames() > 0) {
        g->firstShown = true;
        eng_web_mark("mahjong-first-frame");
        eng_web_first_frame();              // the page fetches the rest of the data now
    }
    if (!director->isEnded() && !director->needsFrame() && !g->config.isBusy()) {
        g->paused = true;
        emscripten_pause_main_loop();
    }
}

}  // namespace
}  // namespace eng

extern "C" {
// The page's history entry caught a back gesture (web/shell.js).
EMSCRIPTEN_KEEPALIVE void eng_web_back_key() {
    if (!eng::g) return;
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    d->queueKey(eng::EventKeyboard::KeyCode::KEY_BACK, true);
    d->queueKey(eng::EventKeyboard::KeyCode::KEY_BACK, false);
}

// Automation: Module.mahjong.ask(name, argument) in the page.
EMSCRIPTEN_KEEPALIVE const char* eng_web_query(const char* name, const char* argument) {
    static std::string answer;
    answer = eng::hooks::ask(name ? name : "", argument ? argument : "");
    return answer.c_str();
}
}

EM_JS(double, eng_web_start_aspect, (), {
  var a = Module.startAspect ? Module.startAspect() : 0;
  if (!a) { var c = document.getElementById('canvas'); a = c.clientWidth / Math.max(1, c.clientHeight); }
  return a;
});

EM_JS(void, eng_web_install_api, (), {
  Module.mahjong = {
    ask: function(name, arg) { return UTF8ToString(Module.ccall('eng_web_query', 'number', ['string', 'string'], [name, arg || ""])); }
  };
});

EM_JS(void, eng_web_open_url, (const char* url), {
  var u = UTF8ToString(url);
  if (/^https?:/i.test(u)) window.open(u, "_blank", "noopener");
});

EM_JS(char*, eng_web_language, (), {
  var l = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
  var n = lengthBytesUTF8(l) + 1, p = _malloc(n);
  stringToUTF8(l, p, n);
  return p;
});

namespace eng {

int runWeb(Application& app, const PlatformConfig& config) {
    static WebState state;
    g = &state;
    g->app = &app;
    g->config = config;

    // The bundle's data files are packed under /res in the page's memory file system.
    FileUtils::getInstance()->setDefaultResourceRootPath("/");
    FileUtils::getInstance()->setLateFileSource([](const std::string& name) { return eng_web_fetch_late(name.c_str()) != 0; });
    UserDefault::setStorage(std::make_unique<LocalStorage>("mahjong.settings"));
    AudioEngine::setBackend(std::make_unique<WebAudioEngine>());
    // Only web addresses leave the page, in a new tab.
    app.setURLOpener([](const std::string& url) {
        if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
        eng_web_open_url(url.c_str());
        return true;
    });
    // The browser's language, unless one was chosen (an explicit "en" included).
    if (!app.isLanguageChosen()) {
        char* lang = eng_web_language();
        app.setCurrentLanguageCode(lang);
        free(lang);
    }

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_TRUE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_TRUE;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    eng_web_mark("mahjong-context");
    g->context = emscripten_webgl_create_context("#canvas", &attrs);
    if (g->context > 0 && emscripten_webgl_make_context_current(g->context) == EMSCRIPTEN_RESULT_SUCCESS) {
        g->renderer.reset(GLRenderer::create());
    }
    if (!g->renderer) log("web: no WebGL context on #canvas; drawing nothing (the game still runs)");
    eng_web_mark("mahjong-renderer");
    Director::getInstance()->setRenderer(g->renderer.get());

    // The page fits the canvas to the aspect it had at start (web/shell.js); the view is that box in
    // CSS points and the drawing buffer that box times the device pixel ratio.
    resizeDrawingBuffer();
    double aspect = eng_web_start_aspect();
    if (!(aspect > 0.1)) aspect = g->cssHeight > 0 ? g->cssWidth / g->cssHeight : 16.0 / 9.0;
    GLView::factory = [aspect](const std::string& title, const Rect&, float) -> GLView* {
        (void)title;
        float w = static_cast<float>(std::max(1.0, g->cssWidth));
        GLView* view = GLView::create(Size{w, static_cast<float>(w / aspect)});
        g->view = view;
        resizeDrawingBuffer();
        return view;
    };

    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    emscripten_set_touchstart_callback("#canvas", nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback("#canvas", nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback("#canvas", nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback("#canvas", nullptr, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback("#canvas", nullptr, EM_FALSE, onMouse);
    emscripten_set_mousemove_callback("#canvas", nullptr, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback("#canvas", nullptr, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onWindowMouseUp);
    emscripten_set_wheel_callback("#canvas", nullptr, EM_FALSE, onWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE,
                                             onContextLost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE,
                                                 onContextRestored);
    frames::onWake = wake;
    hooks::registerQuery("visible", [](const std::string&) {
        Size v = Director::getInstance()->getVisibleSize();
        return "{\"width\":" + std::to_string(v.width) + ",\"height\":" + std::to_string(v.height) + "}";
    });
    hooks::registerQuery("setting", [](const std::string& key) {
        UserDefault* store = UserDefault::getInstance();
        if (!store->hasKey(key.c_str())) return std::string("{\"value\":null}");
        settings::Map one;
        auto it = store->values().find(key);
        one["value"] = it->second;
        return settings::serialize(one);
    });
    eng_web_install_api();
    installWebA11y(app);

    if (!app.applicationDidFinishLaunching()) return 1;
    eng_web_mark("mahjong-launched");
    g->visible = Director::getInstance()->getVisibleSize();
    g->clock = FrameClock(Director::getInstance()->getAnimationInterval());
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}

}  // namespace eng
