// What the GL renderer puts in the framebuffer: colours, blending, text, letterbox and batching.
#include <cmath>
#include <cstdio>
#include <string>

#include <GLES2/gl2.h>

#include "GlWindow.h"

#include <fstream>
#include <iterator>

using namespace eng;

namespace {

// Draws small scenes through the GL renderer and compares the framebuffer with colours worked out
// by hand. A test opens its window with OPEN_WINDOW, which also leaves the test when there is
// none, builds a scene with the helpers here and calls draw, which runs one frame and refreshes
// the pixels that at() reads from the bottom left. Tests that call mainLoop themselves must read
// the pixels back themselves. Where batching or culling matters, the counters of the last frame
// are checked as well.
void expectNear(const Rgba& got, int r, int g, int b, int tolerance, const std::string& what) {
    EXPECT_NEAR(got.r, r, tolerance) << what;
    EXPECT_NEAR(got.g, g, tolerance) << what;
    EXPECT_NEAR(got.b, b, tolerance) << what;
}

// The background sits at z -1, below children added without a z. Its size is in design units and
// has to cover the visible area, or the clear colour shows at the edges.
Scene* sceneOn(const Color4B& background, float w, float h) {
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(background, w, h), -1);
    return s;
}

// The position is the sprite's centre unless the caller moves the anchor: a 20 x 20 texture at
// (30, 30) covers 20 to 40 on both axes.
Sprite* spriteAt(Texture2D* t, float x, float y) {
    Sprite* s = Sprite::createWithTexture(t);
    s->setPosition(Vec2(x, y));
    return s;
}

}  // namespace

TEST_F(GlWindowTest, TintedSpriteHasTheTintTimesOpacityAtItsCentre) {
    OPEN_WINDOW(128, 128);
    // The expected colour is tint * opacity / 255 + background * (1 - opacity / 255). Blue at 128
    // over white gives 0 + 127 in red and green and 128 + 127 = 255 in blue; opacity 0 leaves the
    // background as it was.
    struct Case { Color3B tint; uint8_t opacity; Color4B background; int r, g, b; };
    const Case cases[] = {
        {{255, 128, 0}, 255, {0, 0, 0, 255}, 255, 128, 0},
        {{255, 128, 0}, 128, {0, 0, 0, 255}, 128, 64, 0},
        {{0, 0, 255}, 255, {255, 255, 255, 255}, 0, 0, 255},
        {{0, 0, 255}, 128, {255, 255, 255, 255}, 127, 127, 255},
        {{40, 200, 90}, 0, {10, 20, 30, 255}, 10, 20, 30},
    };
    for (const Case& c : cases) {
        Scene* scene = sceneOn(c.background, 128, 128);
        Sprite* s = spriteAt(solid(8, 8, 255, 255, 255), 64, 64);
        // 8 * 6 = 48 pixels across and turned about its own centre, so the sampled pixel is far
        // from any edge and shows the plain colour.
        s->setScale(6);
        s->setRotation(30);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        scene->addChild(s);
        draw(scene);
        expectNear(at(64, 64), c.r, c.g, c.b, 3, "tint " + std::to_string(c.tint.r) + "," + std::to_string(c.tint.g) +
                                                     "," + std::to_string(c.tint.b) + " opacity " + std::to_string(c.opacity));
    }
}

TEST_F(GlWindowTest, SpritesLandWhereTheSceneSaysInZOrder) {
    OPEN_WINDOW(128, 128);
    Scene* scene = sceneOn({0, 0, 0, 255}, 128, 128);
    // Red covers 20 to 40 and green 30 to 50, so (37, 37) lies in both. Red is added first but has
    // the higher z, so seeing red there shows that z decides and not the order of adding.
    Sprite* red = spriteAt(solid(20, 20, 255, 0, 0), 30, 30);
    Sprite* green = spriteAt(solid(20, 20, 0, 255, 0), 40, 40);   // overlaps red's top right, drawn below it
    Sprite* corner = spriteAt(solid(10, 10, 0, 0, 255), 0, 0);
    corner->setAnchorPoint(Vec2(0, 0));
    scene->addChild(red, 2);
    scene->addChild(green, 1);
    scene->addChild(corner);
    draw(scene);
    expectNear(at(25, 25), 255, 0, 0, 2, "red alone");
    expectNear(at(37, 37), 255, 0, 0, 2, "red above green");
    expectNear(at(47, 47), 0, 255, 0, 2, "green alone");
    expectNear(at(2, 2), 0, 0, 255, 2, "anchored at the bottom left");
    expectNear(at(12, 12), 0, 0, 0, 2, "outside everything");
}

