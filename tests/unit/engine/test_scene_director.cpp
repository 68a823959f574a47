// The frame loop: ownership and the pool, scene changes through a fade, the end of the program and
// the order of the steps inside one frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Probe.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/platform/headless/HeadlessDriver.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"

using namespace eng;
using eng::testing::HeadlessDriver;

namespace {

Director* director() { return Director::getInstance(); }

// Fills a scene the way a game screen does: nested nodes with actions, schedules and listeners.
Scene* busyScene() {
    // The nodes get z orders 0, 1 and 2 in turn, so siblings are not added in drawing order. The
    // sequence of 0.1 s and 0.1 s repeats without end, and so does the schedule, which leaves work
    // running whenever the scene is replaced.
    Scene* s = Scene::create();
    Layer* layer = Layer::create();
    s->addChild(layer);
    for (int i = 0; i < 20; ++i) {
        Node* n = Node::create();
        layer->addChild(n, i % 3);
        n->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.1f, Vec2(1, 0)), DelayTime::create(0.1f))));
        n->schedule([](float) {}, 0.05f, "tick");
        Node* leaf = Node::create();
        n->addChild(leaf);
        // Five seconds is longer than the tests here let the scene live, so this action is still
        // waiting when its node is torn down.
        leaf->runAction(Sequence::create(DelayTime::create(5), CallFunc::create([] {})));
    }
    auto* touches = EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [](const std::vector<Touch*>&, Event*) {};
    // The listener is tied to the layer, so it has to go when the layer's scene goes; the leak
    // test counts on that.
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, layer);
    return s;
}

// Its destructor writes to the journal, which makes the moment the pool drains visible among the
// other steps. It keeps a plain pointer, so the journal must outlive the object.
class Tracked : public Ref {
public:
    explicit Tracked(Journal* j) : journal_(j) {}
    ~Tracked() override { journal_->push_back("pool"); }

private:
    Journal* journal_;
};

}  // namespace

