// Damaged fonts: each is refused before the TrueType reader sees it, with the reason, and a whole
// font still draws. tiny.ttf (tests/data/fonts/make_fonts.py) has glyph outlines of both kinds and
// pair kerning; the game's font has CFF outlines.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "DataFixture.h"
#include "engine/render/FontCheck.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// A path that can't be opened yields an empty vector rather than an error, so a test that relies
// on a file's content has to notice the emptiness itself.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file is read on the first call and the same bytes are shared by later ones. The reference is
// const, so a test that damages a font has to take its own copy.
const Bytes& tiny() {
    static const Bytes b = readFile(std::string(MAHJONG_SOURCE_DIR) + "/tests/data/fonts/tiny.ttf");
    return b;
}
const Bytes& game() {
    static const Bytes b = readFile(std::string(MAHJONG_SOURCE_DIR) + "/res/font/game.ttf");
    return b;
}

// Font files are big-endian whatever the host is, so numbers are put together byte by byte. The
// 32-bit result gives u32 room to shift the high half up by 16. Neither reader checks bounds: the
// bytes at `at` and after it must exist.
uint32_t u16(const Bytes& b, size_t at) { return uint32_t(b[at]) << 8 | b[at + 1]; }
uint32_t u32(const Bytes& b, size_t at) { return u16(b, at) << 16 | u16(b, at + 2); }
// Keeps the low 16 bits of v and leaves the size of b alone, so the offsets found before a write
// still hold after it.
void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v >> 16);
    put16(b, at + 2, v & 0xffff);
}
// Gives the table's offset from the start of the file. A missing tag fails the test, but the
// caller still runs on with the offset it gets.
size_t table(const Bytes& b, const char* tag) {
    FontTable t;
    EXPECT_TRUE(findFontTable(b.data(), b.size(), tag, t)) << tag;
    return t.offset;
}
// Records of 16 bytes follow a 12-byte header, with their count at byte 4, so record 2 starts at
// 12 + 32 = 44. The tag opens the record and the table's length sits 12 bytes in, which is where
// the "longer than the file" case writes.
size_t directoryEntry(const Bytes& b, const char* tag) {   // the record in the table directory
    for (size_t i = 0; i < u16(b, 4); ++i)
        if (std::string(b.begin() + 12 + 16 * i, b.begin() + 16 + 16 * i) == tag) return 12 + 16 * i;
    ADD_FAILURE() << tag;
    return 0;
}
// The 16-bit field at head + 50 picks the form of loca. Long entries are 4 bytes and hold the
// offset itself; short ones are 2 bytes and hold half of it, so a stored 30 means 60 bytes into
// glyf.
size_t glyph(const Bytes& b, int g) {                      // where glyph g's data starts
    const size_t loca = table(b, "loca");
    const bool longOffsets = u16(b, table(b, "head") + 50) == 1;
    return table(b, "glyf") + (longOffsets ? u32(b, loca + 4 * g) : 2 * u16(b, loca + 2 * g));
}
// The record count is at cmap + 2 and the 8-byte records start at cmap + 4, each with its
// subtable's offset in its last 4 bytes. With two records the last starts at 12 and its offset is
// read at 16.
size_t cmapSubtable(const Bytes& b) {                      // the last Unicode record's subtable
    const size_t cmap = table(b, "cmap");
    return cmap + u32(b, cmap + 4 + 8 * (u16(b, cmap + 2) - 1) + 4);
}
// An INDEX is a 2-byte count, a 1-byte offset size, count + 1 offsets and the data. Offsets count
// from 1, so the last one is the data's length plus 1. With one name, 1-byte offsets and a last
// offset of 5, the data takes 4 bytes and the next INDEX starts at names + 3 + 2 + 4.
size_t topDictIndex(const Bytes& b) {                      // CFF: the INDEX after the Name INDEX
    const size_t cff = table(b, "CFF ");
    const size_t names = cff + b[cff + 2];
    const uint32_t count = u16(b, names), offSize = b[names + 2];
    uint32_t last = 0;
    for (uint32_t k = 0; k < offSize; ++k) last = last << 8 | b[names + 3 + count * offSize + k];
    return names + 3 + (count + 1) * offSize + last - 1;
}

