// Secrets of the service: tokens drawn from the operating system, kept only as SHA-256 digests,
// compared in constant time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mserver {

std::string randomBytes(size_t n);                 // from getrandom(); throws when the OS refuses
std::string hexOf(std::string_view bytes);         // lower-case hex
std::string base64url(std::string_view bytes);     // no padding
std::string sha256(std::string_view data);         // 32 raw bytes
std::string sha256Hex(std::string_view data);
std::string sha1Hex(std::string_view data);          // names Lua scripts for EVALSHA, nothing secret
bool sameSecret(std::string_view a, std::string_view b);   // constant time for equal lengths

}  // namespace mserver