// A soft-edged opaque red disc whose transparent pixels are black (straight alpha), scaled up with
// linear filtering over green. Premultiplied all the way, every pixel is a blend of red and green; a
// straight-alpha step anywhere darkens the rim (or, with the texture left unpremultiplied, brightens it).
TEST_F(GlWindowTest, ScaledSoftEdgesBlendWithoutADarkFringe) {
    OPEN_WINDOW(160, 160);
    const int n = 16;
    std::vector<uint8_t> px(n * n * 4, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float d = std::hypot(x + 0.5f - n / 2.f, y + 0.5f - n / 2.f);
            // Full alpha up to 5.5 texels from the centre, none from 6.5 on, and a straight ramp
            // between: d = 6 gives 0.5, stored as 128. The disc ends inside the 16-texel square,
            // so its whole rim is soft.
            const float a = std::min(1.f, std::max(0.f, 6.5f - d));
            uint8_t* p = &px[(y * n + x) * 4];
            // Transparent texels stay black, so the linear filter mixes black into the rim; that
            // is harmless only if colour was multiplied by alpha before filtering.
            if (a > 0) p[0] = 255;
            p[3] = uint8_t(std::lround(a * 255));
        }
    Scene* scene = sceneOn({0, 255, 0, 255}, 160, 160);
    Sprite* disc = Sprite::createWithTexture(Texture2D::createWithPixels(n, n, px, 1, false));
    disc->setPosition(Vec2(80, 80));
    // 16 * 9 = 144 pixels centred on 80, which is the range 8 to 152 scanned below. One texel of
    // ramp becomes about nine pixels of rim.
    disc->setScale(9);
    scene->addChild(disc);
    draw(scene);
    // With coverage a, red is 255a and green 255(1 - a), so their sum stays near 255 everywhere.
    // The minimum starts at 510, the largest sum two channels can have, and the maximum at 0.
    int rim = 0, worst = 510, brightest = 0;
    for (int y = 8; y < 152; ++y)
        for (int x = 8; x < 152; ++x) {
            Rgba c = at(x, y);
            if (c.r > 20 && c.g > 20) ++rim;
            worst = std::min(worst, c.r + c.g);
            brightest = std::max(brightest, c.r + c.g);
            EXPECT_LE(c.b, 2);
        }
    // Without enough mixed pixels the two sum checks would prove nothing, since a hard edge passes
    // them too.
    EXPECT_GT(rim, 100) << "the edge should be a soft blend";
    EXPECT_GE(worst, 250) << "red + green dropped at the rim: a dark fringe";
    EXPECT_LE(brightest, 262) << "red + green rose at the rim: straight alpha drawn as premultiplied";
    expectNear(at(80, 80), 255, 0, 0, 2, "centre");
}

TEST_F(GlWindowTest, AdditiveParticlesBrightenWhatIsBelow) {
    OPEN_WINDOW(64, 64);
    Scene* scene = sceneOn({100, 50, 0, 255}, 64, 64);
    Sprite* glow = spriteAt(solid(8, 8, 100, 100, 100, 255), 32, 32);
    glow->setBlendFunc(BlendFunc::ADDITIVE);
    glow->setScale(4);
    scene->addChild(glow);
    draw(scene);
    // Source and background are added: 100 + 100, 50 + 100 and 0 + 100. Ordinary blending of this
    // opaque grey would give 100 in all three channels.
    expectNear(at(32, 32), 200, 150, 100, 3, "added");
}

