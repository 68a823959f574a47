#pragma once
// gunzip through stb_image's inflate (no zlib library in the build). Embedded particle pictures
// are base64 of a gzip'd PNG.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

// False for anything that is not one whole gzip member whose size and CRC check out, or that
// would inflate to more than maxOut bytes.
bool gunzip(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out, size_t maxOut = 64u << 20);

// CRC-32 (the gzip and PNG polynomial).
uint32_t crc32(const uint8_t* bytes, size_t size, uint32_t crc = 0);

}  // namespace eng
