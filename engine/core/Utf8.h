#pragma once
// UTF-8 decoding for text layout. Invalid, overlong or truncated sequences and surrogates become
// U+FFFD, one per bad byte, so a damaged string still shows where it went wrong.
#include <string>
#include <string_view>
#include <vector>

namespace eng::utf8 {

std::vector<char32_t> decode(std::string_view text);
std::string encode(char32_t codePoint);                     // U+FFFD for values outside Unicode

}  // namespace eng::utf8