TEST_F(GlWindowTest, LabelInkStaysInsideItsBoxInItsColour) {
    OPEN_WINDOW(256, 128);
    struct Case { const char* text; int minInk; };
    // No font is named and each text is in a different script, so each has to find its glyphs;
    // minInk is the least number of pixels more than half lit.
    const Case cases[] = {{"Ink Hx", 200}, {"패를 선택", 200}, {"季节卡", 200}, {"Нет", 100}};
    for (const Case& c : cases) {
        Scene* scene = sceneOn({0, 0, 0, 255}, 256, 128);
        Label* label = Label::create(c.text, "", 40);
        ASSERT_NE(label, nullptr);
        label->setTextColor(Color3B(255, 255, 0));
        label->setPosition(Vec2(128, 64));
        scene->addChild(label);
        draw(scene);
        // Window pixels and design units are the same size here, so the box compares directly with
        // pixel coordinates.
        const Rect box = label->getBoundingBox();
        ASSERT_GT(box.size.width, 20) << c.text;
        int ink = 0, strongest = 0;
        Rgba brightest;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x) {
                const Rgba p = at(x, y);
                // Two pixels of slack on each side let smoothed glyph edges spill slightly over
                // the box.
                const bool inside = x >= box.getMinX() - 2 && x <= box.getMaxX() + 2 && y >= box.getMinY() - 2 &&
                                    y <= box.getMaxY() + 2;
                if (!inside) {
                    ASSERT_LE(p.r + p.g + p.b, 6) << c.text << ": ink outside the box at " << x << "," << y;
                    continue;
                }
                if (p.r > 128) ++ink;
                // Edge pixels are mixed with the black background, so only the strongest pixel can
                // be held against the text colour.
                if (p.r + p.g > strongest) strongest = p.r + p.g, brightest = p;
                EXPECT_LE(p.b, 2) << c.text << ": yellow ink over black has no blue";
            }
        EXPECT_GE(ink, c.minInk) << c.text;
        expectNear(brightest, 255, 255, 0, 4, std::string(c.text) + ": solid ink is the text colour");
    }
}

TEST_F(GlWindowTest, LetterboxKeepsTheVisibleShapeInsideBlackBars) {
    OPEN_WINDOW(320, 160);
    // the visible area is 100 x 100 design units: a centred 160 x 160 square in the 320 x 160 framebuffer
    GLView* view = GLView::create(Size(100, 100));
    view->setDesignResolutionSize(100, 100, ResolutionPolicy::FIXED_WIDTH);
    // The visible area was fixed as a square by the call before; widening the frame afterwards
    // makes the bars. The scale is the smaller of 320 / 100 and 160 / 100, so 1.6, giving 160
    // pixels and an origin of (320 - 160) / 2 = 80.
    view->setFrameSize(Size(320, 160));
    view->setFramebufferSize(Size(320, 160));
    Director::getInstance()->setOpenGLView(view);
    const Rect vp = view->getViewportInPixels();
    EXPECT_FLOAT_EQ(vp.origin.x, 80);
    EXPECT_FLOAT_EQ(vp.size.width, 160);
    renderer_->setViewport(Rect(0, 0, 100, 100), 320, 160, vp);
    // No background layer is added, so blue marks what the clear fills inside the viewport, while
    // the bars have to stay black.
    Director::getInstance()->setClearColor(Color4F(0, 0, 1, 1));
    Scene* scene = Scene::create();
    Sprite* corner = spriteAt(solid(10, 10, 255, 0, 0), 0, 0);
    corner->setAnchorPoint(Vec2(0, 0));
    scene->addChild(corner);
    // Centred 30 units left of the visible area and only 10 wide, it lies wholly outside; it is
    // the one sprite counted as culled below.
    Sprite* outside = spriteAt(solid(10, 10, 0, 255, 0), -30, 50);   // in the bar: must not show
    scene->addChild(outside);
    draw(scene);
    expectNear(at(40, 80), 0, 0, 0, 1, "left bar");
    expectNear(at(280, 80), 0, 0, 0, 1, "right bar");
    expectNear(at(160, 80), 0, 0, 255, 1, "clear colour inside");
    // The sprite's 10 units cover pixels 80 to 96 across, so x = 84 is inside it and x = 100 just
    // past it.
    expectNear(at(84, 4), 255, 0, 0, 1, "design (0, 0) is the viewport's corner");
    expectNear(at(100, 4), 0, 0, 255, 1, "10 design units are 16 pixels");
    EXPECT_EQ(renderer_->lastFrameStats().culled, 1u);
}

