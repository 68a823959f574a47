/*
 * Runs the property-list parser over text held in memory, so nothing here touches the disk.
 * `parse` hands back one result: `ok` says whether `value` may be read, and on failure `error` and
 * `line` say what went wrong and where. The value tests put their input inside a full XML header
 * with `wrap`, while malformed input is written out bare so that its line numbers can be counted
 * by eye. Further tests move the parser's limits and try the base64 decoder on its own.
 */
#include <gtest/gtest.h>

#include "engine/io/Plist.h"

using eng::plist::parse;
using eng::plist::Type;

namespace {

// Puts three lines in front of the body, so the header and the DOCTYPE are parsed too, and any
// line number reported for the body is three higher than within it.
std::string wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

}  // namespace

TEST(Plist, ReadsEveryValueType) {
    auto r = parse(wrap(R"(<!-- a comment before -->
<dict>
  <key>s</key><string>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos; &#65;&#x42; <!-- inside --> <![CDATA[<raw>]]></string>
  <key>i</key><integer>-42</integer>
  <key>big</key><integer>9223372036854775807</integer>
  <key>r</key><real>2.5e1</real>
  <key>t</key><true/>
  <key>f</key><false/>
  <key>d</key><date>2024-02-29T12:30:00Z</date>
  <key>data</key><data>
    aGVs
    bG8=
  </data>
  <key>a</key><array><integer>1</integer><array/><dict/><string/></array>
  <key>empty</key><string></string>
</dict>)"));
    ASSERT_TRUE(r.ok) << r.error;
    const auto& v = r.value;
    ASSERT_TRUE(v.isDict());
    // Entities, decimal and hex character references (65 is A, hex 42 is B) and CDATA all join
    // into one string. The comment vanishes but the spaces on both sides of it stay, hence the two
    // spaces before `<raw>`.
    EXPECT_EQ(v.find("s")->str(), "a & b <c> \"d\" 'e' AB  <raw>");
    EXPECT_EQ(v.find("i")->integer(), -42);
    // The largest 64-bit value must come back exactly; a detour through a double would round it.
    EXPECT_EQ(v.find("big")->integer(), INT64_MAX);
    EXPECT_DOUBLE_EQ(v.find("r")->real(), 25.0);
    EXPECT_TRUE(v.find("t")->boolean());
    EXPECT_EQ(v.find("f")->type(), Type::Bool);
    EXPECT_FALSE(v.find("f")->boolean());
    EXPECT_EQ(v.find("d")->type(), Type::Date);
    // A date is checked while parsing but kept as the text that was written.
    EXPECT_EQ(v.find("d")->str(), "2024-02-29T12:30:00Z");
    EXPECT_EQ(v.find("data")->type(), Type::Data);
    // The base64 text is spread over indented lines, so white space within it has to be skipped:
    // `aGVsbG8=` is `hello`.
    EXPECT_EQ(v.find("data")->str(), "hello");
    const auto& a = v.find("a")->array();
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0].integer(), 1);
    // The self-closing forms must give empty values of their own type and still take up a place in
    // the array.
    EXPECT_TRUE(a[1].isArray());
    EXPECT_TRUE(a[2].isDict());
    EXPECT_EQ(a[3].str(), "");
    // An absent key gives a null pointer, so code that is not sure of a key must check before
    // following it.
    EXPECT_EQ(v.find("missing"), nullptr);
    // Order of keys is kept as written.
    EXPECT_EQ(v.dict().front().first, "s");
    EXPECT_EQ(v.dict().back().first, "empty");
}

// The `as...` readers convert between types and fall back to a default, while the plain ones used
// above are for values whose type is known.
TEST(Plist, LenientReadersConvertNumbersWrittenAsText) {
    auto r = parse(wrap("<dict><key>a</key><string>12.5</string><key>b</key><real>3.9</real>"
                        "<key>c</key><string>x</string><key>d</key><integer>7</integer></dict>"));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_DOUBLE_EQ(r.value.find("a")->asDouble(), 12.5);
    // 3.9 becomes 3: the fraction is cut off, not rounded.
    EXPECT_EQ(r.value.find("b")->asInt(), 3);
    // Text that is no number gives the caller's own default, here -1.
    EXPECT_DOUBLE_EQ(r.value.find("c")->asDouble(-1), -1);
    EXPECT_TRUE(r.value.find("d")->asBool());
    EXPECT_EQ(r.value.find("d")->asString(), "7");
}

// One malformed input with what the parser must say of it. `line` counts from 1, and `message` is
// only a fragment, so the rest of the wording may change freely.
struct BadCase {
    const char* name;
    std::string text;
    int line;
    const char* message;
};