TEST(Ownership, CreateHandsItsCountToThePool) {
    HeadlessDriver driver;
    // Counted after the driver is set up, so whatever the driver creates is in the baseline and
    // not in the differences below.
    const size_t before = Ref::liveObjectCount();
    Node* loose = Node::create();
    Node* kept = Node::create();
    EXPECT_EQ(loose->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(loose));
    RefPtr<Node> parent = Node::create();
    parent->addChild(kept);
    // One count belongs to the pool and one to the parent. After the drain the parent's is left.
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    {
        Vector<Node> list;
        list.pushBack(loose);
        EXPECT_EQ(loose->getReferenceCount(), 2u);
    }
    EXPECT_EQ(loose->getReferenceCount(), 1u);
    driver.step();                                                      // the pool drains: loose goes
    // The two survivors are parent, held by the RefPtr, and kept, held by parent.
    EXPECT_EQ(Ref::liveObjectCount(), before + 2);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    parent = nullptr;                                                   // the parent takes its child along
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

TEST(Ownership, NothingOutlivesAReplacedScene) {
    // Counted before the driver exists, unlike in the test above, because the block below also
    // ends the driver and the total must come back to this number.
    const size_t before = Ref::liveObjectCount();
    {
        bool firstGone = false;
        // Locals are destroyed in reverse order, so the flag and the journal, declared before the
        // driver, are still there when its end tears down scenes that may write to them.
        Journal j;
        HeadlessDriver driver;
        ProbeScene* first = ProbeScene::create("first", &j);
        first->watchDeletion(&firstGone);
        first->addChild(busyScene());                                     // a scene's tree inside it
        director()->runWithScene(first);
        driver.advance(1);
        director()->replaceScene(TransitionFade::create(0.3f, busyScene(), Color3B::BLACK));
        // The fade lasts 0.3 s. The first 0.2 s end inside it and the next 0.2 s carry past its
        // end, so the two checks sit on either side of the moment the old scene is let go.
        driver.advance(0.2);
        EXPECT_FALSE(firstGone);                                        // still shown under the fade
        driver.advance(0.2);
        EXPECT_TRUE(firstGone);                                         // the fade is over: gone
        director()->replaceScene(busyScene());                          // and once more without a fade
        driver.advance(0.5);
        // Only the running scene's tree, its actions and listeners and the view are alive now.
        EXPECT_GT(Ref::liveObjectCount(), before);
    }
    EXPECT_EQ(Ref::liveObjectCount(), before);                          // the driver reset dropped the rest
}

TEST(SceneChange, FadeEntersTheNewSceneAtItsStartAndExitsTheOldAtItsEnd) {
    Journal j;
    HeadlessDriver driver;
    // Without these references a would be gone after the fade, and asking it isRunning() would
    // read a deleted object.
    RefPtr<ProbeScene> a = ProbeScene::create("a", &j);              // held here to look at them later
    RefPtr<ProbeScene> b = ProbeScene::create("b", &j);
    a->withFrames = b->withFrames = true;
    director()->runWithScene(a);
    // With no scene running yet, the first one enters at once, before a frame has run, hence frame
    // 0.
    EXPECT_EQ(j, (Journal{"a enter @0", "a enterDone @0"}));
    driver.step(2);
    j.clear();

    director()->replaceScene(TransitionFade::create(0.3f, b, Color3B(27, 25, 32)));
    EXPECT_TRUE(j.empty());                                             // takes effect inside the next frame
    driver.step();                                                      // frame 3: the fade starts
    // During the fade both scenes are running. The old one has been told that its exit starts,
    // while the new one's enterDone waits for the end.
    EXPECT_EQ(j, (Journal{"a exitStart @3", "b enter @3"}));
    EXPECT_TRUE(director()->isInTransition());
    EXPECT_TRUE(b->isRunning());
    EXPECT_TRUE(a->isRunning());

    // At 60 frames a second 0.3 s is 18 frames. The fade starts in frame 3 with no time passed, so
    // 17 more frames reach frame 20 and the change completes in frame 3 + 18 = 21.
    driver.step(17);                                                    // 17 of the 18 frames of 0.3 s
    EXPECT_EQ(j.size(), 2u);
    // While a fade is on, the running scene is the transition itself; the new scene takes its
    // place only when the fade ends.
    auto* fade = dynamic_cast<TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    driver.step();                                                      // frame 21: 0.3 s have passed
    EXPECT_EQ(j, (Journal{"a exitStart @3", "b enter @3", "a exit @21", "b enterDone @21"}));
    EXPECT_EQ(director()->getRunningScene(), b.get());
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_FALSE(a->isRunning());
}

TEST(SceneChange, FadeGoesOutToTheColourAndBackIn) {
    HeadlessDriver driver;
    director()->runWithScene(Scene::create());
    driver.step();
    auto* fade = TransitionFade::create(1, Scene::create(), Color3B(255, 0, 0));
    RefPtr<TransitionFade> keep = fade;
    director()->replaceScene(fade);
    driver.renderer().setRecording(true);
    // One second is 60 frames: the opacity climbs from 0 to 255 over the first 30 and falls back
    // over the other 30. The first step shows time 0, then 15 / 30 * 255 = 127.5, the peak at 30,
    // 127.5 again at 45, and at 58 there are 2 frames left: 2 / 30 * 255 = 17.
    struct Sample { int frames; float opacity; } samples[] = {{1, 0}, {15, 127.5f}, {15, 255}, {15, 127.5f}, {13, 17}};
    for (const auto& s : samples) {
        driver.step(s.frames);
        EXPECT_NEAR(fade->getFadeOpacity(), s.opacity, 0.01) << "after " << s.frames;
    }
    // the colour is drawn over the scenes as one full-screen quad, premultiplied
    const auto& quads = driver.renderer().quads();
    // The recorded quads are those of the last frame, at opacity 17. Premultiplied red is 255 * 17
    // / 255 = 17, and green stays 0. The fade's quad is the last one because it lies over both
    // scenes.
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads.back().tr.x, 1024);
    EXPECT_EQ(quads.back().tr.y, 576);
    EXPECT_EQ(quads.back().bl.color.a, 17);
    EXPECT_EQ(quads.back().bl.color.r, 17);
    EXPECT_EQ(quads.back().bl.color.g, 0);
}

TEST(SceneChange, NoInputDuringAFade) {
    Journal j;
    HeadlessDriver driver;
    auto listen = [&](Scene* s, const std::string& name) {
        auto* l = EventListenerTouchAllAtOnce::create();
        // name is captured by value, since the parameter is gone once listen returns and the
        // listener is called much later.
        l->onTouchesBegan = [&j, name](const std::vector<Touch*>&, Event*) { j.push_back(name + " began"); };
        l->onTouchesEnded = [&j, name](const std::vector<Touch*>&, Event*) { j.push_back(name + " ended"); };
        auto* k = EventListenerKeyboard::create();
        k->onKeyReleased = [&j, name](EventKeyboard::KeyCode, Event*) { j.push_back(name + " key"); };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, s);
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, s);
    };
    RefPtr<Scene> a = Scene::create();
    RefPtr<Scene> b = Scene::create();
    listen(a, "a");
    listen(b, "b");
    director()->runWithScene(a);
    driver.touchDown(Vec2(5, 5));
    driver.step();
    EXPECT_EQ(j, (Journal{"a began"}));

    director()->replaceScene(TransitionFade::create(0.5f, b, Color3B::BLACK));
    driver.step();
    driver.touchUp(Vec2(5, 5));                                         // the finger lifts during the fade
    driver.back();
    driver.tap(Vec2(10, 10));
    // The fade takes 30 frames, so these ten still fall inside it and the check below looks at
    // input made during the fade.
    driver.step(10);
    EXPECT_EQ(j, (Journal{"a began"}));
    driver.advance(0.5);
    ASSERT_FALSE(director()->isInTransition());
    driver.tap(Vec2(10, 10));
    driver.back();
    // The touch that began on a never gets its end, and b is not told of a finger it did not see
    // go down. What b hears starts with the first tap after the fade.
    EXPECT_EQ(j, (Journal{"a began", "b began", "b ended", "b key"}));
}