TEST_F(GlWindowTest, OneDrawCallPerRunOfTextureAndBlend) {
    OPEN_WINDOW(128, 128);
    Texture2D* a = solid(4, 4, 255, 0, 0);
    Texture2D* b = solid(4, 4, 0, 255, 0);
    // A bare scene, since a background layer would add a quad and a draw call to the counts.
    Scene* scene = Scene::create();
    int z = 0;
    auto add = [&](Texture2D* t, int count, const BlendFunc& blend, float x) {
        for (int i = 0; i < count; ++i) {
            Sprite* s = spriteAt(t, x, 10.f + i * 5);
            s->setBlendFunc(blend);
            // A rising z fixes the drawing order to the order of adding, on which the expected
            // runs depend.
            scene->addChild(s, z++);
        }
    };
    add(a, 10, BlendFunc::ALPHA_PREMULTIPLIED, 10);
    add(b, 5, BlendFunc::ALPHA_PREMULTIPLIED, 30);
    add(a, 10, BlendFunc::ALPHA_PREMULTIPLIED, 50);
    add(a, 3, BlendFunc::ADDITIVE, 70);
    add(a, 4, BlendFunc::ALPHA_PREMULTIPLIED, 500);   // off screen: culled, no run of their own
    draw(scene);
    const Renderer::Stats& st = renderer_->lastFrameStats();
    // Runs are a, b, a again, then a with additive blending. The two plain runs of a cannot join
    // because b is drawn between them. The quads are 10 + 5 + 10 + 3 = 28, without the four culled
    // ones.
    EXPECT_EQ(st.drawCalls, 4u);
    EXPECT_EQ(st.quads, 28u);
    EXPECT_EQ(st.culled, 4u);
    expectNear(at(50, 10), 255, 0, 0, 1, "third run drawn");
    expectNear(at(70, 20), 255, 0, 0, 1, "additive run drawn");
}

TEST_F(GlWindowTest, MoreQuadsThanOneBatchAreAllDrawn) {
    OPEN_WINDOW(128, 128);
    Texture2D* t = solid(1, 1, 255, 255, 255);
    Scene* scene = sceneOn({0, 0, 0, 255}, 128, 128);
    // Derived from the renderer's own limit, so a second batch is needed whatever that limit is,
    // as long as the sprites fit the 128 rows.
    const int count = int(GLRenderer::kMaxQuadsPerBatch) + 100;
    for (int i = 0; i < count; ++i) {
        // The half-pixel offset puts each 1 x 1 sprite exactly on one pixel: sprite 130 lands on
        // column 2 of row 1.
        Sprite* s = spriteAt(t, float(i % 128) + 0.5f, float(i / 128) + 0.5f);
        scene->addChild(s);
    }
    draw(scene);
    const int lastRow = (count - 1) / 128;
    expectNear(at(0, lastRow), 255, 255, 255, 1, "a quad of the second batch");
    expectNear(at(127, lastRow + 1), 0, 0, 0, 1, "past the last quad");
    EXPECT_EQ(renderer_->lastFrameStats().drawCalls, 3u) << "the background, then the sprites over two batches";
}

TEST_F(GlWindowTest, ChangedTexturePixelsAreUploadedAgain) {
    OPEN_WINDOW(64, 64);
    Texture2D* t = solid(4, 4, 255, 0, 0);
    // The test uses the texture after frames have run, so it holds its own reference and gives it
    // back at the end.
    t->retain();
    Scene* scene = sceneOn({0, 0, 0, 255}, 64, 64);
    Sprite* s = spriteAt(t, 32, 32);
    s->setScale(8);
    scene->addChild(s);
    draw(scene);
    expectNear(at(32, 32), 255, 0, 0, 1, "first upload");
    const std::vector<uint8_t> blue(4 * 4 * 4, 0);
    std::vector<uint8_t> px = blue;
    // Starts at the blue byte of each pixel and sets it and the alpha after it; red and green keep
    // the zeros copied above.
    for (size_t i = 2; i < px.size(); i += 4) px[i] = 255, px[i + 1] = 255;
    t->updateRegion(0, 0, 4, 4, px.data());
    // The same scene runs again with the same texture object, so only the changed pixels can alter
    // the picture. draw() is not used, hence the explicit read back.
    Director::getInstance()->mainLoop(1.0f / 60);
    ASSERT_TRUE(renderer_->readPixels(pixels_, fbW_, fbH_));
    expectNear(at(32, 32), 0, 0, 255, 1, "after the pixels changed");
    t->release();
}