TEST(Plist, RejectsMalformedInputWithLineNumber) {
    // The line is where the fault is noticed: the stray `</array>` stands after three line breaks,
    // so 4 is expected. The overflowing integer is just one more than the `big` value accepted
    // above. `nan` and an empty `<real>` are listed because common number readers can let them
    // through.
    const BadCase cases[] = {
        {"mismatched", "<plist>\n<dict>\n<key>a</key><string>x</string>\n</array>\n</plist>", 4, "mismatched </array>"},
        {"mismatched text", "<plist>\n<string>x</integer>\n</plist>", 2, "mismatched </integer>"},
        {"trailing junk", "<plist><true/></plist>\njunk", 2, "trailing"},
        {"second root", "<plist><true/></plist><plist><true/></plist>", 1, "trailing"},
        {"bad integer", "<plist>\n\n<integer>12x</integer></plist>", 3, "bad integer"},
        {"integer overflow", "<plist><integer>9223372036854775808</integer></plist>", 1, "bad integer"},
        {"bad real", "<plist><real>1.2.3</real></plist>", 1, "bad real"},
        {"real nan", "<plist><real>nan</real></plist>", 1, "bad real"},
        {"empty real", "<plist><real></real></plist>", 1, "bad real"},
        {"bad date", "<plist><date>2024-13-01T00:00:00Z</date></plist>", 1, "bad date"},
        {"bad base64", "<plist><data>a$b=</data></plist>", 1, "base64"},
        {"unknown entity", "<plist><string>&nbsp;</string></plist>", 1, "unknown entity"},
        {"bare ampersand", "<plist><string>a & b</string></plist>", 1, "entity"},
        {"bad char ref", "<plist><string>&#0;</string></plist>", 1, "character reference"},
        {"unknown element", "<plist><float>1</float></plist>", 1, "unknown element <float>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>", 1, "has no value"},
        {"value without key", "<plist><dict><string>a</string></dict></plist>", 1, "expected <key>"},
        {"duplicate key", "<plist><dict><key>a</key><true/><key>a</key><false/></dict></plist>", 1, "duplicate key"},
        {"text in dict", "<plist><dict>oops<key>a</key><true/></dict></plist>", 1, "expected an element"},
        {"unterminated", "<plist>\n<dict>\n<key>a</key>", 3, "end of file"},
        {"unterminated comment", "<plist><!-- forever", 1, "unterminated comment"},
        {"not a plist", "<dict></dict>", 1, "expected <plist>"},
        {"empty", "", 1, "end of file"},
        {"internal subset", "<!DOCTYPE plist [<!ENTITY x \"y\">]><plist><true/></plist>", 1, "internal subset"},
        {"element in string", "<plist><string>a<b/>c</string></plist>", 1, "inside <string>"},
        {"text in true", "<plist><true>yes</true></plist>", 1, "text inside <true>"},
        {"empty plist", "<plist></plist>", 1, "holds no value"},
    };
    // Each case checks the line twice, as a number in the result and as the `line N:` prefix of
    // the message, so the two cannot drift apart.
    for (const auto& c : cases) {
        auto r = parse(c.text);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.line, c.line) << c.name << ": " << r.error;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.name << ": " << r.error;
        EXPECT_EQ(r.error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << c.name << ": " << r.error;
    }
}

TEST(Plist, EnforcesDepthAndSizeBounds) {
    std::string deep;
    // Opening and closing tags balance, so the text is well formed and depth is the only ground
    // for refusing it.
    for (int i = 0; i < 100; ++i) deep += "<array>";
    for (int i = 0; i < 100; ++i) deep += "</array>";
    auto r = parse("<plist>" + deep + "</plist>");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("nesting"), std::string::npos) << r.error;

    eng::plist::Limits roomy;
    // The same text passes with a limit of 200, which shows that the bound can be set by the
    // caller and that 100 levels are no trouble in themselves.
    roomy.maxDepth = 200;
    EXPECT_TRUE(parse("<plist>" + deep + "</plist>", roomy).ok);

    eng::plist::Limits small;
    // The header alone is far longer than 16 bytes, so the size bound is met whatever the body
    // holds.
    small.maxBytes = 16;
    r = parse(wrap("<true/>"), small);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("too large"), std::string::npos) << r.error;
}

TEST(Plist, Base64DecodesAndRejects) {
    std::string out;
    // Four characters carry three bytes, and each `=` stands for one byte fewer: `TWFu`, `TWE=`
    // and `TQ==` give three, two and one.
    EXPECT_TRUE(eng::plist::decodeBase64("TWFu", out));
    EXPECT_EQ(out, "Man");
    EXPECT_TRUE(eng::plist::decodeBase64("TWE=", out));
    EXPECT_EQ(out, "Ma");
    EXPECT_TRUE(eng::plist::decodeBase64("TQ==", out));
    EXPECT_EQ(out, "M");
    EXPECT_TRUE(eng::plist::decodeBase64("", out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(eng::plist::decodeBase64("TQ==TQ==", out));   // data after padding
    // Q is 010000 and R is 010001. One byte uses only the first two of those bits, so `TR==` would
    // decode to the same M as `TQ==`; refusing it leaves one spelling per value.
    EXPECT_FALSE(eng::plist::decodeBase64("TR==", out));       // non-zero fill bits
    EXPECT_FALSE(eng::plist::decodeBase64("T", out));          // half a byte
}
