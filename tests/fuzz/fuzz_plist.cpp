// Property lists from outside the program: the strict XML reader, then the two readers that take
// its result, particle definitions and sprite-frame atlases (whose texture names resolve against
// the test pictures, so frame rectangles are checked against a real texture size).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSetup.h"
#include "engine/core/Ref.h"
#include "engine/io/Plist.h"
#include "engine/particle/ParticleSystemQuad.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUpOnce();
    eng::plist::Limits limits;
    limits.maxBytes = 1u << 20;
    const eng::plist::Result doc = eng::plist::parse(data, size, limits);
    if (!doc.ok) {
        if (doc.error.empty()) __builtin_trap();                         // a refusal always says why
        return 0;
    }
    eng::ParticleConfig config;
    std::string error;
    if (config.read(doc.value, &error)) {
        if (eng::ParticleSystemQuad* ps = eng::ParticleSystemQuad::createWithConfig(config, nullptr)) {
            for (int i = 0; i < 5; ++i) ps->update(0.1f);
        }
    }
    auto* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithData("img/fuzz.plist", data, size);
    frames->removeSpriteFrames();
    eng::AutoreleasePool::getInstance()->clear();
    eng::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    return 0;
}