TEST_F(GlWindowTest, ScreenshotIsTheLastFrameAsAnOpaquePng) {
    OPEN_WINDOW(96, 64);
    const std::string path = ::testing::TempDir() + "gl_shot.png";
    std::remove(path.c_str());
    struct RemoveAtEnd {
        const std::string& path;
        ~RemoveAtEnd() { std::remove(path.c_str()); }
    } removeShot{path};
    EXPECT_FALSE(renderer_->saveScreenshot(path)) << "no frame drawn yet";
    Scene* scene = sceneOn({0, 0, 0, 255}, 96, 64);
    // White at alpha 128 over black gives about 128. Scaled to 16 pixels it covers x 2 to 18 and y
    // 46 to 62.
    Sprite* s = spriteAt(solid(4, 4, 255, 255, 255, 128), 10, 54);   // half transparent, near the top left
    s->setScale(4);
    scene->addChild(s);
    draw(scene);
    ASSERT_TRUE(renderer_->saveScreenshot(path));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Texture2D* png = Texture2D::createWithImageData(bytes.data(), bytes.size(), path);
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(png->getPixelsWide(), 96);
    ASSERT_EQ(png->getPixelsHigh(), 64);
    const uint8_t* img = png->getPixels();
    // Scene y = 54 is row 64 - 1 - 54 = 9 from the top. An upside-down picture would have black
    // there, so this also checks the direction of the rows.
    const uint8_t* top = img + (size_t(64 - 1 - 54) * 96 + 10) * 4;   // PNG rows run top down
    EXPECT_NEAR(top[0], 128, 3);
    // The sprite is half transparent, yet the saved picture must be fully opaque.
    EXPECT_EQ(top[3], 255);
    const uint8_t* bottom = img + (size_t(63) * 96 + 90) * 4;
    EXPECT_EQ(bottom[0], 0);
    EXPECT_FALSE(renderer_->saveScreenshot("/nonexistent-folder/x.png"));
}

TEST_F(GlWindowTest, ATextureTooBigForTheGpuIsSkippedAndTheRestDrawn) {
    OPEN_WINDOW(64, 64);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ASSERT_GT(maxSize, 0);
    Scene* scene = sceneOn({0, 0, 0, 255}, 64, 64);
    // One texel wider than the GPU allows. Centred on the window and stretched to 10 pixels high,
    // it would cover (32, 20) if it were drawn.
    Sprite* huge = spriteAt(solid(maxSize + 1, 1, 255, 255, 255), 32, 20);
    huge->setScaleY(10);
    scene->addChild(huge);
    Sprite* fine = spriteAt(solid(4, 4, 0, 255, 0), 32, 50);
    fine->setScale(4);
    scene->addChild(fine, 1);
    draw(scene);
    // Uploading an oversized texture raises GL_INVALID_VALUE; no such error may be left pending
    // after the frame.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    expectNear(at(32, 20), 0, 0, 0, 1, "the oversized texture draws nothing");
    expectNear(at(32, 50), 0, 255, 0, 1, "the next run is drawn");
}

