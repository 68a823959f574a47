// Timed actions under the virtual clock: each one is checked frame by frame against the frame in
// which its time has elapsed, so an action that ends a frame early or late fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/action/ActionManager.h"
#include "engine/platform/headless/HeadlessDriver.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace eng;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A running scene with one node on it; actions started before the first step see their first time
// step in frame 1, so "frame n" below is n frames of 1/60 s after the start.
class ActionTest : public ::testing::Test {
protected:
    // The driver is a member, so it is constructed before SetUp first touches the Director.
    // GoogleTest builds a new fixture for each test, so every test gets its own driver, scene and
    // node.
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
    uint64_t frame() const { return driver.frame(); }
    eng::testing::HeadlessDriver driver;
    // Plain pointers that hold no reference: the node lives as long as something else, such as its
    // parent, keeps it. A test that removes the node from the scene must not use it afterwards.
    Scene* scene = nullptr;
    Node* node = nullptr;
};

}  // namespace

TEST_F(ActionTest, DelayThenCallbackFiresInTheFrameItsTimeHasPassed) {
    struct Case { float delay; uint64_t frame; } cases[] = {
        {1.f / 60, 1}, {0.25f, 15}, {0.5f, 30}, {1.f, 60}, {2.5f, 150}, {0.3f, 18}, {0.4f, 24}, {0.6f, 36},
        {0.f, 1},                                                          // no delay: the next frame
    };
    // Pairs each delay with the frame its callback ran in. Callbacks arrive in order of time, not
    // in the order of the table, so the results are looked up by delay.
    std::vector<std::pair<float, uint64_t>> fired;
    for (const auto& c : cases) {
        // Copied into the lambda by value because the callback runs during the step below, after
        // this loop has ended.
        float d = c.delay;
        node->runAction(Sequence::create(DelayTime::create(d), CallFunc::create([&fired, d, this] {
                                             fired.emplace_back(d, frame());
                                         })));
    }
    // Ten frames beyond the longest delay (2.5 s is frame 150), so a late callback shows up as a
    // wrong frame instead of a missing entry.
    driver.step(160);
    ASSERT_EQ(fired.size(), std::size(cases));
    for (const auto& c : cases) {
        // Exact float comparison works here because both sides are copies of the same table value.
        auto it = std::find_if(fired.begin(), fired.end(), [&](const auto& f) { return f.first == c.delay; });
        ASSERT_NE(it, fired.end());
        EXPECT_EQ(it->second, c.frame) << "delay " << c.delay;
    }
}

TEST_F(ActionTest, LongSequencesStayFrameExact) {
    // Delays summing to minutes: each callback still fires in the frame its total time is reached.
    std::vector<uint64_t> fired;
    // Alternates 0.5 s and 29.5 s, giving running totals of 0.5, 30, 30.5, 60, 60.5 and 90 s,
    // which at 60 frames a second are frames 30, 1800, 1830, 3600, 3630 and 5400. A frame lost at
    // each hand-over from one step to the next would add up and shift the later entries.
    std::vector<FiniteTimeAction*> steps;
    for (int i = 0; i < 6; ++i) {
        steps.push_back(DelayTime::create(i % 2 ? 29.5f : 0.5f));
        steps.push_back(CallFunc::create([&] { fired.push_back(frame()); }));
    }
    node->runAction(Sequence::create(steps));
    driver.step(5500);
    EXPECT_EQ(fired, (std::vector<uint64_t>{30, 1800, 1830, 3600, 3630, 5400}));
}

