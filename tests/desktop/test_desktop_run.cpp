// The desktop frame loop end to end: a real window, events pushed into SDL's queue as the system
// would, and what the game is told.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/sdl/SdlAudioEngine.h"
#include "engine/eng.h"
#include "engine/render/gl/GLRenderer.h"

using namespace eng;

namespace {

// Drives a probe application through runDesktop and checks, once the loop has returned, what the
// game was told. The run helper passes a test's script to the frame hook, and the script pushes
// SDL events, resizes the window or ends the Director at chosen frame numbers. The probe, its
// scene and the hook write what they see into one Record, to which they hold only pointers or
// references, so it must outlive the run. Effects are read some frames after their cause, because
// the loop has to take the events in first.
struct Record {
    int background = 0, foreground = 0, exits = 0;
    Size frame, visible;
    bool shot = false;
    bool realAudio = false, nullAudio = false;
    std::string language;
};

class ExitScene : public Scene {
public:
    explicit ExitScene(Record* r) : r_(r) {}
    void onExit() override {
        ++r_->exits;
        // Saved before the base class leaves, so finding this key in the stored bytes after the
        // run shows that the store was written later than the scene's exit.
        UserDefault::getInstance()->setBoolForKey("left", true);   // what a scene saves on its way out
        Scene::onExit();
    }

private:
    Record* r_;
};

class ProbeApp : public Application {
public:
    explicit ProbeApp(Record* r) : r_(r) {}
    bool applicationDidFinishLaunching() override {
        Director* d = Director::getInstance();
        GLView* view = GLView::createWithRect("probe", Rect(0, 0, 1024, 600));
        if (!view) return false;
        d->setOpenGLView(view);
        // FIXED_WIDTH keeps 1024 units across and lets the height follow the window's shape: 320 x
        // 200 gives 1024 * 200 / 320 = 640, and 1024 x 600 gives 600.
        view->setDesignResolutionSize(1024, 768, ResolutionPolicy::FIXED_WIDTH);
        // Made by hand because the constructor takes the record; autorelease gives up the
        // creator's reference, so nothing here deletes the scene.
        auto* scene = new ExitScene(r_);
        scene->init();
        scene->autorelease();
        scene->addChild(LayerColor::create(Color4B(200, 30, 30, 255), 1024, 768));
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++r_->background;
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++r_->foreground;
        Director::getInstance()->startAnimation();
    }

private:
    Record* r_;
};

// Queues a window event. SDL copies it, so the local may go; the game hears of it only when the
// loop next takes events from the queue.
void pushWindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

bool haveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// Runs the probe with `script` called before each frame with the frame's number.
int run(Record& r, PlatformConfig config, std::function<void(int)> script, ProbeApp* app = nullptr) {
    // Built even when the caller passes an app, and then left unused. Callers pass their own to
    // set it up before the run or to question it afterwards.
    ProbeApp own(&r);
    ProbeApp& a = app ? *app : own;
    int frame = 0;
    config.maxFrames = 600;   // a loop that never ends fails the test instead of hanging it
    config.onFrame = [&] {
        // Sampled before the script gets frame 1, so a script that ends the game in that very
        // frame still leaves a filled record.
        if (frame == 1) {
            r.frame = Director::getInstance()->getOpenGLView()->getFrameSize();
            r.visible = Director::getInstance()->getVisibleSize();
            r.realAudio = dynamic_cast<SdlAudioEngine*>(AudioEngine::getInstance()) != nullptr;
            r.nullAudio = dynamic_cast<NullAudioEngine*>(AudioEngine::getInstance()) != nullptr;
            r.language = a.getCurrentLanguageCode();
        }
        script(frame++);
    };
    return runDesktop(a, config);
}

class DesktopRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "no display";
        UserDefault::setStorage(std::make_unique<MemoryStorage>());
        FileUtils::getInstance()->addSearchPath("res");
    }
    // gtest runs this after a skipped SetUp too, so it has to work when nothing was set up.
    void TearDown() override {
        UserDefault::setStorage(nullptr);
        FileUtils::getInstance()->reset();
    }
};

}  // namespace