TEST(SceneChange, ANewSceneDuringAFadeCutsItShort) {
    Journal j;
    HeadlessDriver driver;
    RefPtr<ProbeScene> a = ProbeScene::create("a", &j);
    RefPtr<ProbeScene> b = ProbeScene::create("b", &j);
    RefPtr<ProbeScene> c = ProbeScene::create("c", &j);
    director()->runWithScene(a);
    director()->replaceScene(TransitionFade::create(1, b, Color3B::BLACK));
    driver.step(10);
    // About 10 of the fade's 60 frames have run, so a and b are both running and both have to be
    // made to exit when c takes over.
    director()->replaceScene(c);
    driver.step();
    EXPECT_EQ(director()->getRunningScene(), c.get());
    for (ProbeScene* s : {a.get(), b.get()}) EXPECT_FALSE(s->isRunning()) << s->getName();
    // every scene that entered also left, once
    for (const char* name : {"a", "b"}) {
        // The frame suffix is off in this test, so the entries are plain "a enter" and can be
        // matched whole; "a enterDone" doesn't count as one. Exactly 1 rules out both a missing
        // exit and a doubled one.
        EXPECT_EQ(std::count(j.begin(), j.end(), std::string(name) + " enter"), 1) << name;
        EXPECT_EQ(std::count(j.begin(), j.end(), std::string(name) + " exit"), 1) << name;
    }
}

TEST(FrameLoop, EndIsHonouredAtTheNextFrame) {
    Journal j;
    HeadlessDriver driver;
    ProbeScene* s = ProbeScene::create("s", &j);
    s->withFrames = true;
    director()->runWithScene(s);
    int ticks = 0, ended = 0;
    director()->onEnd = [&] { ++ended; };
    s->schedule(
        [&](float) {
            // end() is called from inside the third frame's schedules. It marks the end and
            // doesn't break off the frame, which is still drawn.
            if (++ticks == 3) director()->end();
        },
        0, "tick");
    driver.step(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(director()->isEnded());                                // frame 3 still runs to its end
    EXPECT_EQ(driver.renderer().framesDrawn(), 3u);
    driver.step();
    EXPECT_TRUE(director()->isEnded());
    EXPECT_EQ(ticks, 3);                                                // no schedule ran in the ending frame
    EXPECT_EQ(driver.renderer().framesDrawn(), 3u);
    EXPECT_EQ(ended, 1);
    // The exit is stamped 3 although it happens in the fourth step: the ending frame doesn't
    // advance the frame count. That is also why the total below stays at 3 after more steps.
    EXPECT_EQ(j.back(), "s exit @3");                                   // the scene left, so it could save
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    driver.step(5);
    EXPECT_EQ(director()->getTotalFrames(), 3u);
    EXPECT_EQ(ended, 1);
}

TEST(FrameLoop, InputThenSchedulesThenActionsThenPoolThenDraw) {
    Journal j;
    HeadlessDriver driver;
    ProbeScene* s = ProbeScene::create("scene", &j);
    // Each stage of the frame leaves one word in the journal: the listener, the schedule, the
    // action, the destructor run by the pool and the draw of the scene.
    s->journalDraws = true;
    director()->runWithScene(s);
    auto* l = EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { j.push_back("input"); };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, s);
    s->scheduleOnce(
        [&](float) {
            j.push_back("schedule");
            (new Tracked(&j))->autorelease();                            // goes when the pool drains
        },
        0, "once");
    s->runAction(CallFunc::create([&] { j.push_back("action"); }));
    // Drops what the scene wrote on entering, so the comparison below starts with the frame's own
    // entries.
    j.clear();
    driver.touchDown(Vec2(1, 1));
    driver.step();
    // The pool comes before the draw, so an object released by a schedule or an action is gone
    // before the frame is drawn.
    EXPECT_EQ(j, (Journal{"input", "schedule", "action", "pool", "scene draw"}));
}

