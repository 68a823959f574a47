#pragma once
// A real window with a GLES2 context and the GL renderer, for tests that look at pixels. Under Xvfb
// this is Mesa's software rasteriser. Without any display the tests skip (say so); with a display
// that gives no context they fail.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/eng.h"
#include "engine/render/Font.h"
#include "engine/render/gl/GLRenderer.h"

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

class GlWindowTest : public ::testing::Test {
protected:
    // Opens a window of w x h pixels whose visible area is the same size in design units.
    void open(int w, int h) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display: " << SDL_GetError();
            FAIL() << "SDL video does not start: " << SDL_GetError();
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        window_ = SDL_CreateWindow("pixel test", 0, 0, w, h, SDL_WINDOW_OPENGL);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();
        renderer_.reset(eng::GLRenderer::create());
        ASSERT_NE(renderer_, nullptr);
        eng::Director* d = eng::Director::getInstance();
        d->reset();
        eng::FileUtils::getInstance()->addSearchPath("res");
        eng::GLView* view = eng::GLView::create(eng::Size(float(w), float(h)));
        view->setDesignResolutionSize(float(w), float(h), eng::ResolutionPolicy::FIXED_WIDTH);
        d->setOpenGLView(view);
        d->setRenderer(renderer_.get());
        renderer_->setViewport(eng::Rect(0, 0, float(w), float(h)), w, h, view->getViewportInPixels());
        width_ = w;
        height_ = h;
    }

    void TearDown() override {
        eng::Director::getInstance()->reset();
        eng::Font::purgeCache();                           // glyph atlases live for the process otherwise
        eng::FileUtils::getInstance()->reset();
        renderer_.reset();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // Runs one frame of `scene` and reads the framebuffer back.
    void draw(eng::Scene* scene) {
        eng::Director* d = eng::Director::getInstance();
        if (d->getRunningScene()) d->replaceScene(scene);
        else d->runWithScene(scene);
        d->mainLoop(1.0f / 60);
        ASSERT_TRUE(renderer_->readPixels(pixels_, fbW_, fbH_));
    }

    // A pixel of the last frame, (x, y) from the bottom left as the scene places things.
    Rgba at(int x, int y) const {
        const size_t i = (size_t(fbH_ - 1 - y) * fbW_ + x) * 4;
        return Rgba{pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
    }

    static eng::Texture2D* solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        std::vector<uint8_t> px(size_t(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = a;
        return eng::Texture2D::createWithPixels(w, h, std::move(px), 1, false);
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<eng::GLRenderer> renderer_;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    int fbW_ = 0, fbH_ = 0;
};

inline void PrintTo(const Rgba& c, std::ostream* os) { *os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

// Opens the window or leaves the test (skipped without a display, failed without a context).
#define OPEN_WINDOW(w, h)                                  \
    do {                                                   \
        open(w, h);                                        \
        if (IsSkipped() || HasFatalFailure()) return;      \
    } while (0)
