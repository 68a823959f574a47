/*
 * Makes random bytes, encodes bytes as text, and computes and compares digests. Raw bytes travel
 * in strings with their length, since they may contain zeros; the Hex functions pass a digest
 * through hexOf(). When the system or OpenSSL fails, an exception is thrown, so a caller does not
 * mistake a partial result for a good one.
 */
#include "Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace mserver {

std::string randomBytes(size_t n) {
    std::string out(n, '\0');
    size_t got = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from what it has. For n = 0 it is skipped.
    while (got < n) {
        const ssize_t r = getrandom(out.data() + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("getrandom failed");
        }
        got += static_cast<size_t>(r);
    }
    return out;
}

std::string hexOf(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, so that bytes from 0x80 up do not give a negative index: 0xAF becomes "af".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string base64url(std::string_view bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for short input. "Man" gives
    // "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += abc[(v >> 6) & 63];
        out += abc[v & 63];
    }
    // One byte left over gives two characters and two give three, without '=' padding: "M" becomes
    // "TQ".
    if (i + 1 == bytes.size()) {
        const uint32_t v = uint8_t(bytes[i]) << 16;
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
    } else if (i + 2 == bytes.size()) {
        const uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += abc[(v >> 6) & 63];
    }
    return out;
}

std::string sha256(std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr) != 1 || len != 32)
        throw std::runtime_error("SHA-256 failed");
    return std::string(reinterpret_cast<char*>(md), len);
}

std::string sha256Hex(std::string_view data) { return hexOf(sha256(data)); }

std::string sha1Hex(std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), md, &len, EVP_sha1(), nullptr) != 1) throw std::runtime_error("SHA-1 failed");
    return hexOf(std::string_view(reinterpret_cast<char*>(md), len));
}

bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;   // lengths are public (both are digests here)
    // Takes the same time wherever the first difference lies, which an ordinary comparison would
    // reveal.
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace mserver
