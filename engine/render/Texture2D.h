#pragma once
// A picture in memory: RGBA8 pixels with premultiplied alpha, plus the handle the renderer keeps
// for its GPU copy. A texture knows its scale (pixels per design unit), so a picture authored at 2x
// has half its pixel size in design units; PNGs declare it in a tEXt chunk "eng.scale".
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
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
    ~Texture2D() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    float getScale() const { return scale_; }
    Size getContentSize() const;                            // design units: pixels / scale
    const uint8_t* getPixels() const { return pixels_.data(); }
    void updateRegion(int x, int y, int w, int h, const uint8_t* rgba);   // premultiplied rows, clipped
    uint32_t getVersion() const { return version_; }
    bool hasPremultipliedAlpha() const { return true; }
    const std::string& getPath() const { return path_; }    // the cache key, "" when made from pixels
    void setPath(const std::string& path) { path_ = path; }

    // The scale a PNG declares in a tEXt chunk "eng.scale"; `def` when absent or not a positive number.
    static float readPngScale(const uint8_t* bytes, size_t size, float def = 1);

    uintptr_t rendererHandle = 0;
    static std::function<void(Texture2D*)> onDestroy;       // the renderer frees its copy

private:
    Texture2D() = default;
    int width_ = 0, height_ = 0;
    float scale_ = 1;
    std::vector<uint8_t> pixels_;
    uint32_t version_ = 1;
    std::string path_;
};

}  // namespace eng