// The font is held as a function, so building the table of cases reads no file. The damage edits
// in place the copy it is given.
struct Case {
    const char* name;
    const Bytes& (*font)();
    std::function<void(Bytes&)> damage;
    const char* reason;                                    // a part of the refusal
};

// tiny.ttf: glyph 0 .notdef, 1 "A" (two contours), 2 "B" (two components, both "A"), 3 space
const Case kCases[] = {
    {"cut to 11 bytes", tiny, [](Bytes& b) { b.resize(11); }, "too short for a font"},
    {"cut inside the table directory", tiny, [](Bytes& b) { b.resize(40); }, "table directory"},
    {"cut to 600 bytes", tiny, [](Bytes& b) { b.resize(600); }, "runs past the end of the file"},
    {"game font cut to 2000 bytes", game, [](Bytes& b) { b.resize(2000); }, "runs past the end of the file (offset"},
    {"a table longer than the file", tiny, [](Bytes& b) { put32(b, directoryEntry(b, "glyf") + 12, 0xfffffff0); },
     "table 'glyf' runs past the end of the file"},
    {"not a font", tiny, [](Bytes& b) { put32(b, 0, 0x89504e47); }, "not a TrueType or OpenType font"},
    {"a font collection", tiny, [](Bytes& b) { put32(b, 0, 0x74746366); }, "collections"},
    {"no cmap", tiny, [](Bytes& b) { b[directoryEntry(b, "cmap")] = 'x'; }, "the table 'cmap' is missing"},
    {"glyf without loca", tiny, [](Bytes& b) { b[directoryEntry(b, "loca")] = 'x'; }, "'loca' is missing"},
    {"zero units per em", tiny, [](Bytes& b) { put16(b, table(b, "head") + 18, 0); }, "units per em"},
    {"no horizontal metrics", tiny, [](Bytes& b) { put16(b, table(b, "hhea") + 34, 0); }, "horizontal metrics"},
    {"more glyphs than metrics", tiny, [](Bytes& b) { put16(b, table(b, "maxp") + 4, 4000); }, "hmtx"},
    {"loca out of order", tiny,
     [](Bytes& b) {
         // Glyph 2 keeps its own entry, so glyph 1 now begins after the place where it should end.
         // Entry 1 is at byte 4 and entry 3 at byte 12 in the long form, 2 and 6 in the short one.
         const size_t loca = table(b, "loca");        // glyph 1 starts where glyph 3 does
         if (u16(b, table(b, "head") + 50) == 1) put32(b, loca + 4, u32(b, loca + 12));
         else put16(b, loca + 2, u16(b, loca + 6));
     },
     "starts before"},
    {"contour ends out of order", tiny, [](Bytes& b) { put16(b, glyph(b, 1) + 12, u16(b, glyph(b, 1) + 10)); },
     "contour ends out of order"},
    {"points past the glyph", tiny, [](Bytes& b) { put16(b, glyph(b, 1) + 12, 4000); }, "past the glyph"},
    {"a glyph made of itself", tiny, [](Bytes& b) { put16(b, glyph(b, 2) + 12, 2); }, "built from itself"},
    {"a component past the glyphs", tiny, [](Bytes& b) { put16(b, glyph(b, 2) + 12, 99); }, "component glyph 99"},
    {"a component on matching points", tiny, [](Bytes& b) { b[glyph(b, 2) + 11] &= uint8_t(~2); }, "matching points"},
    {"a component placed out of range", tiny,
     [](Bytes& b) {
         // A glyph's header takes 10 bytes. A component is 2 bytes of flags, 2 of glyph number and
         // then its offsets: 4 bytes if flag bit 0 is set, otherwise 2. The second one thus starts
         // at 18 or 16, provided the first carries no scale.
         const size_t first = glyph(b, 2) + 10;
         const size_t second = first + 4 + ((b[first + 1] & 1) ? 4 : 2);
         ASSERT_TRUE(b[second + 1] & 1) << "the second A's offsets are words";
         // 32767 + 500 = 33267, more than a signed 16-bit coordinate can hold, though the offset
         // alone still fits.
         put16(b, second + 4, 0x7fff);                               // x 32767, and A reaches 500 more
     },
     "outside the coordinate range"},
    {"cmap search fields", tiny, [](Bytes& b) { put16(b, cmapSubtable(b) + 8, 64); }, "search fields"},
    {"cmap subtable format 2", tiny, [](Bytes& b) { put16(b, cmapSubtable(b), 2); }, "format 2 is not supported"},
    {"cmap segment reading past the table", tiny,
     [](Bytes& b) {
         // In a format 4 subtable the field at + 6 is twice the segment count, which is the byte
         // size of each per-segment array. Three such arrays and 16 fixed bytes come before
         // idRangeOffset: with 3 segments it starts at 16 + 3 * 6 = 34.
         const size_t sub = cmapSubtable(b);
         put16(b, sub + 16 + 3 * u16(b, sub + 6), 0xfff0);          // idRangeOffset of the first segment
     },
     "reads past the cmap table"},
    {"GPOS pair set past the table", tiny,
     [](Bytes& b) {
         // Follows the offsets from the header to the lookup list, to its first lookup and to that
         // one's first subtable. Each offset counts from the start of the structure that holds it,
         // hence the running sums. The field at sub + 10 is the first pair set's offset.
         const size_t gpos = table(b, "GPOS"), list = gpos + u16(b, gpos + 8);
         const size_t lookup = list + u16(b, list + 2), sub = lookup + u16(b, lookup + 6);
         put16(b, sub + 10, 0xfff0);
     },
     "GPOS: a pair set"},
    {"CFF version 2", game, [](Bytes& b) { b[table(b, "CFF ")] = 2; }, "CFF version 2"},
    {"CFF INDEX with 7-byte offsets", game, [](Bytes& b) { b[topDictIndex(b) + 2] = 7; }, "offsets of 7 bytes"},
    {"CFF INDEX with a wrong count", game, [](Bytes& b) { put16(b, topDictIndex(b), 0xffff); }, "Top DICT INDEX"},
};

class FontCheckTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("fontcheck-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        DataTest::TearDown();
        fs::remove_all(dir);
    }
    fs::path dir;
};

// An empty string means the font is accepted. The damage cases lean on this: a refusal there says
// something only if the same bytes pass undamaged.
TEST_F(FontCheckTest, WholeFontsPass) {
    EXPECT_EQ(checkFont(tiny().data(), tiny().size()), "");
    EXPECT_EQ(checkFont(game().data(), game().size()), "");
    const Bytes small = readFile(std::string(MAHJONG_SOURCE_DIR) + "/tests/data/fonts/small.otf");
    EXPECT_EQ(checkFont(small.data(), small.size()), "");
}

// Each case goes through the checker twice, first straight from memory and then from disk by way
// of Font::get, so both the reason and the way it is reported are covered.
TEST_F(FontCheckTest, EachDamageIsRefusedWithItsReasonAndTheFileNamed) {
    FileUtils::getInstance()->setDefaultResourceRootPath(dir.string());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Bytes b = c.font();
        c.damage(b);
        EXPECT_NE(checkFont(b.data(), b.size()).find(c.reason), std::string::npos) << checkFont(b.data(), b.size());

        // The case's index in the table makes the name, so no case asks for a font under a name an
        // earlier one has used.
        const std::string name = std::string("bad-") + std::to_string(&c - kCases) + ".ttf";
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), long(b.size()));
        logs.clear();
        EXPECT_EQ(Font::get(name), nullptr);
        EXPECT_TRUE(Font::isDamaged(name));
        // Font::get and isDamaged together may log one line. This has to be an ASSERT, since the
        // lines below read logs[0].
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].rfind("Font: " + (dir / name).string() + " is not a usable font: ", 0), 0u) << logs[0];
        EXPECT_NE(logs[0].find(c.reason), std::string::npos) << logs[0];
        EXPECT_EQ(FontAtlas::get(name, 32), nullptr);
    }
}

