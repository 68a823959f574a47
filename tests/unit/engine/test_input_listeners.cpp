// Touch and key listeners: what each phase carries, who hears first, and when input arrives.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/platform/headless/HeadlessDriver.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace eng;
using Phase = EventDispatcher::TouchPhase;
using Key = EventKeyboard::KeyCode;

// Fixed at compile time because KeysArriveAsPressesAndReleases compares what `driver.back()`
// delivers with the bare number 6.
static_assert(static_cast<int>(Key::KEY_BACK) == 6, "the back key is code 6");
// Two names for one value: a listener cannot tell Escape from the back key, and a switch with a
// case for each would not compile.
static_assert(Key::KEY_ESCAPE == Key::KEY_BACK, "Escape is the back key");

namespace {

// Asks the Director on each call and keeps no pointer, so a test gets whichever dispatcher the
// Director holds at that moment.
EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

// Gives one line per event, such as `moved 0@12,25 from 10,20`: phase, id, new place, previous
// place. Touches appear in the order the event holds them. The tests use whole coordinates, which
// a stream prints without a decimal point, so the text can be compared exactly.
std::string describe(const char* phase, const std::vector<Touch*>& touches) {
    std::ostringstream s;
    s << phase;
    for (const Touch* t : touches)
        s << " " << t->getId() << "@" << t->getLocation().x << "," << t->getLocation().y << " from "
          << t->getPreviousLocation().x << "," << t->getPreviousLocation().y;
    return s.str();
}

// Records every phase a listener hears, as text.
EventListenerTouchAllAtOnce* recorder(std::vector<std::string>& out) {
    // The callbacks hold a reference to `out`, not a copy, so the vector must live for as long as
    // the listener can be called.
    auto* l = EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [&out](const std::vector<Touch*>& t, Event*) { out.push_back(describe("began", t)); };
    l->onTouchesMoved = [&out](const std::vector<Touch*>& t, Event*) { out.push_back(describe("moved", t)); };
    l->onTouchesEnded = [&out](const std::vector<Touch*>& t, Event*) { out.push_back(describe("ended", t)); };
    l->onTouchesCancelled = [&out](const std::vector<Touch*>& t, Event*) { out.push_back(describe("cancelled", t)); };
    return l;
}

// One driver and one running scene per test. gtest builds the members before it calls SetUp, so
// the driver already exists when the Director is given the scene.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    // Members are destroyed in reverse order, so this must stay declared above `driver`: callbacks
    // made by `recorder` refer to it until the driver is gone.
    std::vector<std::string> heard;                                   // outlives the driver's reset
    eng::testing::HeadlessDriver driver;
    Scene* scene = nullptr;
};

}  // namespace

// Seven driver calls go in before a single step, and five lines come out: the stray move and the
// second end of touch 0 leave no trace.
TEST_F(InputTest, TouchPhasesCarryIdsAndLocations) {
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder(heard), scene);
    driver.touchDown(Vec2(10, 20), 0);
    driver.touchDown(Vec2(30, 40), 1);
    driver.touchMove(Vec2(12, 25), 0);
    driver.touchMove(Vec2(99, 99), 5);                                  // never began: nobody hears it
    driver.touchUp(Vec2(31, 41), 1);
    driver.touchCancel(Vec2(13, 26), 0);
    driver.touchUp(Vec2(13, 26), 0);                                    // already cancelled
    driver.step();
    // The previous place is the last one heard for that same id. Touch 0 goes 10,20 to 12,25 to
    // 13,26, so its cancel reads `from 12,25`, not from where it began.
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "began 0@10,20 from 10,20",
                         "began 1@30,40 from 30,40",
                         "moved 0@12,25 from 10,20",
                         "ended 1@31,41 from 30,40",
                         "cancelled 0@13,26 from 12,25",
                     }));
    // Both ways out, an up for touch 1 and a cancel for touch 0, must take the id off the active
    // list, and the move of id 5 must not have put it there.
    EXPECT_TRUE(dispatcher()->activeTouches().empty());

    heard.clear();                                                      // several fingers in one event
    dispatcher()->queueTouches(Phase::Began, {{2, Vec2(1, 1)}, {3, Vec2(2, 2)}});
    // The fingers are listed in the other order than when they began. The event keeps the order it
    // was queued in, and each previous place is matched by id: 3 comes from 2,2 and 2 from 1,1.
    dispatcher()->queueTouches(Phase::Ended, {{3, Vec2(4, 4)}, {2, Vec2(3, 3)}});
    driver.step();
    EXPECT_EQ(heard, (std::vector<std::string>{"began 2@1,1 from 1,1 3@2,2 from 2,2",
                                               "ended 3@4,4 from 2,2 2@3,3 from 1,1"}));
}

