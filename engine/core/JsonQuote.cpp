/*
 * Builds JSON string literals by appending to a caller's string; jsonQuote wraps this for a fresh
 * one.
 */
#include "engine/core/JsonQuote.h"

#include <cstdio>

namespace eng {

void appendJsonQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    // Unsigned matters: as a signed char, a UTF-8 byte such as 0xC3 would be negative and be
    // escaped as a control character.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    out.push_back('"');
}

std::string jsonQuote(std::string_view text) {
    std::string out;
    // Room for the two quotes; escapes may still make it grow.
    out.reserve(text.size() + 2);
    appendJsonQuoted(out, text);
    return out;
}

}   // namespace eng
