// The headless platform: the visible area of the fixed-width view, the virtual clock, the run loop
// and the driver that tests steer it with.
#include <gtest/gtest.h>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Platform.h"
#include "engine/platform/headless/HeadlessDriver.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"

using namespace eng;
using eng::testing::HeadlessDriver;

namespace {

Director* director() { return Director::getInstance(); }

// Launches the way the game does: a window of 1024 x 600 unless the platform has a view, the
// design resolution, the frame interval, and a first scene that ends the run after `frames`.
class CountingApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        ++launches;
        // A view that already exists is kept. This lets the driver or the headless run decide the
        // frame size, and the desktop size applies only without one.
        if (!director()->getOpenGLView()) director()->setOpenGLView(GLView::createWithRect("test", Rect(0, 0, 1024, 600)));
        director()->getOpenGLView()->setDesignResolutionSize(1024, 768, ResolutionPolicy::FIXED_WIDTH);
        director()->setAnimationInterval(1.0 / 60);
        // Leaves before any scene runs, so a failed launch has no frames to count.
        if (!launchOk) return false;
        Scene* s = Scene::create();
        // An interval of 0 calls the lambda on every frame. It holds a pointer to the application,
        // which therefore has to outlive the scene.
        s->schedule(
            [this](float dt) {
                ++frames;
                lastDt = dt;
                visible = director()->getVisibleSize();
                // An endAfter of 0 means the application never ends the run itself, and something
                // else has to limit it.
                if (endAfter && frames == endAfter) director()->end();
            },
            0, "count");
        director()->runWithScene(s);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    int launches = 0, frames = 0, endAfter = 0;
    float lastDt = 0;
    bool launchOk = true;
    Size visible;
};

}  // namespace

// With fixed width the visible width stays 1024 and the height follows the frame: 1024 * 1080 /
// 1920 = 576, and 1024 * 600 / 800 = 768.
TEST(HeadlessView, FixedWidthKeepsTheWidthAndFollowsTheShape) {
    struct Case { Size frame; Size visible; } cases[] = {
        {{1024, 576}, {1024, 576}},                                         // 16:9
        {{1920, 1080}, {1024, 576}},
        {{800, 600}, {1024, 768}},                                          // 4:3
        {{2048, 1536}, {1024, 768}},
        {{1024, 600}, {1024, 600}},                                         // the desktop window
    };
    for (const auto& c : cases) {
        // A new driver for each row gives it a view of its own, so no size carries over from the
        // row before.
        HeadlessDriver driver(c.frame);
        EXPECT_EQ(director()->getVisibleSize(), c.visible) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(director()->getVisibleOrigin(), Vec2::ZERO);
        EXPECT_EQ(director()->getOpenGLView()->getContentScaleFactor(), 1);
        // The design resolution stays as it was set, even where the visible area is lower than
        // 768.
        EXPECT_EQ(director()->getOpenGLView()->getDesignResolutionSize(), Size(1024, 768));
        // A new layer takes the visible size, not the design size.
        Layer* layer = Layer::create();
        EXPECT_EQ(layer->getContentSize(), c.visible);
    }
    HeadlessDriver driver;
    EXPECT_EQ(director()->getVisibleSize(), Size(1024, 576));           // the default
    // a later resize letterboxes the same visible area
    GLView* view = director()->getOpenGLView();
    // The view keeps window size and framebuffer size apart, so a resize has to set both.
    view->setFrameSize(Size(1000, 1000));
    view->setFramebufferSize(Size(1000, 1000));
    EXPECT_EQ(director()->getVisibleSize(), Size(1024, 576));
    const Rect vp = view->getViewportInPixels();
    EXPECT_NEAR(vp.size.width, 1000, 1e-3);
    // 1024 units on 1000 pixels scale by 0.9766, so 576 units become 562.5 pixels. The 437.5 left
    // over are split into two bars of 218.75.
    EXPECT_NEAR(vp.size.height, 562.5, 1e-3);
    EXPECT_NEAR(vp.origin.y, 218.75, 1e-3);
}

