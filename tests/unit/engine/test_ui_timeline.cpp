// Layout timelines played by the frame loop: which frame shows in which step, when the last-frame
// callback comes (once, or once per pass when looping), and what the tracks set in between.
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/platform/headless/HeadlessDriver.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ActionTimeline.h"
#include "engine/ui/CSLoader.h"

using namespace eng;
using namespace eng::ui;

namespace {

// Frames 0..6: "box" slides from x 0 to x 60 (tweened), hides from frame 4 on, and its opacity
// steps from 255 to 100 at frame 3 without a tween.
const char* kLayout = R"({
  "root": {"type": "Node", "name": "root", "children": [{"type": "Node", "name": "box"}]},
  "timeline": {"duration": 6, "tracks": [
    {"node": "box", "property": "position", "keys": [{"frame": 0, "value": [0, 0], "tween": true}, {"frame": 6, "value": [60, 0]}]},
    {"node": "box", "property": "visible", "keys": [{"frame": 0, "value": true}, {"frame": 4, "value": false}]},
    {"node": "box", "property": "opacity", "keys": [{"frame": 0, "value": 255}, {"frame": 3, "value": 100}]}
  ]}
})";

// Every test starts from a running scene that holds the parsed layout, with the timeline already
// attached to root as an action. Stepping the driver is what moves it on, so a test asks for a
// range with one of the gotoFrame calls, steps, and then reads the timeline or the box.
class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        root = CSLoader::createNodeFromText(kLayout, "csb/timeline.csb");
        ASSERT_NE(root, nullptr);
        scene->addChild(root);
        box = root->getChildByName("box");
        timeline = CSLoader::createTimelineFromText(kLayout, "csb/timeline.csb");
        ASSERT_NE(timeline, nullptr);
        root->runAction(timeline);
        // Stores the driver's frame number at the moment of the call, so a test can check both how
        // often the callback came and in which step.
        timeline->setLastFrameCallFunc([this] { callbacks.push_back(driver.frame()); });
    }
    // The frame shown after each of `steps` steps.
    std::vector<int> play(int steps) {
        // Reads the frame after the step, so entry 0 is what step 1 shows and the start frame
        // itself is not in the list.
        std::vector<int> shown;
        for (int i = 0; i < steps; ++i) {
            driver.step();
            shown.push_back(timeline->getCurrentFrame());
        }
        return shown;
    }
    eng::testing::HeadlessDriver driver;
    Node* root = nullptr;
    Node* box = nullptr;
    ActionTimeline* timeline = nullptr;
    std::vector<uint64_t> callbacks;
};

}  // namespace

// The cases share one timeline and run in turn, so each play also has to restart what the case
// before left behind, be it stopped at its end or still looping.
TEST_F(TimelineTest, PlaysFromOneFrameToAnotherWithOrWithoutLooping) {
    // A looping pass over 0..3 has four frames: 3 shows at step 3, step 4 goes back to 0, and 3
    // shows again at step 7, hence callbacks at 3 and 7. Without looping, 2..4 reaches its end at
    // step 2 and then holds frame 4 with no further callback.
    struct Case {
        int start, end;
        bool loop;
        std::vector<int> shown;                                          // after steps 1, 2, ...
        std::vector<uint64_t> callbacks;                                 // counted from the start
    } cases[] = {
        {0, 6, false, {1, 2, 3, 4, 5, 6, 6, 6}, {6}},
        {2, 4, false, {3, 4, 4, 4}, {2}},
        {0, 3, true, {1, 2, 3, 0, 1, 2, 3, 0, 1}, {3, 7}},
        {5, 5, false, {5, 5}, {1}},                                       // one frame: calls back at the next step
        {4, 5, true, {5, 4, 5, 4}, {1, 3}},
    };
    for (const auto& c : cases) {
        callbacks.clear();
        // The driver's frame count runs on from case to case, so the callbacks are compared
        // relative to this value.
        const uint64_t started = driver.frame();
        timeline->gotoFrameAndPlay(c.start, c.end, c.loop);
        EXPECT_EQ(timeline->getCurrentFrame(), c.start) << "the start frame shows at once";
        EXPECT_EQ(play(static_cast<int>(c.shown.size())), c.shown) << c.start << ".." << c.end << (c.loop ? " loop" : "");
        std::vector<uint64_t> relative;
        for (uint64_t f : callbacks) relative.push_back(f - started);
        EXPECT_EQ(relative, c.callbacks) << c.start << ".." << c.end << (c.loop ? " loop" : "");
        EXPECT_EQ(timeline->isPlaying(), c.loop);
    }
    EXPECT_EQ(root->getNumberOfRunningActions(), 1u);                   // it stays on its node to play again
}

// The position key is tweened over 6 frames to x 60, so x is 10 times the frame. Visibility and
// opacity keep their old value up to the frame of the next key: opacity is still 255 at frame 2
// and is 100 at frame 3.
TEST_F(TimelineTest, TracksTweenOrHoldTheirKeys) {
    timeline->gotoFrameAndPlay(0, false);
    struct Expect { int frame; float x; bool visible; uint8_t opacity; } expected[] = {
        {1, 10, true, 255}, {2, 20, true, 255}, {3, 30, true, 100}, {4, 40, false, 100}, {6, 60, false, 100},
    };
    for (const auto& e : expected) {
        // One driver step is one timeline frame here, so the difference is the number of steps
        // still to go; the last row goes from 4 to 6 in two steps.
        driver.step(e.frame - timeline->getCurrentFrame());
        ASSERT_EQ(timeline->getCurrentFrame(), e.frame);
        EXPECT_NEAR(box->getPositionX(), e.x, 1e-3) << "frame " << e.frame;
        EXPECT_EQ(box->isVisible(), e.visible) << "frame " << e.frame;
        EXPECT_EQ(box->getOpacity(), e.opacity) << "frame " << e.frame;
    }
    // Going back from frame 6 has to apply the tracks again: the box, hidden since frame 4, is
    // visible at x 20, and ten more steps change nothing.
    timeline->gotoFrameAndPause(2);
    driver.step(10);
    EXPECT_EQ(timeline->getCurrentFrame(), 2);
    EXPECT_NEAR(box->getPositionX(), 20, 1e-3);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(TimelineTest, HalfSpeedTimelineKeepsToItsOwnFrameRate) {
    // With no tracks, this layout is about timing alone.
    const char* slow = R"({"root": {"type": "Node", "children": [{"type": "Node", "name": "box"}]},
                          "timeline": {"duration": 15, "fps": 30, "tracks": []}})";
    Node* other = CSLoader::createNodeFromText(slow, "csb/slow.csb");
    ASSERT_NE(other, nullptr);
    root->addChild(other);
    ActionTimeline* t = CSLoader::createTimelineFromText(slow, "csb/slow.csb");
    ASSERT_NE(t, nullptr);
    other->runAction(t);
    uint64_t calledAt = 0;
    t->setLastFrameCallFunc([&] { calledAt = driver.frame(); });
    const uint64_t started = driver.frame();
    t->gotoFrameAndPlay(0, false);
    // 29 steps are only 14.5 of the timeline's frames, so the last one is not reached yet; the
    // next step completes frame 15.
    driver.step(29);
    EXPECT_EQ(calledAt, 0u);
    driver.step();
    EXPECT_EQ(calledAt - started, 30u);                                  // 15 frames at 30 fps: 0.5 s
}
