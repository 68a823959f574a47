// The particle simulation follows the particle designer's model, so effects look as they did in
// the tool: every particle draws its start values from base +- variance, then moves linearly in
// colour, size, spin and radius over its life, and (gravity mode) integrates its velocity under
// gravity plus radial and tangential acceleration measured from the emitter.
#include "engine/particle/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Gzip.h"
#include "engine/io/Plist.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kGlSrcAlpha = 0x0302, kGlOne = 1;

// Callers hand asInt() a default of -1, which lies outside this set, so a present entry that reads
// as -1 fails the load instead of turning into the default blend.
bool isBlendFactor(int64_t v) {
    return v == 0 || v == 1 || (v >= 0x0300 && v <= 0x0308);
}

// A life that n frames of 1/60 s use up exactly ends in the n-th frame, whatever the rounding.
constexpr float kLifeEpsilon = 1e-5f;

float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

}  // namespace

// Fills the members one by one as it goes, so after a false return the config is half written and
// must be discarded. error may be null.
bool ParticleConfig::read(const plist::Value& d, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!d.isDict()) return fail("top level is not a dictionary");
    // A missing key and a NaN or infinite number both read as the default, so one bad number does
    // not reject the whole effect.
    auto num = [&](const char* key, float def) {
        const plist::Value* v = d.find(key);
        if (!v) return def;
        const double x = v->asDouble(def);
        return std::isfinite(x) ? static_cast<float>(x) : def;
    };
    // Each channel falls back by itself: with prefix startColor and no startColorAlpha entry,
    // alpha takes def.a while red, green and blue still come from the dictionary.
    auto colour = [&](const char* prefix, Color4F def) {
        const std::string p(prefix);
        return Color4F{num((p + "Red").c_str(), def.r), num((p + "Green").c_str(), def.g),
                       num((p + "Blue").c_str(), def.b), num((p + "Alpha").c_str(), def.a)};
    };

    const plist::Value* mp = d.find("maxParticles");
    if (!mp) return fail("no maxParticles");
    const double maxP = mp->asDouble(-1);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // check precedes the cast because converting an out-of-range double to int is undefined.
    // Fractions are cut afterwards: 10.7 becomes 10, while 0.5 is refused.
    if (!(maxP >= 1 && maxP <= kMaxParticles)) return fail("maxParticles out of range 1.." + std::to_string(kMaxParticles));
    maxParticles = static_cast<int>(maxP);

    const int type = static_cast<int>(num("emitterType", 0));
    if (type != 0 && type != 1) return fail("emitterType is neither 0 (gravity) nor 1 (radius)");
    emitterType = type == 0 ? Emitter::Gravity : Emitter::Radius;

    // A duration of -1 means no time limit; update() tests for exactly this value.
    duration = num("duration", -1);
    life = num("particleLifespan", -1);
    lifeVar = num("particleLifespanVariance", 0);
    // The default of -1 lets one test catch both a missing and a negative lifespan. Zero passes,
    // and emit() guards its divisions for that case.
    if (life < 0) return fail("particleLifespan missing or negative");
    angle = num("angle", 0);
    angleVar = num("angleVariance", 0);
    sourcePosition.x = num("sourcePositionx", 0);
    sourcePosition.y = num("sourcePositiony", 0);
    sourcePositionVar.x = num("sourcePositionVariancex", 0);
    sourcePositionVar.y = num("sourcePositionVariancey", 0);
    startColor = colour("startColor", Color4F{1, 1, 1, 1});
    startColorVar = colour("startColorVariance", Color4F{0, 0, 0, 0});
    finishColor = colour("finishColor", Color4F{1, 1, 1, 1});
    finishColorVar = colour("finishColorVariance", Color4F{0, 0, 0, 0});
    startSize = num("startParticleSize", 0);
    startSizeVar = num("startParticleSizeVariance", 0);
    // With -1 as finish size emit() gives the particle no size change, and finishSizeVar is then
    // ignored.
    finishSize = num("finishParticleSize", -1);
    finishSizeVar = num("finishParticleSizeVariance", 0);
    startSpin = num("rotationStart", 0);
    startSpinVar = num("rotationStartVariance", 0);
    endSpin = num("rotationEnd", 0);
    endSpinVar = num("rotationEndVariance", 0);
    gravity.x = num("gravityx", 0);
    gravity.y = num("gravityy", 0);
    speed = num("speed", 0);
    speedVar = num("speedVariance", 0);
    radialAccel = num("radialAcceleration", 0);
    radialAccelVar = num("radialAccelVariance", 0);
    tangentialAccel = num("tangentialAcceleration", 0);
    tangentialAccelVar = num("tangentialAccelVariance", 0);
    if (const plist::Value* v = d.find("rotationIsDir")) rotationIsDir = v->asBool(false);
    // Radius mode runs from maxRadius at birth to minRadius at death. An end radius of -1 means
    // the particle keeps its start radius.
    startRadius = num("maxRadius", 0);
    startRadiusVar = num("maxRadiusVariance", 0);
    endRadius = num("minRadius", -1);
    endRadiusVar = num("minRadiusVariance", 0);
    rotatePerSecond = num("rotatePerSecond", 0);
    rotatePerSecondVar = num("rotatePerSecondVariance", 0);

    // The defaults 1 and 0x0303 apply when the key is absent. Both values are checked as signed
    // 64-bit numbers before narrowing, so a negative or huge one cannot wrap into an accepted
    // factor.
    const int64_t src = d.find("blendFuncSource") ? d.find("blendFuncSource")->asInt(-1) : 1;
    const int64_t dst = d.find("blendFuncDestination") ? d.find("blendFuncDestination")->asInt(-1) : 0x0303;
    if (!isBlendFactor(src) || !isBlendFactor(dst)) return fail("blendFuncSource/Destination is not a GL blend factor");
    blendFunc.src = static_cast<uint32_t>(src);
    blendFunc.dst = static_cast<uint32_t>(dst);

    if (const plist::Value* t = d.find("textureFileName")) textureFileName = t->asString();
    // An empty string is not an error: it skips decoding, and create() then sees no embedded
    // image.
    if (const plist::Value* t = d.find("textureImageData")) {
        // Designers write it as a <string> of base64; a <data> element arrives already decoded.
        if (t->type() == plist::Type::Data) textureImageData = t->str();
        else if (!t->str().empty() && !plist::decodeBase64(t->str(), textureImageData))
            return fail("textureImageData is not base64");
    }
    return true;
}