TEST_F(FontCheckTest, AGlyphThatWouldNeverBeDrawnIsRefused) {
    // busy.otf: "A" calls a subroutine 12 times, each calling the next 12 times, six deep
    const Bytes busy = readFile(std::string(MAHJONG_SOURCE_DIR) + "/tests/data/fonts/busy.otf");
    // Tells a missing file apart from a wrong verdict, as readFile returns no bytes for both a
    // missing and an empty file.
    ASSERT_FALSE(busy.empty());
    // Four of the six levels already come to 12 * 12 * 12 * 12 = 20736 calls, so the limit is
    // passed long before the glyph is finished.
    EXPECT_EQ(checkFont(busy.data(), busy.size()), "CFF: glyph 1 takes more than 20000 steps to draw");
}

TEST_F(FontCheckTest, EveryCutOfAFontIsRefused) {
    const Bytes& t = tiny();
    // The checker gets the whole buffer with a smaller size, so no copy is needed. n stops one
    // short of the full size, because the uncut font has to pass.
    for (size_t n = 0; n < t.size(); ++n) EXPECT_NE(checkFont(t.data(), n), "") << "cut to " << n << " bytes";
    const Bytes& g = game();
    // Steps of 997 bytes sample the cuts of this font instead of trying each one.
    for (size_t n = 0; n < g.size(); n += 997) EXPECT_NE(checkFont(g.data(), n), "") << "cut to " << n << " bytes";
}

TEST_F(FontCheckTest, AWholeFontDrawsItsGlyphsAndKerns) {
    ASSERT_NE(Font::get("fonts/tiny.ttf"), nullptr);
    EXPECT_FALSE(Font::isDamaged("fonts/tiny.ttf"));
    EXPECT_FALSE(Font::isDamaged("fonts/missing.ttf")) << "a missing font is not a damaged one";
    FontAtlas* atlas = FontAtlas::get("fonts/tiny.ttf", 100);
    ASSERT_NE(atlas, nullptr);
    const Glyph a = atlas->glyph(U'A'), b = atlas->glyph(U'B'), space = atlas->glyph(U' ');
    // "A" spans 50..500 x 0..700 units (its bowed side's control point reaching 500): 45 x 70 pixels at 100 px to the em, above the baseline
    EXPECT_NEAR(a.w, 45, 1);
    EXPECT_NEAR(a.h, 70, 1);
    EXPECT_NEAR(a.yoff, -70, 1);
    EXPECT_FLOAT_EQ(a.advance, 50);
    // Ten units make a pixel here: from 50 to 500 + 500 is 950 units, or 95 pixels.
    EXPECT_NEAR(b.w, 95, 1) << "B is two As, 500 units apart";
    EXPECT_EQ(space.w, 0);
    EXPECT_FLOAT_EQ(space.advance, 25);
    EXPECT_FLOAT_EQ(atlas->kerning(U'A', U'B'), -10);
    // Kerning belongs to an ordered pair, so the reverse order gets none.
    EXPECT_FLOAT_EQ(atlas->kerning(U'B', U'A'), 0);
    EXPECT_FALSE(Font::get("fonts/tiny.ttf")->hasGlyph(U'Z'));
    EXPECT_FALSE(Font::get("fonts/tiny.ttf")->hasGlyph(0xFFFFFFFFu));
    EXPECT_GT(atlas->glyph(U'Z').w, 0) << "a character the font lacks gets the missing-glyph box";
    EXPECT_EQ(atlas->glyph(0x7FFFFFFFu).w, atlas->glyph(U'Z').w) << "and so does one past Unicode";
}

}  // namespace