TEST(FrameLoop, SchedulesRunOnTimeNeverEarly) {
    HeadlessDriver driver;
    Scene* s = Scene::create();
    director()->runWithScene(s);
    std::vector<uint64_t> every, once;
    s->schedule([&](float) { every.push_back(currentFrame()); }, 0.1f, "every");
    s->scheduleOnce([&](float) { once.push_back(currentFrame()); }, 0.5f, "once");
    driver.step(31);
    // 0.1 s is 6 frames and 0.5 s is 30. Frame 5 is only at 0.083 s and would be early. The float
    // 0.1f lies a hair above 0.1, yet the call still has to come at frame 6 and not slip to 7.
    EXPECT_EQ(every, (std::vector<uint64_t>{6, 12, 18, 24, 30}));
    EXPECT_EQ(once, (std::vector<uint64_t>{30}));
    s->unschedule("every");
    // These frames run to 41 and pass frame 36, when the next call would have been due.
    driver.step(10);
    EXPECT_EQ(every.size(), 5u);
}

// Frames are drawn only when something can have changed; the clock runs on either way.
TEST(DrawOnDemand, AStillSceneDrawsOnceAndTheLoopMaySleep) {
    HeadlessDriver driver;
    Scene* s = Scene::create();
    Sprite* sprite = Sprite::create();
    s->addChild(sprite);
    director()->runWithScene(s);
    driver.step();
    EXPECT_EQ(driver.renderer().framesDrawn(), 1u);
    driver.advance(1.0);
    EXPECT_EQ(driver.renderer().framesDrawn(), 1u) << "a still scene draws no frame over a second";
    // The clock counts the frames that were not drawn too: one step and then 60 more make 61
    // frames.
    EXPECT_NEAR(driver.time(), 1.0 + 1.0 / 60, 1e-6);
    EXPECT_FALSE(director()->needsFrame());

    struct Case { const char* what; std::function<void()> change; };
    // The order of the cases matters: the removal takes the last child, which is the node the case
    // before it added. That node has no picture, yet adding or removing it still asks for a frame.
    const Case cases[] = {
        {"a position", [&] { sprite->setPosition(3, 4); }},
        {"the opacity", [&] { sprite->setOpacity(10); }},
        {"visibility", [&] { sprite->setVisible(false); }},
        {"a child added", [&] { s->addChild(Node::create()); }},
        {"a child removed", [&] { s->removeChild(s->getChildren().back()); }},
        {"a touch", [&] { driver.touchDown(Vec2(1, 1)); }},
    };
    for (const Case& c : cases) {
        const uint64_t before = driver.renderer().framesDrawn();
        c.change();
        EXPECT_TRUE(director()->needsFrame()) << c.what;
        // Ten steps for one drawn frame: the change is drawn once and the other nine find nothing
        // new.
        driver.step(10);
        EXPECT_EQ(driver.renderer().framesDrawn(), before + 1) << c.what << " draws exactly one frame";
    }
    // a node off the stage changes nothing on screen
    Node* loose = Node::create();
    loose->setPosition(5, 5);
    EXPECT_FALSE(director()->needsFrame());
}

TEST(DrawOnDemand, RunningActionsAndSchedulesDrawEveryFrameTillTheyEnd) {
    HeadlessDriver driver;
    Scene* s = Scene::create();
    director()->runWithScene(s);
    driver.step();
    Node* n = Node::create();
    s->addChild(n);
    driver.step();
    const uint64_t start = driver.renderer().framesDrawn();
    n->runAction(DelayTime::create(0.5f));                  // waits without touching the node: still drawn
    driver.advance(0.5);
    // Half a second is 30 frames, and each is drawn because an action is running, even one that
    // changes nothing visible.
    EXPECT_EQ(driver.renderer().framesDrawn() - start, 30u);
    driver.step(30);
    // Leaves room for up to two frames in which the action finishes; the remaining steps must draw
    // nothing.
    EXPECT_LE(driver.renderer().framesDrawn() - start, 32u) << "drawing stops once the action is done";
    EXPECT_FALSE(director()->needsFrame());

    n->scheduleOnce([](float) {}, 0.25f, "later");
    // A schedule that is still waiting asks for frames from the start, not just when it comes due.
    EXPECT_TRUE(director()->needsFrame());
    const uint64_t mid = driver.renderer().framesDrawn();
    driver.advance(1.0);
    // 0.25 s is 15 frames, with up to two more around the call itself, out of the 60 that pass
    // here.
    EXPECT_GE(driver.renderer().framesDrawn() - mid, 15u);
    EXPECT_LE(driver.renderer().framesDrawn() - mid, 17u);
    // a schedule of a node that left the stage keeps nothing drawing
    n->schedule([](float) {}, 0, "tick");
    n->removeFromParentAndCleanup(false);
    // Removing a node is itself a change that asks for a frame, so one step has to go by before
    // the loop can be idle.
    driver.step();
    EXPECT_FALSE(director()->needsFrame());
}