// Returns null when the file cannot be read, parsed or accepted by ParticleConfig::read(). A
// texture problem is only logged, and the system is still created. The result is autoreleased, so
// a caller that keeps it must retain it or add it to a parent.
ParticleSystemQuad* ParticleSystemQuad::create(const std::string& file) {
    Data data = FileUtils::getInstance()->getDataFromFile(file);
    if (data.isNull()) {
        log("ParticleSystem: %s: file not found", file.c_str());
        return nullptr;
    }
    plist::Result doc = plist::parse(data.getBytes(), data.getSize());
    if (!doc.ok) {
        log("ParticleSystem: %s: %s", file.c_str(), doc.error.c_str());
        return nullptr;
    }
    ParticleConfig config;
    std::string error;
    if (!config.read(doc.value, &error)) {
        log("ParticleSystem: %s: %s", file.c_str(), error.c_str());
        return nullptr;
    }

    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = nullptr;
    std::string why;
    if (!config.textureFileName.empty()) {
        // The texture name is relative to the directory of the particle file. The name check comes
        // first in the condition, so a refused name is not looked up on disk, though it is logged
        // as not found as well.
        const std::string path = FileUtils::directoryOf(file) + config.textureFileName;
        if (FileUtils::isSafeRelativeName(config.textureFileName) && FileUtils::getInstance()->isFileExist(path))
            texture = cache->addImage(path);
        else
            why = "texture " + path + " not found";
    }
    // The embedded image is a fallback, tried when the named file gave no texture. If it decodes,
    // the earlier reason in why is dropped without a log line.
    if (!texture && !config.textureImageData.empty()) {
        // The key is built from the file name, so systems created from the same file share one
        // cached texture.
        texture = embeddedTexture(file + "#textureImageData", config.textureImageData);
        if (!texture) why = "embedded texture cannot be decoded";
    }
    if (!texture)
        log("ParticleSystem: %s: %s; drawing plain squares", file.c_str(), why.empty() ? "no texture given" : why.c_str());
    // This has to come before createWithConfig(), which copies the whole config into the node.
    config.textureImageData.clear();                        // decoded into the cache; no need to keep it

    ParticleSystemQuad* ps = createWithConfig(config, texture);
    // As in the designer, the file's source position is where the emitter sits.
    if (ps) ps->setPosition(config.sourcePosition);
    return ps;
}