TEST(HeadlessDriverTest, VirtualClockAdvancesWholeFrames) {
    HeadlessDriver driver;
    director()->runWithScene(Scene::create());
    driver.advance(0.5);
    // 0.5 s at 60 frames per second.
    EXPECT_EQ(driver.frame(), 30u);
    EXPECT_NEAR(driver.time(), 0.5, 1e-6);
    driver.advance(1.0 / 120);                                          // part of a frame is a whole frame
    EXPECT_EQ(driver.frame(), 31u);
    // 31 frames so far and 29 more make 60, exactly one second.
    driver.step(29);
    EXPECT_NEAR(driver.time(), 1.0, 1e-6);
    // nothing moves in an empty scene: only its first frame is drawn, the clock runs on
    EXPECT_EQ(driver.renderer().framesDrawn(), 1u);
    EXPECT_EQ(director()->getDrawnFrames(), 1u);
    director()->end();
    driver.step(10);                                                    // stops once ended
    EXPECT_TRUE(driver.isEnded());
    EXPECT_EQ(driver.frame(), 60u);
}

TEST(HeadlessDriverTest, FindsNodesByNameAndPathAndTapsTheirCentre) {
    HeadlessDriver driver;
    Scene* s = Scene::create();
    director()->runWithScene(s);
    Node* panel = Node::create();
    panel->setName("panel");
    panel->setPosition(100, 50);
    // The order values decide the search below: the panel is drawn at 1 and the other btnOk at -1,
    // although the panel was added first.
    s->addChild(panel, 1);
    Node* button = Node::create();
    button->setName("btnOk");
    button->setContentSize(Size(40, 20));
    button->setPosition(10, 10);
    panel->addChild(button);
    Node* under = Node::create();
    under->setName("btnOk");                                            // same name, drawn first (below)
    s->addChild(under, -1);
    Node* deep = Node::create();
    deep->setName("panel");
    // A second node called panel, two levels below the first, shows that a path step searches the
    // whole subtree and not just direct children.
    button->addChild(deep);

    EXPECT_EQ(driver.findByName("btnOk"), under);                       // drawing order: the lower one first
    EXPECT_EQ(driver.findByPath("panel/btnOk"), button);
    EXPECT_EQ(driver.findByPath("panel/panel"), deep);                  // under the first, not itself
    EXPECT_EQ(driver.findByPath("panel/none"), nullptr);
    EXPECT_EQ(driver.findByPath("none/btnOk"), nullptr);
    EXPECT_EQ(driver.findByPath(""), nullptr);
    // A search by name includes the node it starts from, whereas a further path step looks only
    // below the node already found.
    EXPECT_EQ(HeadlessDriver::findIn(panel, "panel"), panel);
    // Panel (100, 50) plus button (10, 10) plus half the button's size (20, 10).
    EXPECT_EQ(driver.centreOf(button), Vec2(130, 70));

    std::vector<Vec2> began;
    int ended = 0;
    auto* l = EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [&](const std::vector<Touch*>& t, Event*) { began.push_back(t[0]->getLocation()); };
    l->onTouchesEnded = [&](const std::vector<Touch*>&, Event*) { ++ended; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, s);
    // A tap is one touch that begins and ends at the node's centre. An unknown path returns false
    // and sends nothing, so the counts below show a single tap.
    EXPECT_TRUE(driver.tapNode("panel/btnOk"));
    EXPECT_FALSE(driver.tapNode("panel/missing"));
    EXPECT_EQ(began, (std::vector<Vec2>{Vec2(130, 70)}));
    EXPECT_EQ(ended, 1);
}

