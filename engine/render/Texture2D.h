#pragma once
// A picture: RGBA8 pixels with premultiplied alpha, plus the handle the renderer keeps for its GPU
// copy. A texture knows its scale (pixels per design unit), so a picture authored at 2x has half its
// pixel size in design units; PNGs declare it in a tEXt chunk "eng.scale".
//
// A picture that can be read again (a data file, or an embedded PNG whose bytes it keeps) gives up
// its pixels once the renderer has uploaded them, and decodes them again only when the renderer asks
// (a lost GL context). A picture made from pixels (a glyph atlas) keeps them: they are its only copy.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

class Texture2D : public Ref {
public:
    // Autoreleased. rgba holds w * h * 4 bytes; straight alpha is premultiplied here.
    static Texture2D* createWithPixels(int w, int h, std::vector<uint8_t> rgba, float scale, bool premultiplied);
    // Decodes a PNG (or any format stb_image reads); nullptr and a log line naming `nameForLog` on failure.
    static Texture2D* createWithImageData(const uint8_t* bytes, size_t size, const std::string& nameForLog);
    // The same in two halves, so the decoding can run on another thread: decode touches nothing
    // shared; createDecoded (on the main thread) makes the texture, or logs decoded.error.
    struct Decoded {
        int width = 0, height = 0;
        float scale = 1;
        std::vector<uint8_t> rgba;                          // premultiplied
        std::string error;                                  // why there is no picture
        // the picture halved (reducePixels by 2), made on the decoding thread for a 2x picture that a
        // 1x screen will show at half its size; empty when not made
        int halfWidth = 0, halfHeight = 0;
        std::vector<uint8_t> half;
    };
    static Decoded decode(const uint8_t* bytes, size_t size);
    static Texture2D* createDecoded(Decoded decoded, const std::string& nameForLog);
    ~Texture2D() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    float getScale() const { return scale_; }
    Size getContentSize() const;                            // design units: pixels / scale
    // nullptr after the pixels were handed to the renderer and dropped; ensurePixels brings them back.
    const uint8_t* getPixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }
    bool hasPixels() const { return !pixels_.empty(); }
    // Decodes the pixels again from where they came from when they were dropped; false (one log line)
    // when they cannot be had (the file went or changed size).
    bool ensurePixels();
    // The halved copy made with the decoding (Decoded::half), until the upload; nullptr when none.
    const uint8_t* getHalfPixels(int& w, int& h) const {
        w = halfWidth_;
        h = halfHeight_;
        return half_.empty() ? nullptr : half_.data();
    }
    // The renderer has its own copy now: pixels that can be read again are dropped (and any halved copy).
    void didUpload();
    bool canReload() const { return source_ != Source::Pixels; }
    // Where a reload reads from: a data file through FileUtils, or a copy of the encoded bytes.
    void setReloadFromFile(const std::string& path);
    void setReloadFromBytes(std::vector<uint8_t> encoded);
    void updateRegion(int x, int y, int w, int h, const uint8_t* rgba);   // premultiplied rows, clipped
    uint32_t getVersion() const { return version_; }
    bool hasPremultipliedAlpha() const { return true; }
    const std::string& getPath() const { return path_; }    // the cache key, "" when made from pixels
    void setPath(const std::string& path) { path_ = path; }

    // The picture at 1/factor of its size in each direction (factor a power of two), halved that many
    // times, each pixel the mean of the 2 x 2 block it stands for (a block cut by an odd edge averages
    // what it holds): premultiplied pixels stay premultiplied. Sizes round up.
    static std::vector<uint8_t> reducePixels(const uint8_t* rgba, int w, int h, int factor, int& outW, int& outH);

    // The scale a PNG declares in a tEXt chunk "eng.scale"; `def` when absent or not a positive number.
    static float readPngScale(const uint8_t* bytes, size_t size, float def = 1);
    // How many times pictures of this name were decoded in this process (loads and reloads).
    static size_t decodeCount(const std::string& name);
    static std::vector<std::pair<std::string, size_t>> decodeCounts();   // every name, sorted

    uintptr_t rendererHandle = 0;
    static std::function<void(Texture2D*)> onDestroy;       // the renderer frees its copy

private:
    Texture2D() = default;
    int width_ = 0, height_ = 0;
    float scale_ = 1;
    enum class Source { Pixels, File, Bytes };
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> half_;
    int halfWidth_ = 0, halfHeight_ = 0;
    uint32_t version_ = 1;
    std::string path_;
    Source source_ = Source::Pixels;
    std::string file_;                                      // Source::File
    std::vector<uint8_t> encoded_;                          // Source::Bytes
};

}  // namespace eng