// A cached texture is returned without looking at bytes, so a key must stand for one image.
// Whether the data is compressed is found by trying: if gunzip() fails, the bytes are passed on as
// they are.
Texture2D* ParticleSystemQuad::embeddedTexture(const std::string& key, const std::string& bytes) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (Texture2D* known = cache->getTextureForKey(key)) return known;
    const auto* raw = reinterpret_cast<const uint8_t*>(bytes.data());
    std::vector<uint8_t> png;
    if (gunzip(raw, bytes.size(), png)) return cache->addImageData(key, png.data(), png.size());
    return cache->addImageData(key, raw, bytes.size());     // a bare PNG
}

// texture may be null. A failed init deletes the object directly because it has not yet been given
// to the autorelease pool; doing both would free it twice.
ParticleSystemQuad* ParticleSystemQuad::createWithConfig(const ParticleConfig& config, Texture2D* texture) {
    auto* ps = new ParticleSystemQuad();
    if (!ps->initWithConfig(config, texture)) {
        delete ps;
        return nullptr;
    }
    ps->autorelease();
    return ps;
}

bool ParticleSystemQuad::initWithConfig(const ParticleConfig& config, Texture2D* texture) {
    if (!Node::init()) return false;
    // Checked again because a config built in code has not passed through read(). Without it a
    // negative count would become an enormous size_t in the reserve() below.
    if (config.maxParticles < 1 || config.maxParticles > ParticleConfig::kMaxParticles) return false;
    config_ = config;
    texture_ = texture;
    // The node holds its own reference, given back in the destructor, so the texture outlives its
    // removal from the cache.
    if (texture_) texture_->retain();
    // update() stops births at maxParticles, so adding particles there does not reallocate the
    // vector.
    particles_.reserve(static_cast<size_t>(config_.maxParticles));
    setAnchorPoint(Vec2());
    return true;
}

ParticleSystemQuad::~ParticleSystemQuad() {
    if (texture_) texture_->release();
}

void ParticleSystemQuad::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Maps the generator's range onto -1..1, both ends included: its minimum gives -1 and its maximum
// 1. A base of 100 with variance 20 therefore yields 80 to 120.
float ParticleSystemQuad::rnd() {
    return static_cast<float>(rng_() - rng_.min()) / static_cast<float>(rng_.max() - rng_.min()) * 2.f - 1.f;
}

// Starts over at once: live particles vanish, unlike stopSystem(), which lets them finish.
void ParticleSystemQuad::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

// Ends births only. Living particles keep moving in update() until their time runs out, and only
// then can the node remove itself.
void ParticleSystemQuad::stopSystem() {
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0;
}

BlendFunc ParticleSystemQuad::getBlendFunc() const {
    // Pixels and vertex colours are premultiplied, so "source times its alpha" is already done.
    BlendFunc b = config_.blendFunc;
    // Multiplying by alpha again would darken the effect: full red at alpha 0.5 is stored as 0.5
    // and would be blended as 0.25. config_ keeps the factor it was given.
    if (b.src == kGlSrcAlpha) b.src = kGlOne;
    return b;
}

