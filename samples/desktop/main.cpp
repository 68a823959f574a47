// A look at what the engine draws, outside the game: sprites from the tile atlas, a tinted sprite
// turning in place, labels in five scripts, two particle effects, and a fade to a second scene and
// back every few seconds. `--shot FILE` saves the frame after `--at SECONDS` (default 2) and quits.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/eng.h"

namespace {

using namespace eng;

Label* makeLabel(Node* parent, const std::string& text, float size, const Color3B& colour, const Vec2& at) {
    Label* label = Label::create(text, "", size);
    if (!label) return nullptr;
    label->setTextColor(colour);
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setPosition(at);
    parent->addChild(label, 5);
    return label;
}

Scene* firstScene();
Scene* secondScene();

// Both scenes swap to the other through a fade to black after `hold` seconds.
void fadeToOtherAfter(Scene* scene, bool first, float hold) {
    scene->scheduleOnce([first](float) {
        Director::getInstance()->replaceScene(TransitionFade::create(1.0f, first ? secondScene() : firstScene(),
                                                                     Color3B(0, 0, 0)));
    }, hold, "fade");
}

float gHold = 4;

Scene* firstScene() {
    Scene* scene = Scene::create();
    const Size vis = Director::getInstance()->getVisibleSize();
    scene->addChild(LayerColor::create(Color4B(28, 64, 56, 255), vis.width, vis.height), -10);

    // a row of tiles from the atlas, each a quad of the same texture: one draw call for the row
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("card/card0.plist");
    for (int i = 0; i < 9; ++i) {
        Sprite* tile = Sprite::createWithSpriteFrameName("card/0/card" + std::to_string(i) + ".png");
        if (!tile) continue;
        tile->setScale(0.9f);
        tile->setPosition(Vec2(110 + i * 90.f, vis.height - 110));
        scene->addChild(tile);
    }

    // one tile tinted gold, turning a full circle every four seconds
    if (Sprite* turning = Sprite::createWithSpriteFrameName("card/0/card20.png")) {
        turning->setColor(Color3B(255, 200, 60));
        turning->setScale(1.3f);
        turning->setPosition(Vec2(160, vis.height * 0.42f));
        turning->schedule([turning](float dt) { turning->setRotation(turning->getRotation() + 90 * dt); }, 0, "turn");
        scene->addChild(turning, 2);
    }

    const Color3B ink(250, 244, 226);
    const float left = 300, top = vis.height - 220;
    makeLabel(scene, "Mahjong Solitaire", 40, ink, Vec2(left, top));
    makeLabel(scene, "Специальные карты", 32, Color3B(255, 210, 120), Vec2(left, top - 56));
    makeLabel(scene, "같은 모양의 패를 선택", 32, Color3B(170, 230, 255), Vec2(left, top - 106));
    makeLabel(scene, "花卡 · 季节卡", 32, Color3B(255, 170, 170), Vec2(left, top - 156));
    makeLabel(scene, "フラワーカード", 32, Color3B(200, 255, 190), Vec2(left, top - 206));

    // two effects: the burst of a matched pair, going off again every 1.2 s, and the portal's sparkle
    const char* effects[] = {"effect/particle_texture-2.plist", "effect/potal.plist"};
    for (int i = 0; i < 2; ++i) {
        ParticleSystemQuad* p = ParticleSystemQuad::create(effects[i]);
        if (!p) continue;
        p->setPosition(Vec2(i == 0 ? 760.f : 900.f, i == 0 ? vis.height * 0.28f : vis.height * 0.55f));
        if (i == 0) p->schedule([p](float) { p->resetSystem(); }, 1.2f, "again");
        scene->addChild(p, 8);
    }
    fadeToOtherAfter(scene, true, gHold);
    return scene;
}

Scene* secondScene() {
    Scene* scene = Scene::create();
    const Size vis = Director::getInstance()->getVisibleSize();
    scene->addChild(LayerColor::create(Color4B(70, 40, 30, 255), vis.width, vis.height), -10);
    if (Sprite* panel = Sprite::create("img/panel_mid.png")) {
        panel->setPosition(Vec2(vis.width / 2, vis.height / 2));
        scene->addChild(panel);
    }
    Label* title = Label::create("Second scene", "", 48);
    if (title) {
        title->setTextColor(Color3B(96, 58, 36));
        title->setPosition(Vec2(vis.width / 2, vis.height / 2));
        scene->addChild(title, 3);
    }
    fadeToOtherAfter(scene, false, gHold);
    return scene;
}

class SampleApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        GLView* view = GLView::createWithRect("Engine sample", Rect(0, 0, 1024, 600));
        if (!view) return false;
        director->setOpenGLView(view);
        view->setDesignResolutionSize(1024, 768, ResolutionPolicy::FIXED_WIDTH);
        director->setAnimationInterval(1.0 / 60);
        FileUtils::getInstance()->addSearchPath("res");
        director->runWithScene(firstScene());
        return true;
    }
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
};

}  // namespace

int main(int argc, char** argv) {
    PlatformConfig config;
    config.title = "Engine sample";
    std::string shot;
    double at = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--shot" && hasValue) shot = argv[++i];
        else if (a == "--at" && hasValue) at = std::atof(argv[++i]);
        else if (a == "--hold" && hasValue) gHold = static_cast<float>(std::atof(argv[++i]));
        else if (a == "--size" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &config.width, &config.height) != 2) {
                std::fprintf(stderr, "sample: --size needs WxH\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: desktop_sample [--size WxH] [--hold SECONDS] [--shot FILE.png [--at SECONDS]]\n");
            return a == "--help" ? 0 : 2;
        }
    }
    if (!shot.empty()) {
        config.onFrame = [shot, at] {
            Director* director = Director::getInstance();
            if (director->getTotalTime() + 1e-6 < at) return;
            if (!director->getRenderer()->saveScreenshot(shot)) std::fprintf(stderr, "sample: no screenshot taken\n");
            director->end();
        };
    }
    SampleApp app;
    return runDesktop(app, config);
}