TEST_F(ActionTest, IntervalActionsMoveLinearlyAndLandExactly) {
    // The action comes from a factory, so it is created only once the node has been put back to
    // its starting state for that case.
    struct Case {
        const char* name;
        std::function<Action*()> make;
        std::function<float()> read;
        float start, half, end;
    } cases[] = {
        {"MoveTo", [] { return MoveTo::create(1, Vec2(60, -30)); }, [this] { return node->getPositionX(); }, 0, 30, 60},
        {"MoveBy", [] { return MoveBy::create(1, Vec2(0, 12)); }, [this] { return node->getPositionY(); }, 0, 6, 12},
        {"ScaleTo", [] { return ScaleTo::create(1, 3, 0.5f); }, [this] { return node->getScaleX(); }, 1, 2, 3},
        {"ScaleTo y", [] { return ScaleTo::create(1, 3, 0.5f); }, [this] { return node->getScaleY(); }, 1, 0.75f, 0.5f},
        {"RotateTo", [] { return RotateTo::create(1, 270); }, [this] { return node->getRotation(); }, 0, 135, 270},
        {"FadeOut", [] { return FadeOut::create(1); }, [this] { return float(node->getOpacity()); }, 255, 128, 0},
        {"FadeTo", [] { return FadeTo::create(1, 55); }, [this] { return float(node->getOpacity()); }, 255, 155, 55},
        {"TintTo", [] { return TintTo::create(1, 55, 0, 255); }, [this] { return float(node->getColor().r); }, 255, 155, 55},
    };
    for (const auto& c : cases) {
        // All cases share one node, so what the last one changed has to be undone: MoveTo leaves y
        // at -30, while the MoveBy case expects to start from 0.
        node->setPosition(0, 0);
        node->setScale(1);
        node->setRotation(0);
        node->setOpacity(255);
        node->setColor(Color3B::WHITE);
        node->runAction(c.make());
        EXPECT_NEAR(c.read(), c.start, 1e-3) << c.name << " before the first frame";
        driver.step(30);
        // Half of a fade from 255 is 127.5; for a whole-number opacity the 0.51 margin accepts 128
        // and refuses 127.
        EXPECT_NEAR(c.read(), c.half, 0.51) << c.name << " half way";
        // Brings the total to 59 frames of a 60-frame action, so it must still be running; the
        // single step after that has to both land on the end value and remove the action.
        driver.step(29);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << c.name << " still running a frame early";
        driver.step();
        EXPECT_EQ(c.read(), c.end) << c.name << " at the end";
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
    }
    node->setOpacity(0);
    node->runAction(FadeIn::create(0.5f));
    driver.step(30);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(ActionTest, SpawnEndsWithItsLongestChild) {
    bool after = false;
    uint64_t afterFrame = 0;
    // Three children of 30, 60 and 15 frames. The spawn lasts as long as the fade, and the
    // callback behind it must fire in frame 60, the same frame in which the fade ends.
    auto* spawn = Spawn::create(MoveTo::create(0.5f, Vec2(100, 0)), FadeOut::create(1), DelayTime::create(0.25f));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1);
    node->runAction(Sequence::create(spawn, CallFunc::create([&] {
                                         after = true;
                                         afterFrame = frame();
                                     })));
    driver.step(30);
    EXPECT_EQ(node->getPositionX(), 100);                                // the short one is done, and exact
    EXPECT_NEAR(node->getOpacity(), 128, 1);                             // the long one half way
    // At frame 40 a move whose progress was not capped would stand at 100 * 40 / 30, about 133.
    driver.step(10);
    EXPECT_EQ(node->getPositionX(), 100);                                // and stays done
    driver.step(20);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_TRUE(after);
    EXPECT_EQ(afterFrame, 60u);
}

TEST_F(ActionTest, EaseSineInOutReshapesTheProgress) {
    node->runAction(EaseSineInOut::create(MoveTo::create(1, Vec2(100, 0))));
    for (int f = 6; f <= 60; f += 6) {
        driver.step(6);
        const double t = f / 60.0;
        // The eased share of the way is (1 - cos(pi t)) / 2: at frame 6, t = 0.1 gives about 2.45
        // instead of the linear 10.
        EXPECT_NEAR(node->getPositionX(), 100 * (1 - std::cos(kPi * t)) / 2, 0.01) << "frame " << f;
    }
    EXPECT_EQ(node->getPositionX(), 100);
    // slow at both ends, fastest in the middle
    node->setPositionX(0);
    node->runAction(EaseSineInOut::create(MoveBy::create(1, Vec2(100, 0))));
    driver.step(6);
    const float first = node->getPositionX();
    // Stops at frame 30, half way, so the next six frames cover the steepest stretch: from 50 to
    // about 65.5.
    driver.step(24);
    const float beforeMiddle = node->getPositionX();
    driver.step(6);
    EXPECT_LT(first, 6);                                                 // less than the linear 10
    EXPECT_GT(node->getPositionX() - beforeMiddle, 10);                 // more than the linear 10
}

