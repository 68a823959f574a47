// CPU time of one whole frame (input, schedules, actions, the draw traversal and the renderer) for a
// scene of 300 atlas sprites, a tinted panel and two particle systems: with the null renderer, and
// with the GL renderer in a real window (run under xvfb-run when there is no display). The counters
// give the draw calls the frame needed, the ideal number of texture-and-blend runs, and the quads.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/eng.h"
#include "engine/render/gl/GLRenderer.h"

namespace {

using namespace eng;

void buildScene() {
    Director* d = Director::getInstance();
    d->reset();
    FileUtils::getInstance()->setDefaultResourceRootPath(MAHJONG_SOURCE_DIR);
    FileUtils::getInstance()->addSearchPath("res");
    GLView* view = GLView::create(Size(1024, 600));
    view->setDesignResolutionSize(1024, 768, ResolutionPolicy::FIXED_WIDTH);
    d->setOpenGLView(view);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("card/card0.plist");

    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(20, 60, 50, 255), 1024, 600), -1);
    // 300 tiles in a board-like heap: 20 columns, 5 layers of 3 rows, a few turning and fading
    for (int i = 0; i < 300; ++i) {
        Sprite* s = Sprite::createWithSpriteFrameName("card/0/card" + std::to_string(i % 42) + ".png");
        if (!s) continue;
        const int layer = i / 60, row = (i / 20) % 3, col = i % 20;
        s->setScale(0.55f);
        s->setPosition(Vec2(60 + col * 46.f + layer * 4, 120 + row * 130.f + layer * 5));
        if (i % 10 == 0) s->schedule([s](float dt) { s->setRotation(s->getRotation() + 45 * dt); }, 0, "turn");
        if (i % 25 == 0) s->setColor(Color3B(255, 220, 120));
        scene->addChild(s, layer);
    }
    const char* effects[] = {"effect/particle_texture-2.plist", "effect/potal.plist"};
    for (int i = 0; i < 2; ++i) {
        ParticleSystemQuad* p = ParticleSystemQuad::create(effects[i]);
        if (!p) continue;
        p->setSeed(7 + i);
        p->setPosition(Vec2(300.f + i * 400, 300));
        // the burst (a matched pair's) goes off again every half second, so both are always live
        if (i == 0) p->schedule([p](float) { p->resetSystem(); }, 0.5f, "again");
        scene->addChild(p, 10);
    }
    d->runWithScene(scene);
    for (int i = 0; i < 120; ++i) d->mainLoop(1.0f / 60);   // the effects reach their steady count
}

void report(benchmark::State& state, Renderer* r) {
    const Renderer::Stats& s = r->lastFrameStats();
    state.counters["draw_calls"] = double(s.drawCalls);
    state.counters["quads"] = double(s.quads);
    state.counters["culled"] = double(s.culled);
}

void BM_Frame_NullRenderer(benchmark::State& state) {
    buildScene();
    Director* d = Director::getInstance();
    for (auto _ : state) d->mainLoop(1.0f / 60);
    report(state, d->getRenderer());
    state.counters["runs"] = double(d->getRenderer()->lastFrameStats().drawCalls);
    d->reset();
}
BENCHMARK(BM_Frame_NullRenderer)->Unit(benchmark::kMicrosecond);

struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<GLRenderer> renderer;
    bool open(std::string& why) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return why = SDL_GetError(), false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window = SDL_CreateWindow("bench", 0, 0, 1024, 600, SDL_WINDOW_OPENGL);
        if (!window) return why = SDL_GetError(), false;
        context = SDL_GL_CreateContext(window);
        if (!context) return why = SDL_GetError(), false;
        SDL_GL_SetSwapInterval(0);
        renderer.reset(GLRenderer::create());
        if (!renderer) return why = "no sprite program", false;
        return true;
    }
    ~GlWindow() {
        Director::getInstance()->reset();
        renderer.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// The renderer's CPU share: building and submitting the frame. glFinish (the software rasteriser's
// own work under Xvfb) is left out of the measured time and shown as gpu_wait_us.
void BM_Frame_GL(benchmark::State& state) {
    GlWindow gl;
    std::string why;
    if (!gl.open(why)) {
        state.SkipWithError(("no GL window: " + why).c_str());
        return;
    }
    buildScene();
    Director* d = Director::getInstance();
    GLView* view = d->getOpenGLView();
    const Size vis = d->getVisibleSize();
    gl.renderer->setViewport(Rect(0, 0, vis.width, vis.height), 1024, 600, view->getViewportInPixels());
    d->setRenderer(gl.renderer.get());
    d->mainLoop(1.0f / 60);   // first uploads outside the measurement
    glFinish();
    double waited = 0;
    size_t frames = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        d->mainLoop(1.0f / 60);
        const auto t1 = std::chrono::steady_clock::now();
        glFinish();
        const auto t2 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        waited += std::chrono::duration<double, std::micro>(t2 - t1).count();
        ++frames;
    }
    report(state, gl.renderer.get());
    state.counters["gpu_wait_us"] = frames ? waited / frames : 0;
    // the same frame through the null renderer: the runs a perfect batcher needs
    d->setRenderer(nullptr);
    d->mainLoop(1.0f / 60);
    state.counters["runs"] = double(d->getRenderer()->lastFrameStats().drawCalls);
}
BENCHMARK(BM_Frame_GL)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
