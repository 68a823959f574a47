// The JSON string literal every JSON line of the game is written with.
#include <gtest/gtest.h>

#include "engine/core/JsonQuote.h"

// The row with control bytes passes its length, 8, because a string built from that literal alone
// would stop at the embedded zero.
TEST(JsonQuote, EscapesQuotesBackslashesAndControlsAndKeepsTheRest) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"line\nnext\r\tend", "\"line\\nnext\\r\\tend\""},
        {std::string("nul\0one\x1f", 8), "\"nul\\u0000one\\u001f\""},
        {"\x7f and 한글", "\"\x7f and 한글\""},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::jsonQuote(c.in), c.out) << c.out;
    std::string out = "[";
    eng::appendJsonQuoted(out, "x");
    // The text already in the buffer stays, and no closing bracket is added.
    EXPECT_EQ(out, "[\"x\"");
}