TEST_F(ActionTest, BezierToIsTheCubicThroughBothControlPoints) {
    // Starting away from the origin tells absolute points from offsets: read as offsets, the end
    // would be (120, 20) and not (110, 10).
    node->setPosition(10, 10);
    BezierConfig c;
    c.controlPoint_1 = Vec2(10, 110);
    c.controlPoint_2 = Vec2(110, 110);
    c.endPosition = Vec2(110, 10);
    node->runAction(BezierTo::create(1, c));
    // B(t) = (1-t)^3 P0 + 3(1-t)^2 t P1 + 3(1-t) t^2 P2 + t^3 P3, worked out by hand
    struct Sample { int frames; Vec2 at; } samples[] = {
        {15, {10 + 15.625f, 10 + 56.25f}},                                 // t = 0.25
        {15, {60, 85}},                                                    // t = 0.5
        {15, {10 + 84.375f, 10 + 56.25f}},                                 // t = 0.75
        {15, {110, 10}},
    };
    for (const auto& s : samples) {
        // Sample frames are increments, not totals: four steps of 15 reach frames 15, 30, 45 and
        // 60.
        driver.step(s.frames);
        EXPECT_NEAR(node->getPositionX(), s.at.x, 1e-3) << driver.frame();
        EXPECT_NEAR(node->getPositionY(), s.at.y, 1e-3) << driver.frame();
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatsCountTheirRounds) {
    std::vector<uint64_t> rounds;
    int forever = 0;
    node->runAction(Repeat::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                                        rounds.push_back(frame());
                                                    })),
                                   3));
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++forever; }))));
    // The endless action fires at frames 30, 60, 90 and 120. A frame lost between rounds would
    // turn the finite one's 6, 12, 18 into 6, 13, 20. Afterwards only the endless action is still
    // running.
    driver.step(121);
    EXPECT_EQ(rounds, (std::vector<uint64_t>{6, 12, 18}));
    EXPECT_EQ(forever, 4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, ActionsEndWhenTheirNodeIsCleanedUpOrStopped) {
    int fired = 0;
    // Builds a new action on each call, since every use needs its own; all of them count into the
    // same variable.
    auto later = [&] { return Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++fired; })); };
    Node* child = Node::create();
    node->addChild(child);
    child->runAction(later());
    node->runAction(later());
    Action* tagged = node->runAction(later());
    tagged->setTag(7);
    EXPECT_EQ(node->getActionByTag(7), tagged);
    // Ten frames in, none of the 30-frame delays has elapsed, so whatever is stopped from here on
    // must never fire.
    driver.step(10);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->removeFromParent();                                             // cleans up the child too
    driver.step(40);
    EXPECT_EQ(fired, 0);

    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(later());
    other->runAction(MoveBy::create(1, Vec2(50, 0)));
    driver.step(10);
    other->stopAllActions();
    // The move is cut off a sixth of the way, near x = 8.3; stopping must leave the node there,
    // neither finishing the move nor undoing it.
    const Vec2 at = other->getPosition();
    driver.step(40);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(other->getPosition(), at);
}

TEST_F(ActionTest, ACallbackMayRemoveItsOwnNode) {
    int afterwards = 0;
    // The callback removes the node while that node's own sequence is being advanced. The second
    // callback has no delay before it and would otherwise run straight after the first.
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] { node->removeFromParent(); }),
                                     CallFunc::create([&] { ++afterwards; })));
    Node* sibling = Node::create();
    scene->addChild(sibling);
    sibling->runAction(Sequence::create(DelayTime::create(0.2f), RemoveSelf::create()));
    // Frame 6 is when the first node goes; the sibling, due at frame 12, is the one child left.
    driver.step(6);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    driver.step(30);
    EXPECT_EQ(afterwards, 0);                                            // the rest of the sequence went with it
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(Director::getInstance()->getActionManager()->count(), 0u);
}

TEST_F(ActionTest, ShowAndHideAndCloneStartAfresh) {
    node->setVisible(false);
    auto* seq = Sequence::create(Show::create(), DelayTime::create(0.1f), Hide::create());
    node->runAction(seq);
    driver.step();
    EXPECT_TRUE(node->isVisible());
    // The hide is due 0.1 s, or six frames, after the start; with the step above this makes seven.
    driver.step(6);
    EXPECT_FALSE(node->isVisible());
    // a clone runs the same timing from the node's state now
    node->setPosition(0, 0);
    // Serves only as a pattern; its clones do the moving. The second starts when the first has
    // reached 30 and must take that as its origin, ending at 60; starting from 0 it would end at
    // 30.
    auto* move = MoveBy::create(0.5f, Vec2(30, 0));
    node->runAction(move->clone());
    node->runAction(Sequence::create(DelayTime::create(0.5f), move->clone()));
    driver.step(60);
    EXPECT_EQ(node->getPositionX(), 60);
}
