#pragma once
// Particle effects from particle-designer property lists. Two emitter kinds: gravity (particles
// fly from the source with a speed and an angle, pulled by gravity, radial and tangential
// acceleration) and radius (particles circle the source, their radius moving from the start
// radius to the end radius). Every quantity has a variance: a value is base + variance * r with
// r uniform in [-1, 1]. The emission rate is maxParticles / particleLifespan; duration -1 emits
// for ever. Particles live in the node's own space, so they move with it. The simulation runs in
// update(); drawing hands one quad per particle to the renderer with the file's blend function.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace eng {

class Texture2D;
namespace plist { class Value; }

struct ParticleConfig {
    enum class Emitter { Gravity = 0, Radius = 1 };
    Emitter emitterType = Emitter::Gravity;
    int maxParticles = 0;
    float duration = -1;                                    // seconds; -1 endless
    float life = 0, lifeVar = 0;
    float angle = 0, angleVar = 0;                          // degrees, counter-clockwise from +x
    Vec2 sourcePosition, sourcePositionVar;
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
    Color4F finishColor{1, 1, 1, 1}, finishColorVar{0, 0, 0, 0};
    float startSize = 0, startSizeVar = 0;
    float finishSize = -1, finishSizeVar = 0;               // -1: keeps the start size
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;   // degrees
    // gravity mode
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    bool rotationIsDir = false;
    // radius mode
    float startRadius = 0, startRadiusVar = 0;
    float endRadius = -1, endRadiusVar = 0;                 // -1: keeps the start radius
    float rotatePerSecond = 0, rotatePerSecondVar = 0;      // degrees
    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;   // as written in the file
    std::string textureFileName;                            // relative to the plist's folder
    std::string textureImageData;                           // gzip'd picture bytes (base64 decoded)

    float emissionRate() const { return life > 0 ? maxParticles / life : 0; }
    // Reads the dictionary of a particle plist. False and *error set when a required value is
    // missing or out of range (maxParticles in 1..kMaxParticles, a lifespan that is not negative).
    bool read(const plist::Value& dict, std::string* error);
    static constexpr int kMaxParticles = 10000;
};

class ParticleSystemQuad : public Node {
public:
    // Reads the file through FileUtils; nullptr and one log line when it is missing or malformed.
    // A missing texture is logged and the particles draw as white squares.
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* createWithConfig(const ParticleConfig& config, Texture2D* texture);
    // The picture a definition carries itself (textureImageData, base64 decoded: gzip'd or bare PNG
    // bytes), decoded into the texture cache under `key`; nullptr when it does not decode.
    static Texture2D* embeddedTexture(const std::string& key, const std::string& bytes);
    ~ParticleSystemQuad() override;

    void resetSystem();                                     // clears particles and emits from the start
    void stopSystem();                                      // stops emitting; live particles run out
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    void setAutoRemoveOnFinish(bool v) { autoRemoveOnFinish_ = v; }   // leave the parent when done
    const ParticleConfig& getConfig() const { return config_; }
    Texture2D* getTexture() const { return texture_; }
    BlendFunc getBlendFunc() const;                         // what drawing uses (premultiplied form)
    void setSeed(uint32_t seed) { rng_.seed(seed); }        // variances draw from the system's own generator

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& nodeToWorld) override;

    struct Particle {
        Vec2 pos, startPos;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0, rotation = 0, deltaRotation = 0, timeToLive = 0;
        Vec2 dir; float radialAccel = 0, tangentialAccel = 0;       // gravity mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;   // radius mode
    };
    const std::vector<Particle>& particles() const { return particles_; }

protected:
    bool initWithConfig(const ParticleConfig& config, Texture2D* texture);

private:
    void emit();
    float rnd();                                            // uniform in [-1, 1]

    ParticleConfig config_;
    Texture2D* texture_ = nullptr;                          // retained
    std::vector<Particle> particles_;
    std::vector<Quad> quads_;
    std::minstd_rand rng_{12345u};
    bool active_ = true, autoRemoveOnFinish_ = false;
    double elapsed_ = 0, emitCounter_ = 0;
};

}  // namespace eng