// On a 2x screen the visible area is half the framebuffer's pixels: sprites are scaled up by the
// viewport, and labels are rasterised at twice their size so their edges stay sharp.
TEST_F(GlWindowTest, HighDpiLabelsAreRasterisedAtTheFramebufferScale) {
    OPEN_WINDOW(256, 128);
    GLView* view = GLView::create(Size(128, 64));
    view->setDesignResolutionSize(128, 64, ResolutionPolicy::FIXED_WIDTH);
    // 256 framebuffer pixels for 128 visible units make the scale of 2 that labels are expected to
    // pick up.
    view->setFramebufferSize(Size(256, 128));
    Director::getInstance()->setOpenGLView(view);
    renderer_->setViewport(Rect(0, 0, 128, 64), 256, 128, view->getViewportInPixels());
    ASSERT_FLOAT_EQ(Label::currentRasterScale(), 2);

    // Returns the share of inked pixels that are fully lit. Stretched glyphs have wide grey edges
    // and so a lower share.
    auto solidInk = [&](float rasterScale) {
        Label::setRasterScaleOverride(rasterScale);
        Scene* scene = sceneOn({0, 0, 0, 255}, 128, 64);
        Label* label = Label::create("Mahjong", "", 20);
        label->setTextColor(Color3B(255, 255, 255));
        label->setPosition(Vec2(64, 32));
        scene->addChild(label);
        draw(scene);
        int solid = 0, partial = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x) {
                const int v = at(x, y).r;
                // Above 235 counts as solid, 21 to 235 as edge, and anything darker as background.
                solid += v > 235;
                partial += v > 20 && v <= 235;
            }
        // The floor of 1 keeps a blank frame from dividing by zero; it then returns 0 and fails
        // the check on the sharp share.
        return double(solid) / std::max(1, solid + partial);
    };
    const double sharp = solidInk(0);     // the default: the framebuffer's scale
    const double blurred = solidInk(1);   // 1x glyphs stretched over 2x pixels
    // The override is shared by all labels, so it must be set back before other tests make theirs.
    Label::setRasterScaleOverride(0);
    EXPECT_GT(sharp, 0.3) << "solid share of the ink at 2x: " << sharp;
    EXPECT_GT(sharp, 2 * blurred) << "solid share of the ink: " << sharp << " against " << blurred << " at 1x";

    Sprite* s = spriteAt(solid(4, 4, 255, 0, 0), 0, 0);    // 4 design units are 8 pixels
    s->setAnchorPoint(Vec2(0, 0));
    Scene* scene = sceneOn({0, 0, 0, 255}, 128, 64);
    scene->addChild(s);
    draw(scene);
    expectNear(at(7, 7), 255, 0, 0, 1, "inside the scaled sprite");
    expectNear(at(9, 9), 0, 0, 0, 1, "past it");
}

// A file's texture gives up its pixels once uploaded; after a lost context it is read again and drawn
// as before.
TEST_F(GlWindowTest, ALostContextComesBackWithTexturesReadFromTheirFiles) {
    OPEN_WINDOW(64, 64);
    Texture2D* t = Director::getInstance()->getTextureCache()->addImage("effect/potal.png");
    ASSERT_NE(t, nullptr);
    Scene* scene = sceneOn({0, 0, 0, 255}, 64, 64);
    Sprite* s = spriteAt(t, 32, 32);
    s->setScale(64.f / t->getPixelsWide());
    scene->addChild(s);
    draw(scene);
    const std::vector<uint8_t> before = pixels_;
    EXPECT_FALSE(t->hasPixels()) << "no CPU copy after the upload";
    const size_t decodes = Texture2D::decodeCount("effect/potal.png");

    // The window's context stays alive; the test calls the renderer's two hooks directly, as if it
    // had been lost and given back.
    renderer_->contextLost();
    EXPECT_EQ(renderer_->getTextureCount(), 0u);
    EXPECT_FALSE(Director::getInstance()->needsFrame());
    ASSERT_TRUE(renderer_->contextRestored());
    EXPECT_TRUE(Director::getInstance()->needsFrame()) << "the restored context asks for a frame";
    Director::getInstance()->mainLoop(1.0f / 60);
    ASSERT_TRUE(renderer_->readPixels(pixels_, fbW_, fbH_));
    // Nothing in the scene moves, so the frame must match byte for byte, without a tolerance.
    EXPECT_EQ(pixels_, before);
    // Exactly one more decode: the pixels were given up after the first upload, so the file has to
    // be read once to upload again.
    EXPECT_EQ(Texture2D::decodeCount("effect/potal.png"), decodes + 1);
    EXPECT_FALSE(t->hasPixels());
}