TEST_F(DesktopRunTest, SizeMinimiseRestoreScreenshotAndCloseReachTheGame) {
    Record r;
    PlatformConfig config;
    config.width = 320;
    config.height = 200;
    const std::string shot = ::testing::TempDir() + "desktop_run.png";
    std::remove(shot.c_str());
    // Removes the shot also when an ASSERT leaves the test early. It holds a reference, so the
    // path must be declared before it.
    struct RemoveAtEnd {
        const std::string& path;
        ~RemoveAtEnd() { std::remove(path.c_str()); }
    } removeShot{shot};
    const int status = run(r, config, [&](int frame) {
        // Each step gets a few frames for the loop to deliver it: minimised from 3, restored from
        // 6, and the shot only at 9 with the window back.
        if (frame == 3) pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
        if (frame == 6) pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
        if (frame == 9) r.shot = Director::getInstance()->saveScreenshot(shot);
        if (frame == 10) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(r.frame.width, 320);
    EXPECT_EQ(r.frame.height, 200);
    EXPECT_FLOAT_EQ(r.visible.width, 1024);
    EXPECT_FLOAT_EQ(r.visible.height, 640);
    EXPECT_EQ(r.background, 1);
    EXPECT_EQ(r.foreground, 1);
    EXPECT_TRUE(r.shot);
    EXPECT_EQ(r.exits, 1) << "closing the window lets the running scene leave";
    auto* storage = dynamic_cast<MemoryStorage*>(UserDefault::getInstance()->getStorage());
    ASSERT_NE(storage, nullptr);
    ASSERT_TRUE(storage->bytes.has_value()) << "the store is written on close";
    const std::string saved(storage->bytes->begin(), storage->bytes->end());
    EXPECT_NE(saved.find("left"), std::string::npos) << saved;
}

TEST_F(DesktopRunTest, TheGamesOwnEndStopsTheLoopAndTheDefaultWindowIsItsSize) {
    Record r;
    int frames = 0;
    const int status = run(r, PlatformConfig{}, [&](int frame) {
        frames = frame + 1;
        if (frame == 2) Director::getInstance()->end();
    });
    EXPECT_EQ(status, 0);
    // Frames count from 0, so ending in frame 2 means three calls of the hook; a loop that ran on
    // would give more.
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(r.exits, 1);
    EXPECT_EQ(r.frame.width, 1024);
    EXPECT_EQ(r.frame.height, 600);
    EXPECT_TRUE(dynamic_cast<NullAudioEngine*>(AudioEngine::getInstance())) << "the sound device is closed after the run";
}

TEST_F(DesktopRunTest, NoSoundDeviceMeansTheNullBackend) {
    struct Case { const char* driver; bool real; };
    for (Case c : {Case{"dummy", true}, Case{"no-such-driver", false}}) {
        // SDL takes the driver's name from the environment when audio starts, so each run picks it
        // up anew. SDL's dummy driver opens without any hardware.
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        Record r;
        run(r, PlatformConfig{}, [](int frame) {
            if (frame == 2) Director::getInstance()->end();
        });
        EXPECT_EQ(r.realAudio, c.real) << c.driver;
        EXPECT_EQ(r.nullAudio, !c.real) << c.driver;
        EXPECT_EQ(r.exits, 1) << c.driver;
    }
    // The variable belongs to the whole process: without this, tests run later would inherit the
    // driver that does not exist.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(DesktopRunTest, SystemLanguageUnlessOneWasChosen) {
    setenv("LC_ALL", "ko_KR.UTF-8", 1);
    Record r1;
    run(r1, PlatformConfig{}, [](int frame) {
        if (frame == 1) Director::getInstance()->end();
    });
    EXPECT_EQ(r1.language, "ko");

    Record r2;
    ProbeApp chosen(&r2);
    // LC_ALL still asks for Korean here, so "en" can come only from this choice.
    chosen.setCurrentLanguageCode("en");
    run(r2, PlatformConfig{}, [](int frame) {
        if (frame == 1) Director::getInstance()->end();
    }, &chosen);
    EXPECT_EQ(r2.language, "en");
    unsetenv("LC_ALL");
}

TEST_F(DesktopRunTest, OnlyWebAndMailAddressesAreOpened) {
    Record r;
    ProbeApp app(&r);
    // Both start true, so a script that never ran cannot pass for a refusal.
    bool local = true, script = true;
    run(r, PlatformConfig{}, [&](int frame) {
        if (frame != 1) return;
        local = app.openURL("file:///etc/passwd");
        script = app.openURL("--help");
        Director::getInstance()->end();
    }, &app);
    EXPECT_FALSE(local);
    EXPECT_FALSE(script);
    // Refused addresses are recorded too, hence two entries; the count is taken before the third
    // call below.
    EXPECT_EQ(app.getOpenedURLs().size(), 2u);
    EXPECT_FALSE(app.openURL("https://example.org")) << "without the desktop's opener an address is only recorded";
}

TEST_F(DesktopRunTest, AResizedWindowLetterboxesTheSameVisibleArea) {
    Record r;
    PlatformConfig config;
    config.width = 320;
    config.height = 200;
    Size frameAfter, visibleAfter;
    Rect viewport;
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    bool read = false;
    run(r, config, [&](int frame) {
        if (frame == 2) SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 640, 200);
        if (frame == 30) {
            GLView* view = Director::getInstance()->getOpenGLView();
            frameAfter = view->getFrameSize();
            visibleAfter = Director::getInstance()->getVisibleSize();
            viewport = view->getViewportInPixels();
            auto* gl = dynamic_cast<GLRenderer*>(Director::getInstance()->getRenderer());
            // A renderer of another kind leaves read false, and the ASSERT below then stops the
            // test before px is indexed.
            read = gl && gl->readPixels(px, w, h);
            Director::getInstance()->end();
        }
    });
    EXPECT_EQ(frameAfter.width, 640);
    EXPECT_EQ(frameAfter.height, 200);
    EXPECT_FLOAT_EQ(visibleAfter.width, 1024);
    EXPECT_FLOAT_EQ(visibleAfter.height, 640) << "the visible area keeps the shape it had at start";
    // The starting shape is 1024 x 640, or 1.6 to 1. In a window 200 pixels high it is 200 * 1.6 =
    // 320 pixels wide, which leaves (640 - 320) / 2 = 160 for each bar.
    EXPECT_FLOAT_EQ(viewport.origin.x, 160);
    EXPECT_FLOAT_EQ(viewport.size.width, 320);
    ASSERT_TRUE(read);
    ASSERT_EQ(w, 640);
    auto pixel = [&](int x, int y) { return &px[(size_t(y) * w + x) * 4]; };
    EXPECT_EQ(pixel(80, 100)[0], 0) << "left bar";
    EXPECT_EQ(pixel(560, 100)[0], 0) << "right bar";
    EXPECT_NEAR(pixel(320, 100)[0], 200, 2) << "the scene in the middle";
}

TEST_F(DesktopRunTest, NoGlContextRunsTheGameWithNothingDrawn) {
    // the GL libraries SDL would load (GLX, and EGL for ES) are not there
    const char* libraries[] = {"SDL_OPENGL_LIBRARY", "SDL_VIDEO_GL_DRIVER", "SDL_VIDEO_EGL_DRIVER"};
    for (const char* name : libraries) setenv(name, "libno-such-gl.so", 1);
    Record r;
    bool gl = true, shot = true;
    int frames = 0;
    const int status = run(r, PlatformConfig{}, [&](int frame) {
        frames = frame + 1;
        if (frame == 3) {
            gl = dynamic_cast<GLRenderer*>(Director::getInstance()->getRenderer()) != nullptr;
            shot = Director::getInstance()->getRenderer()->saveScreenshot(::testing::TempDir() + "none.png");
            Director::getInstance()->end();
        }
    });
    // Cleared before the checks, so that later tests can load the real GL libraries again.
    for (const char* name : libraries) unsetenv(name);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(gl);
    EXPECT_FALSE(shot);
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(r.exits, 1);
    EXPECT_EQ(r.frame.width, 1024) << "the window still opens";
}

TEST_F(DesktopRunTest, F11FillsTheScreenAndComesBack) {
    Record r;
    PlatformConfig config;
    config.width = 320;
    config.height = 200;
    Size full, back;
    SDL_Rect screen{0, 0, 0, 0};
    auto pressF11 = [] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&e);
    };
    run(r, config, [&](int frame) {
        // The first press fills the screen and the second undoes it. Each size is read 16 frames
        // after its press, since the window system may take a while to apply it.
        if (frame == 2 || frame == 20) pressF11();
        if (frame == 18) {
            full = Director::getInstance()->getOpenGLView()->getFrameSize();
            SDL_GetDisplayBounds(0, &screen);
        }
        if (frame == 36) {
            back = Director::getInstance()->getOpenGLView()->getFrameSize();
            Director::getInstance()->end();
        }
    });
    EXPECT_EQ(full.width, screen.w);
    EXPECT_EQ(full.height, screen.h);
    EXPECT_EQ(back.width, 320);
    EXPECT_EQ(back.height, 200);
    EXPECT_FLOAT_EQ(r.visible.height, 640) << "the visible area is the one from the start";
}