// Appends one particle without checking the limit; update() does that before each call. Positions
// are relative to the node, so living particles follow it when it moves.
void ParticleSystemQuad::emit() {
    const ParticleConfig& c = config_;
    Particle p;
    // A variance larger than the lifespan can draw a negative life: 1 + 1.5 * -1 is -0.5, which
    // becomes 0.
    p.timeToLive = std::max(0.f, c.life + c.lifeVar * rnd());
    p.pos.x = c.sourcePositionVar.x * rnd();
    p.pos.y = c.sourcePositionVar.y * rnd();
    Color4F start{clamp01(c.startColor.r + c.startColorVar.r * rnd()), clamp01(c.startColor.g + c.startColorVar.g * rnd()),
                  clamp01(c.startColor.b + c.startColorVar.b * rnd()), clamp01(c.startColor.a + c.startColorVar.a * rnd())};
    Color4F end{clamp01(c.finishColor.r + c.finishColorVar.r * rnd()), clamp01(c.finishColor.g + c.finishColorVar.g * rnd()),
                clamp01(c.finishColor.b + c.finishColorVar.b * rnd()), clamp01(c.finishColor.a + c.finishColorVar.a * rnd())};
    const float ttl = p.timeToLive > 0 ? p.timeToLive : 1;
    p.color = start;
    // Rates are per second, and both ends were clamped first: alpha from 1 to 0 over 2 s gives
    // -0.5 a second. Clamping afterwards would make the fade reach its end too early or too late.
    p.deltaColor = Color4F{(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl, (end.a - start.a) / ttl};
    const float startSize = std::max(0.f, c.startSize + c.startSizeVar * rnd());
    p.size = startSize;
    if (c.finishSize != -1) p.deltaSize = (std::max(0.f, c.finishSize + c.finishSizeVar * rnd()) - startSize) / ttl;
    const float startSpin = c.startSpin + c.startSpinVar * rnd();
    const float endSpin = c.endSpin + c.endSpinVar * rnd();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / ttl;
    // One angle serves both modes: the launch direction under gravity, the place on the circle in
    // radius mode.
    const float a = (c.angle + c.angleVar * rnd()) * kPi / 180.f;
    if (c.emitterType == ParticleConfig::Emitter::Gravity) {
        const float s = c.speed + c.speedVar * rnd();
        p.dir.x = std::cos(a) * s;
        p.dir.y = std::sin(a) * s;
        p.radialAccel = c.radialAccel + c.radialAccelVar * rnd();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * rnd();
        // Replaces the start spin, but deltaRotation still applies. It is set at birth and does
        // not follow the path as it bends. The sign flips because rotation is clockwise: moving
        // straight up gives -90, which draw() turns into a quarter turn counterclockwise.
        if (c.rotationIsDir) p.rotation = -std::atan2(p.dir.y, p.dir.x) * 180.f / kPi;
    } else {
        const float startRadius = c.startRadius + c.startRadiusVar * rnd();
        const float endRadius = c.endRadius == -1 ? startRadius : c.endRadius + c.endRadiusVar * rnd();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / ttl;
        p.angle = a;
        // Held in radians per second, to be added to p.angle: 180 in the config becomes about
        // 3.14.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * rnd()) * kPi / 180.f;
        // Replaces the position drawn from sourcePositionVar, which has no effect in this mode.
        // The minus signs put angle 0 to the left of the emitter, at (-radius, 0), so the angle
        // points from the particle towards the centre.
        p.pos.x = -std::cos(a) * p.radius;
        p.pos.y = -std::sin(a) * p.radius;
    }
    particles_.push_back(p);
}

void ParticleSystemQuad::update(float dt) {
    if (dt <= 0) return;
    const ParticleConfig& c = config_;
    // Particles alive from an earlier frame move first, then this frame's are born: a particle
    // born now has its full life left, so it lives exactly its lifespan, and a system emitting
    // maxParticles / lifespan a second stays full.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= kLifeEpsilon) {
            // The last particle fills the gap and i stays put, so the moved one still gets its
            // step this frame. Removal is cheap but changes the drawing order.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (c.emitterType == ParticleConfig::Emitter::Gravity) {
            Vec2 radial;
            const float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            // A particle exactly on the emitter has no outward direction; dividing by its zero
            // distance would put NaN into its position for good.
            if (len > 0) { radial.x = p.pos.x / len; radial.y = p.pos.y / len; }
            // The tangential direction is the radial one turned 90 degrees counterclockwise: at
            // (10, 0) the radial is (1, 0), so a tangential acceleration of 5 adds (0, 5).
            const float ax = radial.x * p.radialAccel - radial.y * p.tangentialAccel + c.gravity.x;
            const float ay = radial.y * p.radialAccel + radial.x * p.tangentialAccel + c.gravity.y;
            // Velocity changes before position, so the new speed already counts in this step: from
            // rest, an acceleration of -100 over 0.1 s gives speed -10 and a move of -1. Swapping
            // the two would change every path.
            p.dir.x += ax * dt;
            p.dir.y += ay * dt;
            p.pos.x += p.dir.x * dt;
            p.pos.y += p.dir.y * dt;
        } else {
            // Position is recomputed from angle and radius, not accumulated, so gravity and speed
            // play no part here. A radius that drops below zero carries the particle out on the
            // opposite side.
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos.x = -std::cos(p.angle) * p.radius;
            p.pos.y = -std::sin(p.angle) * p.radius;
        }
        p.color.r = clamp01(p.color.r + p.deltaColor.r * dt);
        p.color.g = clamp01(p.color.g + p.deltaColor.g * dt);
        p.color.b = clamp01(p.color.b + p.deltaColor.b * dt);
        p.color.a = clamp01(p.color.a + p.deltaColor.a * dt);
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    if (active_) {
        const double rate = c.emissionRate();
        if (rate > 0) {
            const double every = 1.0 / rate;
            // Time left over carries into later frames, so the rate holds whatever the frame
            // length: at 40 a second one birth costs 0.025 s, and two frames of 0.02 s give one
            // birth and leave 0.015 s.
            emitCounter_ += dt;
            while (particles_.size() < static_cast<size_t>(c.maxParticles) && emitCounter_ >= every) {
                emit();
                emitCounter_ -= every;
            }
            // A full system banks at most one birth: the particle that dies next is replaced at
            // once, but no burst follows a long full stretch.
            if (particles_.size() >= static_cast<size_t>(c.maxParticles)) emitCounter_ = std::min(emitCounter_, every);
        }
        // Counted after the births, so the frame that reaches the duration still emits.
        elapsed_ += dt;
        if (c.duration != -1 && elapsed_ >= c.duration) stopSystem();
    }

    // Removal may drop the last reference and destroy this node, so nothing after this block may
    // touch a member.
    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && getParent()) {
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystemQuad::draw(Renderer* renderer, const AffineTransform& nodeToWorld) {
    if (!renderer || particles_.empty()) return;
    const float opacity = getDisplayedOpacity() / 255.f;
    // quads_ is a member so that its memory is reused from frame to frame.
    quads_.resize(particles_.size());
    for (size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        const float h = p.size * 0.5f;
        const float r = -p.rotation * kPi / 180.f;             // clockwise degrees on screen
        const float cr = std::cos(r), sr = std::sin(r);
        // Turns the corner about the particle's centre, moves it to the particle's place in the
        // node, then applies the node's transform, so scaling or turning the node affects the
        // whole effect.
        auto corner = [&](float dx, float dy) {
            Vec2 local;
            local.x = p.pos.x + dx * cr - dy * sr;
            local.y = p.pos.y + dx * sr + dy * cr;
            return nodeToWorld.apply(local);
        };
        // Colour is multiplied by the combined alpha, as getBlendFunc() expects. Red 1 and alpha
        // 0.5 at node opacity 128 give a red byte of 64. Components stay within 0..1 through the
        // clamps in emit() and update(), so adding 0.5 rounds without overflowing a byte.
        const float a = p.color.a * opacity;
        Color4B col{static_cast<uint8_t>(p.color.r * a * 255.f + 0.5f), static_cast<uint8_t>(p.color.g * a * 255.f + 0.5f),
                    static_cast<uint8_t>(p.color.b * a * 255.f + 0.5f), static_cast<uint8_t>(a * 255.f + 0.5f)};
        Quad& q = quads_[i];
        // The texture's v runs downwards, so the bottom corners take 1 and the top ones 0.
        auto set = [&](V3F_C4B_T2F& v, float dx, float dy, float u, float vv) {
            Vec2 w = corner(dx, dy);
            v.x = w.x; v.y = w.y; v.color = col; v.u = u; v.v = vv;
        };
        set(q.bl, -h, -h, 0, 1);
        set(q.br, h, -h, 1, 1);
        set(q.tl, -h, h, 0, 0);
        set(q.tr, h, h, 1, 0);
    }
    // All particles go out in one call with a shared texture and blend. texture_ may be null here,
    // the plain squares case logged by create().
    renderer->drawQuads(texture_, getBlendFunc(), quads_.data(), quads_.size());
}

}  // namespace eng
