#include "engine/core/Number.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace eng {

bool parseDecimal(std::string_view text, double& out) {
    if (text.empty() || text.size() > 64) return false;
    // strtod also takes hex, "inf", "nan" and leading spaces: only plain decimal text is let through.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    std::string copy(text);
    char* end = nullptr;
    double d = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(d)) return false;
    out = d;
    return true;
}

}  // namespace eng