TEST_F(InputTest, InputArrivesAtTheNextFramesInputStep) {
    dispatcher()->addEventListenerWithSceneGraphPriority(recorder(heard), scene);
    driver.touchDown(Vec2(1, 2));
    EXPECT_TRUE(heard.empty());
    // The touch waits in the queue instead of being handed over inside `touchDown`, so a listener
    // hears nothing until `step` runs the frame.
    EXPECT_EQ(dispatcher()->queuedCount(), 1u);
    driver.step();
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(dispatcher()->queuedCount(), 0u);
}

TEST_F(InputTest, KeysArriveAsPressesAndReleases) {
    std::vector<std::pair<int, bool>> keys;
    auto* l = EventListenerKeyboard::create();
    l->onKeyPressed = [&](Key k, Event* e) {
        // Both callbacks write to one list, so the order between presses and releases is checked
        // along with the codes.
        keys.emplace_back(static_cast<int>(k), true);
        EXPECT_TRUE(static_cast<EventKeyboard*>(e)->isPressed());
    };
    l->onKeyReleased = [&](Key k, Event*) { keys.emplace_back(static_cast<int>(k), false); };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    // One `back()` gives a press and a release, both within the same step, whereas a space press
    // lasts until its release is sent in a later step.
    driver.back();
    driver.keyPress(Key::KEY_SPACE);
    driver.step();
    driver.keyRelease(Key::KEY_SPACE);
    driver.step();
    EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{
                        {6, true}, {6, false}, {static_cast<int>(Key::KEY_SPACE), true}, {static_cast<int>(Key::KEY_SPACE), false}}));
}

TEST_F(InputTest, TopMostNodeHearsFirstAndMayStopTheRest) {
    std::vector<std::string> order;
    // Registers a named listener on a node. `name` and `stops` are copied into the callback
    // because they end with this call, while `order` is shared by reference so that all listeners
    // write to one list.
    auto listen = [&](Node* n, const std::string& name, bool stops) {
        auto* l = EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [&order, name, stops](const std::vector<Touch*>&, Event* e) {
            order.push_back(name);
            if (stops) e->stopPropagation();
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return l;
    };
    Node* low = Node::create();
    Node* high = Node::create();
    Node* popup = Node::create();
    Node* offStage = Node::create();
    // `high` is added before `low` but has the larger z-order, so the result cannot come from the
    // order of adding.
    scene->addChild(high, 5);
    scene->addChild(low, 1);
    high->addChild(popup, 1100);
    // With no parent to hold it, the node is kept alive by this reference while its listener is
    // registered.
    RefPtr<Node> keep = offStage;                                       // never added to the scene
    listen(scene, "scene", false);
    listen(low, "low", false);
    listen(high, "high", false);
    listen(offStage, "off", false);
    EventListener* top = listen(popup, "popup", false);
    driver.tap(Vec2(0, 0));
    // The reverse of drawing order: the popup lies over its parent `high`, 5 is above 1, and the
    // scene is under them all. The listeners were registered in nearly the opposite order, and the
    // node off the stage hears nothing.
    EXPECT_EQ(order, (std::vector<std::string>{"popup", "high", "low", "scene"}));

    order.clear();
    top->setEnabled(false);
    listen(high, "high stops", true);                                   // a second listener on one node
    driver.tap(Vec2(0, 0));
    // On one node the listeners are called in the order they were added, so `high` still hears
    // before the one that stops the event. `low` and `scene` come later and are cut off, and the
    // disabled popup is skipped.
    EXPECT_EQ(order, (std::vector<std::string>{"high", "high stops"}));

    order.clear();
    high->removeFromParent();                                           // its listeners go with it
    driver.tap(Vec2(0, 0));
    // The listener that stopped the event left with `high`, so the touch reaches the lower nodes
    // again.
    EXPECT_EQ(order, (std::vector<std::string>{"low", "scene"}));
}

// The child node hears first and takes itself out of the scene in the middle of delivery. The
// dispatcher must still go on to the scene's listener for that same touch, even though its set of
// listeners has just shrunk.
TEST_F(InputTest, AListenerMayRemoveItselfWhileHearing) {
    Node* n = Node::create();
    scene->addChild(n);
    int heardByOther = 0;
    auto* self = EventListenerTouchAllAtOnce::create();
    self->onTouchesBegan = [n](const std::vector<Touch*>&, Event*) { n->removeFromParent(); };
    auto* other = EventListenerTouchAllAtOnce::create();
    other->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++heardByOther; };
    dispatcher()->addEventListenerWithSceneGraphPriority(self, n);
    dispatcher()->addEventListenerWithSceneGraphPriority(other, scene);
    driver.tap(Vec2(0, 0));
    driver.tap(Vec2(0, 0));
    // One for each tap: the first proves that delivery survived the removal, the second that later
    // touches still work.
    EXPECT_EQ(heardByOther, 2);
    // Only the scene's listener is left; the one on the removed node is no longer counted.
    EXPECT_EQ(dispatcher()->getListenerCount(), 1u);
}