TEST(HeadlessDriverTest, DuringAFadeTheIncomingSceneIsSearchedFirst) {
    HeadlessDriver driver;
    Scene* out = Scene::create();
    Node* a = Node::create();
    a->setName("x");
    out->addChild(a);
    Node* onlyOld = Node::create();
    onlyOld->setName("old");
    out->addChild(onlyOld);
    director()->runWithScene(out);
    // Puts the first scene on screen before it is replaced, so that the fade has something to
    // leave.
    driver.step();
    Scene* in = Scene::create();
    Node* b = Node::create();
    b->setName("x");
    in->addChild(b);
    // The fade lasts 1 s, about 60 frames, so the single step below lands well inside it with both
    // scenes present.
    director()->replaceScene(TransitionFade::create(1, in, Color3B::BLACK));
    driver.step();
    ASSERT_TRUE(director()->isInTransition());
    EXPECT_EQ(driver.findByName("x"), b);
    // A name missing from the incoming scene is still found in the outgoing one.
    EXPECT_EQ(driver.findByName("old"), onlyOld);
}

TEST(HeadlessRun, LaunchesRunsFramesAndEnds) {
    {
        CountingApp app;
        PlatformConfig config;
        // The frame limit ends this run, since endAfter is 0 and the application would go on.
        config.maxFrames = 10;
        int before = 0;
        // Called once per frame. The lambda refers to the local counter, so the config must not be
        // used after this block.
        config.onFrame = [&] { ++before; };
        EXPECT_EQ(runHeadless(app, config), 0);
        EXPECT_EQ(app.launches, 1);
        EXPECT_EQ(before, 10);
        EXPECT_EQ(app.frames, 10);
        EXPECT_FLOAT_EQ(app.lastDt, 1.f / 60);
        EXPECT_EQ(app.visible, Size(1024, 576));                          // the headless frame, 16:9
        EXPECT_EQ(director()->getRunningScene(), nullptr);              // the run leaves nothing behind
    }
    {
        CountingApp app;
        // No frame limit is set here, so the end has to come from the scene's own call to the
        // director.
        app.endAfter = 25;                                                // ends itself
        PlatformConfig config;
        config.width = 800;
        config.height = 600;
        // Ending by the application's own wish is a success, the same as reaching the frame limit.
        EXPECT_EQ(runHeadless(app, config), 0);
        EXPECT_EQ(app.frames, 25);
        EXPECT_EQ(app.visible, Size(1024, 768));
    }
    {
        CountingApp app;
        app.launchOk = false;
        // A failed launch is reported as 1, the exit code for an error.
        EXPECT_EQ(runHeadless(app, PlatformConfig()), 1);
        EXPECT_EQ(app.frames, 0);
    }
}

TEST(HeadlessRun, DriverLaunchesAnApplication) {
    // Declared before the driver so that it is destroyed after it, because the running scene
    // points back to the application.
    CountingApp app;
    // The constructor launches the application, so the launch is already counted before the first
    // step.
    HeadlessDriver driver(Size(1024, 768), &app);
    EXPECT_EQ(app.launches, 1);
    driver.step(3);
    EXPECT_EQ(app.frames, 3);
    EXPECT_EQ(app.visible, Size(1024, 768));                            // the driver's view, not a new window
}

TEST(FrameClockTest, WholeFramesAndNoFastForwardAfterAStall) {
    // A frame every 0.01 s, and at most 4 frames from one call.
    FrameClock clock(0.01, 4);
    EXPECT_EQ(clock.framesDue(5.0), 1);                                 // the first call runs one
    EXPECT_EQ(clock.framesDue(5.005), 0);
    // Slightly past 5.01, so that rounding cannot leave the time just short of the second frame.
    EXPECT_EQ(clock.framesDue(5.0101), 1);
    // Two intervals after 5.01. What remains below a whole interval is carried on, not run.
    EXPECT_EQ(clock.framesDue(5.0302), 2);
    EXPECT_EQ(clock.framesDue(65.0), 4);                                // a minute's stall: a few frames, no more
    // The clock restarts from the stall's end: 1 ms later nothing is due, although thousands of
    // frames were skipped.
    EXPECT_EQ(clock.framesDue(65.001), 0);                              // and the stall's time is gone
    EXPECT_EQ(clock.framesDue(64.0), 0);                                // time going backwards runs nothing
}
