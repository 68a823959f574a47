// The engine's per-frame costs: stepping many running actions, and one draw traversal of a scene
// of 1,000 nodes into the null renderer (which still computes every transform, colour and quad).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/action/ActionManager.h"
#include "engine/core/Ref.h"
#include "engine/platform/headless/HeadlessDriver.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace eng;

namespace {

constexpr float kDt = 1.f / 60;

// A mixture like the game's: moves that run for ever, eased flights, fades and delays with a
// callback at the end, spread over `nodes` nodes.
eng::ActionInterval* someAction(int i) {
    switch (i % 4) {
        case 0: return RepeatForever::create(Sequence::create(MoveBy::create(0.4f, Vec2(10, 0)), MoveBy::create(0.4f, Vec2(-10, 0))));
        case 1: return RepeatForever::create(EaseSineInOut::create(ScaleTo::create(0.5f, 1.2f)));
        case 2: return RepeatForever::create(Sequence::create(FadeTo::create(0.3f, 100), FadeTo::create(0.3f, 255)));
        default:
            return RepeatForever::create(
                Sequence::create(DelayTime::create(0.25f), CallFunc::create([] { benchmark::ClobberMemory(); })));
    }
}

void BM_StepRunningActions(benchmark::State& state) {
    const int actions = static_cast<int>(state.range(0));
    const int perNode = static_cast<int>(state.range(1));
    eng::testing::HeadlessDriver driver;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    for (int n = 0; n < actions / perNode; ++n) {
        Node* node = Node::create();
        scene->addChild(node);
        for (int k = 0; k < perNode; ++k) node->runAction(someAction(n * perNode + k));
    }
    driver.step();                                                      // the actions start in frame 1
    ActionManager* manager = Director::getInstance()->getActionManager();
    if (manager->count() != static_cast<size_t>(actions)) state.SkipWithError("not every action is running");
    for (auto _ : state) manager->update(kDt);                           // one frame's action step
    state.counters["actions"] = static_cast<double>(manager->count());
    state.SetItemsProcessed(state.iterations() * actions);
}
BENCHMARK(BM_StepRunningActions)->Args({10000, 1})->Args({10000, 10})->Unit(benchmark::kMicrosecond);

// 1,000 sprites in 10 groups of 100 under one scene, alternating two textures within each group as
// a badly packed screen would, or all of one texture.
void BM_DrawTraversal(benchmark::State& state) {
    const bool mixed = state.range(0) != 0;
    eng::testing::HeadlessDriver driver;
    RefPtr<Texture2D> a = Texture2D::createWithPixels(32, 32, std::vector<uint8_t>(32 * 32 * 4, 255), 1, true);
    RefPtr<Texture2D> b = Texture2D::createWithPixels(32, 32, std::vector<uint8_t>(32 * 32 * 4, 128), 1, true);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    int nodes = 1;
    for (int g = 0; g < 10; ++g) {
        Node* group = Node::create();
        group->setPosition(static_cast<float>(g * 90), 40);
        group->setScale(0.9f);
        group->setOpacity(200);
        scene->addChild(group, g);
        ++nodes;
        for (int i = 0; i < 99; ++i) {
            Sprite* s = Sprite::createWithTexture(mixed && i % 2 ? b : a);
            s->setPosition(static_cast<float>(i % 10) * 40, static_cast<float>(i / 10) * 40);
            s->setRotation(static_cast<float>(i));
            group->addChild(s, i % 3);
            ++nodes;
        }
    }
    Renderer* r = Director::getInstance()->getRenderer();
    for (auto _ : state) {
        r->beginFrame(Color4F(0, 0, 0, 1));
        scene->visit(r, AffineTransform::IDENTITY, 255, Color3B::WHITE);
        r->endFrame();
    }
    state.counters["nodes"] = nodes;
    state.counters["quads"] = static_cast<double>(r->lastFrameStats().quads);
    state.counters["drawCalls"] = static_cast<double>(r->lastFrameStats().drawCalls);
}
BENCHMARK(BM_DrawTraversal)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
