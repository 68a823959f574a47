// The null renderer sees the whole draw traversal of a frame: every visible sprite as one quad in
// world space, in drawing order, with its colour premultiplied, and counts the draw calls a batcher
// would need (a new one whenever the texture or the blend function changes).
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/headless/HeadlessDriver.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace eng;

namespace {

Texture2D* plainTexture(int w, int h) {
    return Texture2D::createWithPixels(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255), 1, true);
}

}  // namespace

TEST(NullRenderer, CountsQuadsAndTheDrawCallsABatcherNeeds) {
    eng::testing::HeadlessDriver driver;
    RefPtr<Texture2D> a = plainTexture(8, 8);
    RefPtr<Texture2D> b = plainTexture(8, 8);
    struct Case {
        const char* what;
        std::vector<char> sprites;                                       // 'a', 'b', or '+' (a, additive)
        size_t drawCalls;
    } cases[] = {
        {"one texture", {'a', 'a', 'a'}, 1},
        {"two runs", {'a', 'a', 'b', 'b'}, 2},
        {"interleaved", {'a', 'b', 'a', 'b'}, 4},
        {"blend breaks a run", {'a', '+', 'a'}, 3},
        {"nothing", {}, 0},
    };
    for (const auto& c : cases) {
        Scene* scene = Scene::create();
        for (char k : c.sprites) {
            Sprite* s = Sprite::createWithTexture(k == 'b' ? b.get() : a.get());
            if (k == '+') s->setBlendFunc(BlendFunc::ADDITIVE);
            scene->addChild(s);
        }
        Sprite* hidden = Sprite::createWithTexture(b);
        hidden->setVisible(false);                                       // not drawn, not counted
        scene->addChild(hidden);
        Director::getInstance()->replaceScene(scene);
        driver.step();
        EXPECT_EQ(driver.renderer().lastFrameStats().quads, c.sprites.size()) << c.what;
        EXPECT_EQ(driver.renderer().lastFrameStats().drawCalls, c.drawCalls) << c.what;
    }
}

TEST(NullRenderer, QuadsLandInWorldSpaceWithPremultipliedColour) {
    eng::testing::HeadlessDriver driver;
    RefPtr<Texture2D> t = plainTexture(20, 10);
    Scene* scene = Scene::create();
    Node* group = Node::create();
    group->setPosition(100, 50);
    group->setScale(2);
    group->setOpacity(128);
    scene->addChild(group);
    Sprite* s = Sprite::createWithTexture(t);                            // anchor in the middle
    s->setPosition(10, 10);
    s->setColor(Color3B(255, 0, 100));
    group->addChild(s);
    Sprite* under = Sprite::createWithTexture(t);
    group->addChild(under, -1);
    Director::getInstance()->runWithScene(scene);
    driver.renderer().setRecording(true);
    driver.step();

    const auto& quads = driver.renderer().quads();
    ASSERT_EQ(quads.size(), 2u);
    const Quad& q = quads[1];                                            // the one below came first
    // (10, 10) in the group is (120, 70); the 20 x 10 picture centred there, doubled
    EXPECT_FLOAT_EQ(q.bl.x, 100);
    EXPECT_FLOAT_EQ(q.bl.y, 60);
    EXPECT_FLOAT_EQ(q.tr.x, 140);
    EXPECT_FLOAT_EQ(q.tr.y, 80);
    EXPECT_EQ(q.bl.color, Color4B(128, 0, 50, 128));
    EXPECT_EQ(quads[0].bl.color, Color4B(128, 128, 128, 128));
    ASSERT_EQ(driver.renderer().batches().size(), 1u);
    EXPECT_EQ(driver.renderer().batches()[0].texture, t.get());
    EXPECT_EQ(driver.renderer().batches()[0].count, 2u);
}
