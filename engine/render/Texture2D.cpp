// Pictures are decoded here, in the one translation unit that holds stb_image's implementation
// (PNG only, from memory only: files come through FileUtils).
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/core/FrameRequest.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace eng {
namespace {
// stb_image grows its inflate buffer without bound, so a small file that inflates to gigabytes
// would take the memory; no picture the game can use needs more than an 8192 x 8192 RGBA buffer
// (stb asks for the size the header promises first, and grows only for a stream that lies).
constexpr size_t kMaxDecodeBytes = (size_t(1) << 28) + (size_t(1) << 20);
void* decodeMalloc(size_t n) { return n > kMaxDecodeBytes ? nullptr : std::malloc(n); }
void* decodeRealloc(void* p, size_t n) { return n > kMaxDecodeBytes ? nullptr : std::realloc(p, n); }
}  // namespace
}  // namespace eng

#define STBI_MALLOC(n) eng::decodeMalloc(n)
#define STBI_REALLOC(p, n) eng::decodeRealloc(p, n)
#define STBI_FREE(p) std::free(p)
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include "stb_image.h"
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace eng {

std::function<void(Texture2D*)> Texture2D::onDestroy;

namespace {

// stb_image copies an empty IDAT chunk through a null pointer (memcpy of nothing to nowhere,
// undefined all the same). Such a chunk carries no data, so a picture that has one is decoded from
// a copy without it. False when there is none (or the chunks are broken: stb reports that).
bool dropEmptyIdat(const uint8_t* p, size_t n, std::vector<uint8_t>& out) {
    bool found = false;
    size_t kept = 0;                                        // p[0, kept) is in out or passed over
    for (size_t pos = 8; n >= 8 && pos + 8 <= n;) {
        const uint32_t len = (uint32_t(p[pos]) << 24) | (uint32_t(p[pos + 1]) << 16) | (uint32_t(p[pos + 2]) << 8) | p[pos + 3];
        // an empty IDAT is dropped even when the file ends inside it (stb reads its header and then
        // copies its nothing before it finds the missing check sum)
        if (len == 0 && std::memcmp(p + pos + 4, "IDAT", 4) == 0) {
            if (!found) out.clear();
            found = true;
            out.insert(out.end(), p + kept, p + pos);
            kept = std::min(pos + 12, n);
        }
        if (pos + 12 > n || len > n - pos - 12) break;
        pos += 12 + size_t(len);
    }
    if (found) out.insert(out.end(), p + kept, p + n);
    return found;
}

std::unordered_map<std::string, size_t>& decodes() {
    static std::unordered_map<std::string, size_t> counts;
    return counts;
}
}  // namespace

size_t Texture2D::decodeCount(const std::string& name) {
    auto it = decodes().find(name);
    return it == decodes().end() ? 0 : it->second;
}

std::vector<std::pair<std::string, size_t>> Texture2D::decodeCounts() {
    std::vector<std::pair<std::string, size_t>> all(decodes().begin(), decodes().end());
    std::sort(all.begin(), all.end());
    return all;
}

Texture2D* Texture2D::createWithPixels(int w, int h, std::vector<uint8_t> rgba, float scale, bool premultiplied) {
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return nullptr;
    auto* t = new Texture2D();
    t->width_ = w;
    t->height_ = h;
    t->scale_ = (scale > 0 && std::isfinite(scale)) ? scale : 1;
    t->pixels_ = std::move(rgba);
    if (!premultiplied) {
        for (size_t i = 0; i < t->pixels_.size(); i += 4) {
            unsigned a = t->pixels_[i + 3];
            for (int c = 0; c < 3; ++c) t->pixels_[i + c] = static_cast<uint8_t>((t->pixels_[i + c] * a + 127) / 255);
        }
    }
    t->autorelease();
    return t;
}

Texture2D::Decoded Texture2D::decode(const uint8_t* bytes, size_t size) {
    Decoded d;
    if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) {
        d.error = "no picture data";
        return d;
    }
    std::vector<uint8_t> cleaned;
    const uint8_t* png = bytes;
    size_t pngSize = size;
    if (dropEmptyIdat(bytes, size, cleaned)) {
        png = cleaned.data();
        pngSize = cleaned.size();
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* px = stbi_load_from_memory(png, static_cast<int>(pngSize), &w, &h, &channels, 4);
    if (!px) {
        d.error = std::string("cannot decode (") + stbi_failure_reason() + ")";
        return d;
    }
    d.width = w;
    d.height = h;
    d.scale = readPngScale(bytes, size);
    d.rgba.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(px);
    for (size_t i = 0; i < d.rgba.size(); i += 4) {       // premultiplied, as every texture is
        const unsigned a = d.rgba[i + 3];
        for (int c = 0; c < 3; ++c) d.rgba[i + c] = static_cast<uint8_t>((d.rgba[i + c] * a + 127) / 255);
    }
    return d;
}

Texture2D* Texture2D::createDecoded(Decoded decoded, const std::string& nameForLog) {
    ++decodes()[nameForLog];
    if (!decoded.error.empty()) {
        log("Texture2D: %s: %s", nameForLog.c_str(), decoded.error.c_str());
        return nullptr;
    }
    Texture2D* t = createWithPixels(decoded.width, decoded.height, std::move(decoded.rgba), decoded.scale, true);
    if (t && decoded.halfWidth == (decoded.width + 1) / 2 && decoded.halfHeight == (decoded.height + 1) / 2 &&
        decoded.half.size() == size_t(decoded.halfWidth) * size_t(decoded.halfHeight) * 4) {
        t->half_ = std::move(decoded.half);
        t->halfWidth_ = decoded.halfWidth;
        t->halfHeight_ = decoded.halfHeight;
    }
    return t;
}

Texture2D* Texture2D::createWithImageData(const uint8_t* bytes, size_t size, const std::string& nameForLog) {
    return createDecoded(decode(bytes, size), nameForLog);
}

void Texture2D::setReloadFromFile(const std::string& path) {
    source_ = Source::File;
    file_ = path;
    encoded_.clear();
}

void Texture2D::setReloadFromBytes(std::vector<uint8_t> encoded) {
    source_ = Source::Bytes;
    encoded_ = std::move(encoded);
    file_.clear();
}

void Texture2D::didUpload() {
    half_.clear();
    half_.shrink_to_fit();
    if (source_ == Source::Pixels) return;
    pixels_.clear();
    pixels_.shrink_to_fit();
}

bool Texture2D::ensurePixels() {
    if (!pixels_.empty()) return true;
    if (source_ == Source::Pixels) return false;
    const std::string& name = source_ == Source::File ? file_ : path_;
    Data data;
    const uint8_t* bytes = encoded_.data();
    size_t size = encoded_.size();
    if (source_ == Source::File) {
        data = FileUtils::getInstance()->getDataFromFile(file_);
        if (data.isNull()) {
            log("Texture2D: %s: cannot be read again (file not found)", name.c_str());
            return false;
        }
        bytes = data.getBytes();
        size = data.getSize();
    }
    Texture2D* again = createWithImageData(bytes, size, name);   // autoreleased
    if (!again) return false;
    if (again->width_ != width_ || again->height_ != height_) {
        log("Texture2D: %s: read again as %d x %d, not %d x %d; not drawn", name.c_str(), again->width_,
            again->height_, width_, height_);
        return false;
    }
    pixels_ = std::move(again->pixels_);
    return true;
}

Texture2D::~Texture2D() {
    if (onDestroy) onDestroy(this);
}

Size Texture2D::getContentSize() const {
    Size s;
    s.width = static_cast<float>(width_) / scale_;
    s.height = static_cast<float>(height_) / scale_;
    return s;
}

void Texture2D::updateRegion(int x, int y, int w, int h, const uint8_t* rgba) {
    if (!rgba || w <= 0 || h <= 0 || !ensurePixels()) return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    if (x0 >= x1 || y0 >= y1) return;
    for (int row = y0; row < y1; ++row) {
        const uint8_t* src = rgba + (static_cast<size_t>(row - y) * w + (x0 - x)) * 4;
        uint8_t* dst = pixels_.data() + (static_cast<size_t>(row) * width_ + x0) * 4;
        std::memcpy(dst, src, static_cast<size_t>(x1 - x0) * 4);
    }
    ++version_;
    frames::request();                                      // whatever shows it is drawn again
}

namespace {
// One halving: each pixel the rounded mean of a 2 x 2 block (a block cut by an odd edge averages what
// it holds).
std::vector<uint8_t> halve(const uint8_t* src, int w, int h, int& outW, int& outH) {
    outW = (w + 1) / 2;
    outH = (h + 1) / 2;
    std::vector<uint8_t> out(static_cast<size_t>(outW) * static_cast<size_t>(outH) * 4);
    const size_t stride = static_cast<size_t>(w) * 4;
    for (int oy = 0; oy < outH; ++oy) {
        const uint8_t* r0 = src + static_cast<size_t>(2 * oy) * stride;
        const uint8_t* r1 = 2 * oy + 1 < h ? r0 + stride : r0;
        uint8_t* dst = out.data() + static_cast<size_t>(oy) * static_cast<size_t>(outW) * 4;
        const int pairs = w / 2;
        for (int ox = 0; ox < pairs; ++ox, r0 += 8, r1 += 8, dst += 4)
            for (int c = 0; c < 4; ++c)
                dst[c] = static_cast<uint8_t>((unsigned(r0[c]) + r0[c + 4] + r1[c] + r1[c + 4] + 2) >> 2);
        if (w % 2)                                          // the last column stands alone
            for (int c = 0; c < 4; ++c) dst[c] = static_cast<uint8_t>((unsigned(r0[c]) + r1[c] + 1) >> 1);
    }
    return out;
}
}  // namespace

std::vector<uint8_t> Texture2D::reducePixels(const uint8_t* rgba, int w, int h, int factor, int& outW, int& outH) {
    outW = outH = 0;
    if (!rgba || w <= 0 || h <= 0 || factor < 1 || (factor & (factor - 1)) != 0) return {};
    if (factor == 1) {
        outW = w;
        outH = h;
        return std::vector<uint8_t>(rgba, rgba + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    }
    std::vector<uint8_t> out;
    for (const uint8_t* src = rgba; factor > 1; factor /= 2, src = out.data()) {
        int nw = 0, nh = 0;
        out = halve(src, w, h, nw, nh);
        w = nw;
        h = nh;
    }
    outW = w;
    outH = h;
    return out;
}

float Texture2D::readPngScale(const uint8_t* p, size_t n, float def) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!p || n < 8 || std::memcmp(p, sig, 8) != 0) return def;
    size_t pos = 8;
    while (pos + 12 <= n) {
        const uint32_t len = (uint32_t(p[pos]) << 24) | (p[pos + 1] << 16) | (p[pos + 2] << 8) | p[pos + 3];
        if (len > n - pos - 12) return def;                 // truncated chunk
        const uint8_t* type = p + pos + 4;
        const uint8_t* data = p + pos + 8;
        if (std::memcmp(type, "IEND", 4) == 0) return def;
        static const char key[] = "eng.scale";
        if (std::memcmp(type, "tEXt", 4) == 0 && len > sizeof key && std::memcmp(data, key, sizeof key) == 0) {
            std::string text(reinterpret_cast<const char*>(data) + sizeof key, len - sizeof key);
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            if (end && end != text.c_str() && *end == '\0' && std::isfinite(v) && v > 0 && v <= 64)
                return static_cast<float>(v);
            return def;
        }
        pos += 12 + len;
    }
    return def;
}

}  // namespace eng
