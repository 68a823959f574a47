// The picture a particle definition carries itself: textureImageData is base64 of a gzip'd (or a
// bare) PNG. The first byte of an input says what the rest is: even, the base64 text as it stands
// in the file; odd, the bytes it decodes to (so the gzip framing and the picture are reached
// without the fuzzer having to learn base64 first).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSetup.h"
#include "engine/core/Ref.h"
#include "engine/io/Gzip.h"
#include "engine/io/Plist.h"
#include "engine/particle/ParticleSystemQuad.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUpOnce();
    if (size < 1) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        std::string decoded;
        if (!eng::plist::decodeBase64(bytes, decoded)) return 0;
        bytes.swap(decoded);
    }
    std::vector<uint8_t> inflated;
    if (eng::gunzip(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), inflated, 1u << 20) &&
        inflated.size() > (1u << 20))
        __builtin_trap();                                               // the limit holds
    if (eng::Texture2D* t = eng::ParticleSystemQuad::embeddedTexture("fuzz.plist#textureImageData", bytes)) {
        eng::ParticleConfig config;
        config.maxParticles = 8;
        config.life = 1;
        if (eng::ParticleSystemQuad* ps = eng::ParticleSystemQuad::createWithConfig(config, t)) ps->update(0.1f);
    }
    eng::AutoreleasePool::getInstance()->clear();
    eng::Director::getInstance()->getTextureCache()->removeAllTextures();
    return 0;
}
