// The node tree: drawing order, cascading opacity, geometry between spaces, and what removal does
// to a subtree.
#include <gtest/gtest.h>

#include <cmath>

#include "Probe.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/platform/headless/HeadlessDriver.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace eng;

namespace {

// Joins the children's names in getChildren() order, so one-letter names turn the sibling order
// into a short string to compare. A node without children gives an empty string.
std::string namesOf(const Node* parent) {
    std::string s;
    for (const Node* c : parent->getChildren()) s += c->getName();
    return s;
}

// Compares with a tolerance of 1e-3 because scaled and rotated points carry floating-point error.
// The label tells which step failed, since one test calls this several times.
void expectVec(const Vec2& got, const Vec2& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

}  // namespace

// Siblings go by ascending z, and equal z must keep the order of adding. In the last row e (-3)
// comes first, then b and d (0), then a and c (1), which gives "ebdac"; an unstable sort could
// swap the ties.
TEST(NodeTree, ChildrenSortByZThenByArrival) {
    struct Add { const char* name; int z; };
    struct Case { const char* what; std::vector<Add> adds; const char* order; } cases[] = {
        {"one z keeps arrival", {{"a", 0}, {"b", 0}, {"c", 0}}, "abc"},
        {"z sorts", {{"a", 2}, {"b", -1}, {"c", 0}}, "bca"},
        {"ties among z", {{"a", 1}, {"b", 0}, {"c", 1}, {"d", 0}, {"e", -3}}, "ebdac"},
    };
    for (const auto& c : cases) {
        RefPtr<Node> parent = Node::create();
        for (const auto& a : c.adds) {
            Node* n = Node::create();
            n->setName(a.name);
            parent->addChild(n, a.z);
        }
        EXPECT_EQ(namesOf(parent), c.order) << c.what;
    }
}

TEST(NodeTree, NewZGoesAfterTheSiblingsAlreadyThere) {
    RefPtr<Node> parent = Node::create();
    for (const char* name : {"a", "b", "c"}) parent->addChild(Node::create(), 0, name);
    // Raising a to z 1 moves it behind b and c, which are both still at 0.
    parent->getChildByName("a")->setLocalZOrder(1);
    EXPECT_EQ(namesOf(parent), "bca");
    // Arrival is counted from the last change of z, not from the first addChild, so the old place
    // in "abc" is not restored.
    parent->getChildByName("a")->setLocalZOrder(0);                     // back to 0: after b and c now
    EXPECT_EQ(namesOf(parent), "bca");
    // From "bca", c drops to -1 and goes to the front, while b (0) and a (0) keep their order.
    parent->getChildByName("c")->setLocalZOrder(-1);
    EXPECT_EQ(namesOf(parent), "cba");
}

// Children with z below 0 are drawn before their parent, lowest first; those at 0 and above follow
// it. Here that is w (-2), y (-1), P itself, z (0), x (1).
TEST(NodeTree, DrawsNegativeZBelowTheParentThenTheRest) {
    Journal j;
    RefPtr<ProbeNode> root = ProbeNode::create("P", &j);
    root->journalDraws = true;
    for (auto [name, z] : std::vector<std::pair<const char*, int>>{{"x", 1}, {"y", -1}, {"z", 0}, {"w", -2}}) {
        ProbeNode* c = ProbeNode::create(name, &j);
        c->journalDraws = true;
        root->addChild(c, z);
    }
    ProbeNode* hidden = ProbeNode::create("h", &j);
    // The hidden node journals its draws like the others, so its absence from the journal can only
    // come from being invisible.
    hidden->journalDraws = true;
    hidden->setVisible(false);
    root->getChildByName("z")->addChild(hidden);                         // invisible: neither it nor its children
    // The root is visited directly, without a running scene. Identity, 255 and white are neutral
    // parent values.
    root->visit(nullptr, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    EXPECT_EQ(j, (Journal{"w draw", "y draw", "P draw", "z draw", "x draw"}));
}

TEST(NodeTree, ChildByNameAndTagLookOnlyAtDirectChildren) {
    RefPtr<Node> root = Node::create();
    Node* mid = Node::create();
    root->addChild(mid, 0, "mid");
    Node* deep = Node::create();
    // The third argument is either a name or an integer tag, so deep gets tag 7 here and its name
    // separately below.
    mid->addChild(deep, 0, 7);
    deep->setName("deep");
    EXPECT_EQ(root->getChildByName("mid"), mid);
    EXPECT_EQ(root->getChildByName("deep"), nullptr);
    EXPECT_EQ(mid->getChildByName("deep"), deep);
    EXPECT_EQ(mid->getChildByTag(7), deep);
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    EXPECT_EQ(deep->getParent(), mid);
}

// Displayed opacity is the product down the chain on a 0..255 scale. Two levels of 128 give 128 *
// 128 / 255, about 64, and a third gives about 32. With cascading off on the parent, the child
// shows its own 255, so the grandparent's 128 is stopped there too.
TEST(NodeTree, OpacityCascadesDownTheTreeColourOnlyWhenAsked) {
    struct Case {
        uint8_t grand, parent, child;
        bool parentCascades;
        uint8_t shown;
    } cases[] = {
        {255, 255, 255, true, 255},
        {255, 128, 255, true, 128},
        {128, 128, 255, true, 64},                                        // through two levels
        {128, 128, 128, true, 32},
        {255, 0, 255, true, 0},
        {128, 128, 255, false, 255},                                      // the parent keeps it to itself
    };
    for (const auto& c : cases) {
        Journal j;
        RefPtr<ProbeNode> g = ProbeNode::create("g", &j);
        ProbeNode* p = ProbeNode::create("p", &j);
        ProbeNode* k = ProbeNode::create("k", &j);
        g->addChild(p);
        p->addChild(k);
        g->setOpacity(c.grand);
        p->setOpacity(c.parent);
        k->setOpacity(c.child);
        // The flag changes after the opacities are set, so the displayed value read next must
        // already reflect it, before any visit.
        p->setCascadeOpacityEnabled(c.parentCascades);
        EXPECT_EQ(k->getDisplayedOpacity(), c.shown) << int(c.grand) << " " << int(c.parent) << " " << int(c.child);
        // The visit checks the second path: the opacity that reaches the draw must match the one
        // the getter reports.
        g->visit(nullptr, AffineTransform::IDENTITY, 255, Color3B::WHITE);
        EXPECT_EQ(k->drawnOpacity, c.shown) << "as drawn";
    }

    // Colour does not cascade by default, so the child first keeps its own. Once enabled, the
    // channels multiply: red 255 * 0, green 0 * 255 and blue 0 * 128 all give 0, hence black.
    Journal j;
    RefPtr<ProbeNode> p = ProbeNode::create("p", &j);
    ProbeNode* k = ProbeNode::create("k", &j);
    p->addChild(k);
    p->setColor(Color3B(255, 0, 0));
    k->setColor(Color3B(0, 255, 128));
    p->visit(nullptr, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    EXPECT_EQ(k->getDisplayedColor(), Color3B(0, 255, 128));
    EXPECT_EQ(k->drawnColor, Color3B(0, 255, 128));
    p->setCascadeColorEnabled(true);
    // drawnColor holds what the last visit drew, so the tree is visited again before it is
    // compared.
    p->visit(nullptr, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    EXPECT_EQ(k->getDisplayedColor(), Color3B(0, 0, 0));
    EXPECT_EQ(k->drawnColor, Color3B(0, 0, 0));
}

// The box is expressed in the parent's space and has a positive size even when mirrored. Scaling
// keeps the anchor fixed: at x 200, a width of 100 * 2 with anchor 0.5 starts at 200 - 100 = 100.
// A clockwise quarter turn maps (x, y) to (y, -x), so the 100 x 50 box covers x 0..50 and y
// -100..0.
TEST(NodeTree, BoundingBoxAppliesAnchorScaleAndClockwiseRotation) {
    struct Case {
        const char* what;
        Vec2 anchor, position;
        float sx, sy, rotation;
        Rect box;
    } cases[] = {
        {"plain", {0, 0}, {10, 20}, 1, 1, 0, {10, 20, 100, 50}},
        {"centred", {0.5f, 0.5f}, {200, 100}, 1, 1, 0, {150, 75, 100, 50}},
        {"scaled about the anchor", {0.5f, 0.5f}, {200, 100}, 2, 1, 0, {100, 75, 200, 50}},
        {"mirrored", {0, 0}, {0, 0}, -1, 1, 0, {-100, 0, 100, 50}},
        // clockwise: the right edge turns downwards
        {"quarter turn", {0, 0}, {0, 0}, 1, 1, 90, {0, -100, 50, 100}},
        {"quarter turn centred", {0.5f, 0.5f}, {0, 0}, 1, 1, 90, {-25, -50, 50, 100}},
        {"half turn", {0, 0}, {0, 0}, 1, 1, 180, {-100, -50, 100, 50}},
    };
    for (const auto& c : cases) {
        RefPtr<Node> n = Node::create();
        n->setContentSize(Size(100, 50));
        n->setAnchorPoint(c.anchor);
        n->setPosition(c.position);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rotation);
        const Rect b = n->getBoundingBox();
        EXPECT_NEAR(b.origin.x, c.box.origin.x, 1e-3) << c.what;
        EXPECT_NEAR(b.origin.y, c.box.origin.y, 1e-3) << c.what;
        EXPECT_NEAR(b.size.width, c.box.size.width, 1e-3) << c.what;
        EXPECT_NEAR(b.size.height, c.box.size.height, 1e-3) << c.what;
    }
}

TEST(NodeTree, ConvertsBetweenNodeAndWorldSpace) {
    RefPtr<Node> root = Node::create();
    root->setPosition(100, 100);
    root->setScale(2);
    Node* child = Node::create();
    child->setPosition(10, 10);
    root->addChild(child);
    // The child's position is added before the parent's scale applies: 100 + 2 * (10 + 5) = 130.
    // The inverse is (130 - 100) / 2 - 10 = 5.
    expectVec(child->convertToWorldSpace(Vec2(5, 5)), Vec2(130, 130), "scaled parent");
    expectVec(child->convertToNodeSpace(Vec2(130, 130)), Vec2(5, 5), "and back");

    // anchored child: its node space starts at the bottom-left of its content box
    child->setContentSize(Size(20, 10));
    // The position now places the middle of the 20 x 10 box, so its corner lies at (10 - 10, 10 -
    // 5) = (0, 5) in the parent. The AR variant measures from the anchor instead: 100 + 2 * 10 =
    // 120.
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    expectVec(child->convertToWorldSpace(Vec2(0, 0)), Vec2(100 + 2 * 0, 100 + 2 * 5), "box corner");
    expectVec(child->convertToWorldSpaceAR(Vec2(0, 0)), Vec2(120, 120), "anchor point");

    root->setRotation(90);                                              // clockwise about the root's origin
    root->setScale(1);
    // With the anchor back at the corner, node space starts at the child's position again. The
    // turn maps (10, 10) to (10, -10), which lands at (110, 90).
    child->setAnchorPoint(Vec2(0, 0));
    expectVec(child->convertToWorldSpace(Vec2(0, 0)), Vec2(110, 90), "rotated parent");
    for (Vec2 p : {Vec2(0, 0), Vec2(3, -7), Vec2(250, 40)})
        expectVec(child->convertToNodeSpace(child->convertToWorldSpace(p)), p, "round trip");
}

// Cleanup must reach the descendants, not just the removed node: actions, scheduled callbacks and
// listeners on leaf all go when branch is removed.
TEST(NodeTree, RemovalWithCleanupStopsTheWholeSubtree) {
    Journal j;
    eng::testing::HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    ProbeNode* branch = ProbeNode::create("branch", &j);
    ProbeNode* leaf = ProbeNode::create("leaf", &j);
    scene->addChild(branch);
    branch->addChild(leaf);
    bool fired = false;
    int ticks = 0;
    // The delay is longer than the three frames run before removal (3/60 s), but shorter than the
    // twenty run afterwards. If the action survived, fired would turn true.
    leaf->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { fired = true; })));
    leaf->runAction(MoveBy::create(1, Vec2(60, 0)));
    // Interval 0 means a call on each frame, so three steps give three ticks.
    leaf->schedule([&](float) { ++ticks; }, 0, "tick");
    auto* listener = EventListenerTouchAllAtOnce::create();
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, leaf);
    driver.step(3);
    ASSERT_EQ(ticks, 3);
    // Drops what was journaled so far, leaving only the events of the removal to compare.
    j.clear();

    RefPtr<ProbeNode> keep = branch;                                    // to look at it afterwards
    branch->removeFromParent();
    // Both exit phases run from the child up to the parent, and the first phase finishes for the
    // whole subtree before the second starts.
    EXPECT_EQ(j, (Journal{"leaf exitStart", "branch exitStart", "leaf exit", "branch exit"}));
    EXPECT_FALSE(leaf->isRunning());
    EXPECT_EQ(leaf->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(leaf->isScheduled("tick"));
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getListenerCount(), 0u);
    const Vec2 at = leaf->getPosition();

    scene->addChild(branch);                                            // back on stage: nothing resumes
    driver.step(20);
    EXPECT_FALSE(fired);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(leaf->getPosition(), at);
}

// Without cleanup the action is kept but stands still off stage. Ten frames reach x 10, the five
// frames off stage add nothing, and twenty more complete the 30 units, after which the action is
// dropped.
TEST(NodeTree, RemovalWithoutCleanupPausesAndResumes) {
    eng::testing::HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(MoveBy::create(0.5f, Vec2(30, 0)));                    // 1 unit a frame
    driver.step(10);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
    // Holds the node while it has no parent, so that it can be added to the scene again.
    RefPtr<Node> keep = n;
    n->removeFromParentAndCleanup(false);
    driver.step(5);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);                            // off stage: waits
    scene->addChild(n);
    driver.step(20);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}
