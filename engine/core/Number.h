#pragma once
// Decimal text to a double, the same on every target: std::from_chars for floating point is missing
// from some standard libraries the engine builds with (the browser build's among them).
#include <string_view>

namespace eng {

// Parses all of `text` (no surrounding spaces) as a finite decimal number; false otherwise.
bool parseDecimal(std::string_view text, double& out);

}  // namespace eng
