// The one translation unit that compiles stb_image_write; static, so it cannot clash with another copy.
#include "engine/render/gl/PngWriter.h"

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace eng {

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) {
        log("writePng: %s: empty picture", path.c_str());
        return false;
    }
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4)) {
        log("writePng: %s: cannot be written (%s)", path.c_str(), errno ? std::strerror(errno) : "encoder failed");
        return false;
    }
    return true;
}

}  // namespace eng
