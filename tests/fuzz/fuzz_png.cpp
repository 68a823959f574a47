// Pictures: PNG decoding as every texture is made (stb_image behind Texture2D) and the reader of
// the picture's own scale note (a tEXt chunk read before decoding).
#include <cstddef>
#include <cstdint>

#include "FuzzSetup.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUpOnce();
    const float scale = eng::Texture2D::readPngScale(data, size);
    if (!(scale > 0 && scale <= 64)) __builtin_trap();
    if (eng::Texture2D* t = eng::Texture2D::createWithImageData(data, size, "fuzz.png")) {
        if (t->getPixelsWide() <= 0 || t->getPixelsHigh() <= 0 || t->getPixelsWide() > 8192 || t->getPixelsHigh() > 8192)
            __builtin_trap();
    }
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}
