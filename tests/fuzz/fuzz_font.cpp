// Font files: the check in front of the TrueType reader, then the reader itself on what the check
// let through, as a label uses it (metrics, glyphs rasterised into the atlas at a small and a large
// size, kerning), for characters of the game's scripts, one the font lacks and one past Unicode.
#include <cstddef>
#include <cstdint>

#include "FuzzSetup.h"
#include "engine/core/Ref.h"
#include "engine/render/Font.h"
#include "engine/render/FontCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzSetUpOnce();
    const bool accepted = eng::checkFont(data, size).empty();
    eng::Font* font = eng::Font::getFromData("fuzz.ttf", data, size);
    if (accepted != (font != nullptr)) __builtin_trap();               // the check alone decides
    if (font) {
        static const char32_t text[] = {U'A', U'V', U'g', U' ', U'1', U'\u00e9', U'\u0416', U'\u3042', U'\u6f22',
                                        U'\uac00', 0x1F600, 0x10FFFF, 0x7FFFFFFF};
        for (int px : {11, 120}) {
            eng::FontAtlas* atlas = eng::FontAtlas::get("fuzz.ttf", px);
            if (!atlas) __builtin_trap();
            for (size_t i = 0; i < sizeof text / sizeof text[0]; ++i) {
                atlas->glyph(text[i]);
                if (i > 0) atlas->kerning(text[i - 1], text[i]);
            }
            (void)font->hasGlyph(text[px % 13]);
        }
    }
    eng::Font::purgeCache();
    eng::AutoreleasePool::getInstance()->clear();
    return 0;
}
