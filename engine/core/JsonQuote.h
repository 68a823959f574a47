#pragma once
// A JSON string literal of some text: quotes, backslashes and control characters escaped, every
// other byte as it is (the caller hands over UTF-8). What every JSON line the game writes uses.
#include <string>
#include <string_view>

namespace eng {

std::string jsonQuote(std::string_view text);
void appendJsonQuoted(std::string& out, std::string_view text);

}   // namespace eng
