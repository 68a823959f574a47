/*
 * Checks particle effects against figures worked out by hand. Effects come from plist files or
 * from configs built in the test, are stepped with run(), and are then read back through their
 * live particles. Emission is maxParticles divided by life, so the one-particle tests first run
 * for a whole life until the particle is born, and measure its motion from there. Drawing is read
 * back from a recording renderer, and the last test covers gzip inflation, with no particles
 * involved.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DataFixture.h"
#include "engine/io/Gzip.h"
#include "engine/io/Plist.h"
#include "engine/particle/ParticleSystemQuad.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Texture2D.h"

using namespace eng;

namespace {

constexpr float kDt = 1.f / 60;

// Rounds to the nearest whole frame, so 0.1 s is 6 updates and 0.05 s is 3. A plain cast would
// lose a frame whenever the float quotient came out just under a whole number.
void run(ParticleSystemQuad* ps, float seconds) {
    const int frames = static_cast<int>(std::lround(seconds / kDt));
    for (int i = 0; i < frames; ++i) ps->update(kDt);
}

// One particle at a time, no variance: its path can be checked against the model.
ParticleConfig single(ParticleConfig::Emitter type) {
    ParticleConfig c;
    c.emitterType = type;
    // One particle over a life of 1 s gives a rate of 1 per second. A test that changes
    // maxParticles or life changes the moment of the first birth too.
    c.maxParticles = 1;
    c.life = 1;
    // A duration of -1 means the system never stops emitting by itself.
    c.duration = -1;
    return c;
}

}  // namespace

TEST_F(DataTest, ReadsAGravityEffectWithItsTexture) {
    ParticleSystemQuad* ps = ParticleSystemQuad::create("effect/burst.plist");
    ASSERT_NE(ps, nullptr);
    const ParticleConfig& c = ps->getConfig();
    EXPECT_EQ(c.emitterType, ParticleConfig::Emitter::Gravity);
    EXPECT_EQ(c.maxParticles, 50);
    // The rate is derived, not read: 50 particles over a lifespan of 0.5 s make 100 per second.
    EXPECT_FLOAT_EQ(c.emissionRate(), 100);
    EXPECT_FLOAT_EQ(c.duration, 0.2f);
    EXPECT_FLOAT_EQ(c.gravity.y, -400);
    EXPECT_FLOAT_EQ(c.startColor.g, 0.8f);
    EXPECT_FLOAT_EQ(c.startColorVar.b, 0.1f);
    EXPECT_FLOAT_EQ(c.finishColor.a, 0);
    EXPECT_FLOAT_EQ(c.endSpin, 180);
    // The effect must use the very object the texture cache holds under this key, not a private
    // copy.
    EXPECT_EQ(ps->getTexture(), Director::getInstance()->getTextureCache()->getTextureForKey("effect/spark.png"));
    EXPECT_EQ(ps->getPosition(), Vec2(100, 50));                         // the file's source position
    // SRC_ALPHA on premultiplied pixels is ONE; the destination stays as written.
    EXPECT_EQ(ps->getBlendFunc().src, gl::ONE);
    EXPECT_EQ(ps->getBlendFunc().dst, gl::ONE);
    EXPECT_TRUE(logs.empty());
}

TEST_F(DataTest, EmitsAtItsRateStopsAfterItsDurationAndRunsOut) {
    ParticleSystemQuad* ps = ParticleSystemQuad::create("effect/burst.plist");
    ASSERT_NE(ps, nullptr);
    // 6 frames at 100 per second make 10 births. The tolerance of one leaves room for how the
    // fractions of 1.67 births per frame add up.
    run(ps, 0.1f);
    EXPECT_NEAR(static_cast<double>(ps->getParticleCount()), 10, 1);     // 100 per second
    EXPECT_TRUE(ps->isActive());
    run(ps, 0.1f);
    EXPECT_FALSE(ps->isActive());                                        // duration 0.2 s
    const size_t emitted = ps->getParticleCount();
    EXPECT_NEAR(static_cast<double>(emitted), 20, 1);
    // The bound is an upper one because particles may die in this stretch, while any birth would
    // be an error.
    run(ps, 0.1f);
    EXPECT_LE(ps->getParticleCount(), emitted);                          // no more are born
    // With the 0.1 s before it, 0.6 s have passed since emission ended, longer than the 0.5 s
    // lifespan, so even the last particle born is gone.
    run(ps, 0.5f);                                                       // lifespan 0.5 s
    EXPECT_EQ(ps->getParticleCount(), 0u);

    // A system that has run out can be used again: the reset makes it active and restarts its
    // emission time.
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    run(ps, 0.05f);
    EXPECT_GT(ps->getParticleCount(), 0u);
    // Stopping by hand has the same effect on births as reaching the duration: none follow, and
    // the live particles are left to run out.
    ps->stopSystem();
    const size_t live = ps->getParticleCount();
    run(ps, 0.1f);
    EXPECT_LE(ps->getParticleCount(), live);
    EXPECT_FALSE(ps->isActive());
}

TEST_F(DataTest, EndlessSystemKeepsEmittingUpToItsMaximum) {
    ParticleConfig c = single(ParticleConfig::Emitter::Gravity);
    c.maxParticles = 5;
    c.life = 0.5f;                                                       // 10 per second
    ParticleSystemQuad* ps = ParticleSystemQuad::createWithConfig(c, nullptr);
    ASSERT_NE(ps, nullptr);
    // 10 s at 10 per second would be 100 births, so the count shows that the maximum holds and
    // that dead particles are replaced.
    run(ps, 10);
    EXPECT_TRUE(ps->isActive());
    EXPECT_EQ(ps->getParticleCount(), 5u);
}

TEST_F(DataTest, GravityParticleFollowsItsSpeedAngleAndGravity) {
    ParticleConfig c = single(ParticleConfig::Emitter::Gravity);
    // Angles are in degrees counted from the x axis, so 90 points straight up and the whole speed
    // goes into y.
    c.angle = 90;
    c.speed = 100;
    c.gravity = Vec2(0, -100);
    c.life = 2;
    ParticleSystemQuad* ps = ParticleSystemQuad::createWithConfig(c, nullptr);
    ASSERT_NE(ps, nullptr);
    // Rate 0.5 per second: the first particle is born once 2 s have been counted.
    run(ps, 2);
    // Asserted rather than expected, because the lines below index the first particle and would
    // read past the end of an empty list.
    ASSERT_EQ(ps->getParticleCount(), 1u);
    run(ps, 0.5f);
    const auto& p = ps->particles()[0];
    // The cosine of 90 degrees is not exactly zero in float, hence a tolerance here too.
    EXPECT_NEAR(p.pos.x, 0, 1e-3);
    EXPECT_NEAR(p.dir.y, 50, 0.01);                                      // 100 - 100 * 0.5
    // The wide tolerance is for stepwise integration. If velocity is updated before position, 30
    // steps of 1/60 s end about 0.4 below the exact curve.
    EXPECT_NEAR(p.pos.y, 100 * 0.5 - 0.5 * 100 * 0.25, 1.0);             // about 37.5
}

TEST_F(DataTest, ColourSizeAndSpinMoveLinearlyOverLife) {
    ParticleConfig c = single(ParticleConfig::Emitter::Gravity);
    c.startSize = 16;
    c.finishSize = 4;
    c.startSpin = 0;
    c.endSpin = 90;
    c.startColor = Color4F(1, 0, 0, 1);
    c.finishColor = Color4F(0, 0, 1, 0);
    ParticleSystemQuad* ps = ParticleSystemQuad::createWithConfig(c, nullptr);
    run(ps, 1);                                                          // born now (rate 1 per second)
    ASSERT_EQ(ps->getParticleCount(), 1u);
    // Half of the 1 s life, so each value below is the midpoint of its start and end: size (16 +
    // 4) / 2 = 10, spin 90 / 2 = 45, and each changing colour channel 0.5.
    run(ps, 0.5f);
    const auto& p = ps->particles()[0];
    EXPECT_NEAR(p.size, 10, 0.01);
    EXPECT_NEAR(p.rotation, 45, 0.01);
    EXPECT_NEAR(p.color.r, 0.5, 0.01);
    EXPECT_NEAR(p.color.b, 0.5, 0.01);
    EXPECT_NEAR(p.color.a, 0.5, 0.01);
}

TEST_F(DataTest, VariancesSpreadStartValuesWithinTheirBounds) {
    ParticleConfig c = single(ParticleConfig::Emitter::Gravity);
    c.maxParticles = 200;
    c.life = 10;                                                         // 20 per second, all still alive
    c.startSize = 10;
    c.startSizeVar = 4;
    c.sourcePositionVar = Vec2(5, 0);
    ParticleSystemQuad* ps = ParticleSystemQuad::createWithConfig(c, nullptr);
    // 100 steps of 0.05 s make 5 s, half of the 10 s life, so nothing born here has died yet and
    // the count equals the births.
    for (int i = 0; i < 100; ++i) ps->update(0.05f);                     // about 100 born in 5 s
    ASSERT_GT(ps->getParticleCount(), 90u);
    // The limits start beyond any real value, so the first particle replaces both ends.
    float lo = 1e9f, hi = -1e9f, xlo = 1e9f, xhi = -1e9f;
    for (const auto& p : ps->particles()) {
        lo = std::min(lo, p.size + 0.f);
        hi = std::max(hi, p.size + 0.f);
        xlo = std::min(xlo, p.pos.x);
        xhi = std::max(xhi, p.pos.x);
    }
    // A start size of 10 with a variance of 4 allows 6 to 14.
    EXPECT_GE(lo, 6);
    EXPECT_LE(hi, 14);
    // The outer quarters of the range, 6 to 8 and 12 to 14, must both be hit. With more than 90
    // evenly spread draws a miss is next to impossible.
    EXPECT_LT(lo, 8);                                                    // really spread, not constant
    EXPECT_GT(hi, 12);
    // The source variance of 5 in x allows -5 to 5. The config sets no speed or gravity, so the
    // particles stay where they were born.
    EXPECT_GE(xlo, -5);
    EXPECT_LE(xhi, 5);
    // The extra 0.001 absorbs float rounding when both ends come close to their limits.
    EXPECT_LT(xhi - xlo, 10.001f);
    EXPECT_GT(xhi - xlo, 5);
}

TEST_F(DataTest, RadiusEffectWithEmbeddedTextureCirclesAndShrinks) {
    ParticleSystemQuad* ps = ParticleSystemQuad::create("effect/ring.plist");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->getTexture(), nullptr);                                // decoded from textureImageData
    EXPECT_EQ(ps->getTexture()->getPixelsWide(), 2);
    // Pixels are four bytes each in the order red, green, blue, alpha, so indexes 0 and 1 are the
    // red and green of the first pixel.
    EXPECT_EQ(ps->getTexture()->getPixels()[0], 255);                    // red
    EXPECT_EQ(ps->getTexture()->getPixels()[1], 0);
    EXPECT_EQ(ps->getConfig().emitterType, ParticleConfig::Emitter::Radius);
    EXPECT_FLOAT_EQ(ps->getConfig().duration, -1);
    EXPECT_EQ(ps->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    // The streamed logs.front() is evaluated only if the expectation fails, which is when there is
    // a line to show.
    EXPECT_TRUE(logs.empty()) << logs.front();

    ParticleConfig c = single(ParticleConfig::Emitter::Radius);
    c.startRadius = 40;
    c.endRadius = 10;
    c.rotatePerSecond = 90;
    ParticleSystemQuad* one = ParticleSystemQuad::createWithConfig(c, nullptr);
    run(one, 1);
    ASSERT_EQ(one->getParticleCount(), 1u);
    // The angle at birth is kept as the base, so the check below measures only the turning and
    // does not depend on where the particle started.
    const float a0 = one->particles()[0].angle;
    run(one, 0.5f);
    const auto& p = one->particles()[0];
    // Halfway through its life the radius is midway between 40 and 10. The distance from the
    // origin is used because it is the same at any angle.
    EXPECT_NEAR(std::hypot(p.pos.x, p.pos.y), 25, 0.1);
    EXPECT_NEAR(p.angle - a0, 3.14159265 / 4, 1e-3);                     // 45 degrees in 0.5 s
}

TEST_F(DataTest, DrawsOneQuadPerParticleInOneCall) {
    ParticleSystemQuad* ps = ParticleSystemQuad::create("effect/burst.plist");
    ASSERT_NE(ps, nullptr);
    run(ps, 0.1f);
    NullRenderer r;
    // Without recording there would be no batches and quads to inspect after the frame.
    r.setRecording(true);
    r.beginFrame(Color4F(0, 0, 0, 1));
    AffineTransform world;
    // Moving in x alone shows that the transform is applied: the quad's centre must shift by 10 in
    // x and not at all in y.
    world.tx = 10;
    ps->draw(&r, world);
    r.endFrame();
    EXPECT_EQ(r.lastFrameStats().quads, ps->getParticleCount());
    // The quads share one texture and one blend function, so nothing forces the batch to split.
    EXPECT_EQ(r.lastFrameStats().drawCalls, 1u);
    ASSERT_EQ(r.batches().size(), 1u);
    EXPECT_EQ(r.batches()[0].texture, ps->getTexture());
    EXPECT_EQ(r.batches()[0].blend, ps->getBlendFunc());
    // Each quad is a square of the particle's size around its position, moved by the transform.
    const auto& p = ps->particles()[0];
    const Quad& q = r.quads()[0];
    // The midpoint of two opposite corners is the centre of the square however the particle is
    // turned.
    EXPECT_NEAR((q.bl.x + q.tr.x) / 2, p.pos.x + 10, 1e-3);
    EXPECT_NEAR((q.bl.y + q.tr.y) / 2, p.pos.y, 1e-3);
    // The diagonal of a square is its side times the root of 2, and unlike its width in x it does
    // not change with rotation.
    EXPECT_NEAR(std::hypot(q.tr.x - q.bl.x, q.tr.y - q.bl.y), p.size * std::sqrt(2.f), 1e-2);
    // Premultiplied colour: no channel above alpha.
    EXPECT_LE(q.bl.color.r, q.bl.color.a);
}

TEST_F(DataTest, MalformedParticleFilesAreRefusedWithAReason) {
    auto config = [](const std::string& entries) {
        // Wraps the entries in the smallest plist that parses, so that a row holds nothing but the
        // keys it is about.
        return plist::parse("<plist><dict>" + entries + "</dict></plist>");
    };
    // The two entries a config cannot do without. Rows that add to them have exactly one thing
    // wrong.
    const std::string ok = "<key>maxParticles</key><integer>10</integer><key>particleLifespan</key><real>1</real>";
    struct Case { const char* name; std::string entries; const char* reason; } cases[] = {
        {"no max", "<key>particleLifespan</key><real>1</real>", "maxParticles"},
        {"max zero", "<key>maxParticles</key><integer>0</integer><key>particleLifespan</key><real>1</real>", "maxParticles"},
        {"max huge", "<key>maxParticles</key><integer>1000000</integer><key>particleLifespan</key><real>1</real>", "maxParticles"},
        {"no life", "<key>maxParticles</key><integer>10</integer>", "particleLifespan"},
        {"negative life", "<key>maxParticles</key><integer>10</integer><key>particleLifespan</key><real>-1</real>", "particleLifespan"},
        {"emitter 2", ok + "<key>emitterType</key><integer>2</integer>", "emitterType"},
        {"blend 5", ok + "<key>blendFuncSource</key><integer>5</integer>", "blend"},
        {"bad base64", ok + "<key>textureImageData</key><string>@@@</string>", "base64"},
    };
    for (const auto& c : cases) {
        auto doc = config(c.entries);
        // The text must parse as a plist first. Otherwise a typing mistake in a row would pass for
        // a refusal by the config.
        ASSERT_TRUE(doc.ok) << c.name << ": " << doc.error;
        // Config and error are new for each row, so a reason left by the row before cannot satisfy
        // the check.
        ParticleConfig pc;
        std::string error;
        EXPECT_FALSE(pc.read(doc.value, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    ParticleConfig pc;
    std::string error;
    // The base entries alone are accepted, which shows that the added entry caused the refusals
    // above.
    EXPECT_TRUE(pc.read(config(ok).value, &error)) << error;

    EXPECT_EQ(ParticleSystemQuad::create("effect/none.plist"), nullptr);
    EXPECT_EQ(ParticleSystemQuad::create("img/ui.plist"), nullptr);      // a plist, but no particles
    // One line per failed create. The lines are then looked up by position, so the order of the
    // two calls matters.
    ASSERT_EQ(logsFrom("ParticleSystem").size(), 2u);
    EXPECT_NE(logs[0].find("effect/none.plist"), std::string::npos);
    EXPECT_NE(logs[1].find("img/ui.plist"), std::string::npos);
}

TEST(Gzip, InflatesWholeMembersOnly) {
    // gzip of "hello hello hello\n" (mtime 0), as Python's gzip.compress writes it.
    const uint8_t gz[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xcb, 0x48, 0xcd, 0xc9, 0xc9,
                          0x57, 0xc8, 0x40, 0x90, 0x5c, 0x00, 0x3b, 0x7c, 0x8a, 0xdf, 0x12, 0x00, 0x00, 0x00};
    std::vector<uint8_t> out;
    ASSERT_TRUE(gunzip(gz, sizeof gz, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "hello hello hello\n");
    std::vector<uint8_t> bad(gz, gz + sizeof gz);
    // A gzip member ends with four bytes of CRC and four of length, so the sixth byte from the end
    // lies inside the CRC.
    bad[sizeof gz - 6] ^= 1;                                             // CRC
    EXPECT_FALSE(gunzip(bad.data(), bad.size(), out));
    EXPECT_FALSE(gunzip(gz, sizeof gz - 1, out));                        // truncated
    // The text inflates to 18 bytes, over the limit of 4 given as the last argument.
    EXPECT_FALSE(gunzip(gz, sizeof gz, out, 4));                         // larger than allowed
    // Restores the good bytes first, so that the next refusal comes from the header and not from
    // the CRC damaged above.
    bad.assign(gz, gz + sizeof gz);
    bad[1] = 0;                                                          // not gzip
    EXPECT_FALSE(gunzip(bad.data(), bad.size(), out));
}
