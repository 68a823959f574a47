// Gzip framing (RFC 1952) around stb_image's raw-deflate decoder, whose implementation lives in
// the texture loader's translation unit.
#include "engine/io/Gzip.h"

#include <cstdlib>
#include <cstring>

#include "stb_image.h"

namespace eng {

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc) {
    static uint32_t table[256];
    static bool ready = [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        return true;
    }();
    (void)ready;
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool gunzip(const uint8_t* p, size_t n, std::vector<uint8_t>& out, size_t maxOut) {
    out.clear();
    if (n < 18 || p[0] != 0x1F || p[1] != 0x8B || p[2] != 8) return false;
    const uint8_t flags = p[3];
    if (flags & 0xE0) return false;                         // reserved bits
    size_t pos = 10;
    if (flags & 4) {                                        // FEXTRA
        if (pos + 2 > n) return false;
        size_t xlen = p[pos] | (p[pos + 1] << 8);
        pos += 2 + xlen;
    }
    for (int bit : {8, 16}) {                               // FNAME, FCOMMENT: zero-terminated
        if (!(flags & bit)) continue;
        while (pos < n && p[pos] != 0) ++pos;
        ++pos;
    }
    if (flags & 2) pos += 2;                                // FHCRC
    if (pos + 8 > n) return false;
    const uint8_t* trailer = p + n - 8;
    const uint32_t crc = trailer[0] | (trailer[1] << 8) | (trailer[2] << 16) | (uint32_t(trailer[3]) << 24);
    const uint32_t isize = trailer[4] | (trailer[5] << 8) | (trailer[6] << 16) | (uint32_t(trailer[7]) << 24);
    if (isize > maxOut) return false;
    // stb's bit reader wants 16 bits of lookahead and gives up when a stream's last code sits in
    // its final two bytes; the trailer behind the stream is that lookahead. The decoder stops at
    // the final block's end, so the trailer bytes are never taken as data.
    const size_t deflateSize = n - pos;
    if (deflateSize > static_cast<size_t>(INT32_MAX)) return false;
    // The buffer is exactly the size the trailer promises (at least 1), so stb cannot run past it:
    // it fails instead of growing when the stream is longer.
    std::vector<char> buf(isize ? isize : 1);
    int got = stbi_zlib_decode_noheader_buffer(buf.data(), static_cast<int>(buf.size()),
                                               reinterpret_cast<const char*>(p + pos), static_cast<int>(deflateSize));
    if (got < 0 || static_cast<uint32_t>(got) != isize) return false;
    out.assign(buf.begin(), buf.begin() + got);
    return crc32(out.data(), out.size()) == crc;
}

}  // namespace eng