// A 2x picture on a 1x screen is kept at half its size and still draws the same picture; drawn
// magnified (a zoomed board) it is read again at its full size; on a 2x screen it is kept whole, and
// back on a 1x screen it is halved again. A picture made in memory (a glyph atlas) is never halved.
TEST_F(GlWindowTest, TwoTimesPicturesAreKeptAtTheSizeTheScreenShows) {
    OPEN_WINDOW(256, 256);
    const std::string file = "img/logo_splash.png";
    Texture2D* t = Director::getInstance()->getTextureCache()->addImage(file);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->getScale(), 2);
    const Size full(float(t->getPixelsWide()), float(t->getPixelsHigh()));
    // Rounded up, so an odd side keeps its last column or row: 101 pixels become 51.
    const Size half(std::ceil(full.width / 2), std::ceil(full.height / 2));
    auto drawAt = [&](float scale) {
        Scene* scene = sceneOn({0, 0, 0, 255}, 256, 256);
        Sprite* s = spriteAt(t, 128, 128);
        s->setScale(scale);
        scene->addChild(s);
        draw(scene);
    };
    const float fit = 240 / t->getContentSize().width;        // the whole picture on screen, shrunk

    // With reduction off the picture is stored whole, which gives the reference image for the
    // comparison below.
    renderer_->setTextureReduction(false);
    drawAt(fit);
    EXPECT_EQ(renderer_->getStoredSize(t), full);
    const std::vector<uint8_t> sharp = pixels_;
    renderer_->setTextureReduction(true);
    // Counted after the full copy was loaded. From here the halved copy costs one decode, drawing
    // at scale 1 none, and the return to full size a second one.
    const size_t decodes = Texture2D::decodeCount(file);
    drawAt(fit);
    EXPECT_EQ(renderer_->getStoredSize(t), half) << "a 2x picture on a 1x screen";
    EXPECT_EQ(Texture2D::decodeCount(file), decodes + 1) << "read again to make the smaller copy";
    // The mean difference per byte over the whole frame, so small filtering differences pass but a
    // shifted or wrong picture does not.
    double diff = 0;
    for (size_t i = 0; i < sharp.size(); ++i) diff += std::abs(int(sharp[i]) - int(pixels_[i]));
    EXPECT_LT(diff / double(sharp.size()), 3.0) << "the halved picture draws as the whole one does";

    drawAt(1);                                                  // every stored pixel on one screen pixel
    EXPECT_EQ(renderer_->getStoredSize(t), half);
    // At scale 2 one design unit covers two screen pixels, and only the full picture has two
    // pixels for each unit.
    drawAt(2);                                                  // zoomed: the half copy would blur
    EXPECT_EQ(renderer_->getStoredSize(t), full);
    EXPECT_EQ(Texture2D::decodeCount(file), decodes + 2);

    // a 2x screen: the visible area is 128 design units on 256 pixels
    renderer_->setViewport(Rect(0, 0, 128, 128), 256, 256, Rect(0, 0, 256, 256));
    Texture2D* title = Director::getInstance()->getTextureCache()->addImage("img/logo_title.png");
    ASSERT_NE(title, nullptr);
    Scene* scene = sceneOn({0, 0, 0, 255}, 128, 128);
    Sprite* s = spriteAt(title, 64, 64);
    // Drawn at a tenth of its size and still kept whole: on a 2x screen, shrinking the sprite does
    // not bring on the halving.
    s->setScale(0.1f);
    scene->addChild(s);
    draw(scene);
    EXPECT_EQ(renderer_->getStoredSize(title), Size(float(title->getPixelsWide()), float(title->getPixelsHigh())));
    // 256 units on 256 pixels make it a 1x screen again; the next frame that draws the picture has
    // to halve it.
    renderer_->setViewport(Rect(0, 0, 256, 256), 256, 256, Rect(0, 0, 256, 256));
    drawAt(fit);
    EXPECT_EQ(renderer_->getStoredSize(t), half) << "back on a 1x screen";

    // Declared as a 2x picture and drawn on a 1x screen, so a file's texture like it would be
    // halved.
    Texture2D* made = Texture2D::createWithPixels(64, 64, std::vector<uint8_t>(64 * 64 * 4, 255), 2, true);
    scene = sceneOn({0, 0, 0, 255}, 256, 256);
    scene->addChild(spriteAt(made, 128, 128));
    draw(scene);
    EXPECT_EQ(renderer_->getStoredSize(made), Size(64, 64)) << "pixels made in memory are their only copy";
}
