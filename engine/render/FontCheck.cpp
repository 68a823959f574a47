// The font check: each structure the reader will walk, measured against the file. Positions are
// 64-bit so that no count or offset in the file can wrap a sum. Where the reader picks one of several
// things (the first table with a tag, the last Unicode cmap record, the first key in a CFF dict),
// the check picks the same one.
#include "engine/render/FontCheck.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <vector>

namespace eng {

namespace {

// Inclusive limit: checkFont refuses sizes above it, so a file of exactly 33554432 bytes still
// goes on to the Checker.
constexpr size_t kMaxFontBytes = 32u << 20;     // the reader's offsets are plain ints
// Counts points after components are expanded: a glyph that places one 1000-point component three
// times counts at least 3000, although that component is measured once.
constexpr uint64_t kMaxGlyphPoints = 1u << 20;   // points of one glyph, its components included
constexpr int kMaxComponentDepth = 8;           // a component of a component of ...
constexpr double kMaxCoordinate = 32767.0;      // the reader keeps outline points as 16-bit numbers
// Operators and numbers run for one CFF glyph, and for all of them. A number moves the reader's pen
// by at most 32768 units, so within these steps its position stays far inside an int.
constexpr uint64_t kMaxCharstringSteps = 20000;
// Enough for 1000 glyphs that each use their whole allowance of 20000 steps; spread over 65535
// glyphs it leaves about 305 steps apiece.
constexpr uint64_t kMaxFontSteps = 20000000;

// For a composite glyph x and y are upper bounds built from the bounds of its components, not the
// exact extremes of its outline.
struct Extent {                                 // largest |x| and |y| of a glyph's points
    double x = 0, y = 0;
    uint64_t points = 0;
    int depth = 0;                              // how deep its components nest, 0 for a simple glyph
};

struct Component {
    // Index of the placed glyph; composite() tests it against numGlyphs_ before it is used as an
    // index into state_ and extent_.
    uint16_t glyph = 0;
    // The first four numbers are the 2x2 matrix and the last two the offset: x takes mtx[0],
    // mtx[2] and mtx[4], y takes mtx[1], mtx[3] and mtx[5]. The default is the identity, which
    // stands when a component carries no scale.
    float mtx[6] = {1, 0, 0, 1, 0, 0};
};

// Walks one font and stops at the first structure that fails. It borrows the bytes, so they must
// outlive it, and it gathers results in its members as it goes (tables, glyph count, measured
// glyphs, step count), so one object serves for one run.
class Checker {
public:
    Checker(const uint8_t* data, size_t size) : d_(data), n_(size) {}

    // The order matters, and && keeps it: directory() proves that the tables lie in the file,
    // required() fills in the FontTables and hasGlyf_, and metrics() sets numGlyphs_, which both
    // outline checks rely on. A font with a glyf table is judged by that one, even if it also has
    // CFF outlines.
    bool run() {
        return directory() && required() && metrics() && cmap() && (hasGlyf_ ? glyphs() : cff()) && kerning();
    }

    // Stays empty until something fails, then holds the first failure.
    std::string reason;

private:
    const uint8_t* d_;
    size_t n_;
    uint16_t numTables_ = 0;
    // Filled by required(). Offsets count from the start of the file, and directory() has already
    // shown that offset plus length stays inside it.
    FontTable cmap_, head_, hhea_, hmtx_, maxp_, glyf_, loca_, cff_, kern_, gpos_;
    bool hasGlyf_ = false, hasKern_ = false, hasGpos_ = false;
    uint32_t numGlyphs_ = 0;
    // Serves two ends: a glyph shared by many composites is measured once, and meeting a glyph
    // still marked 1 reveals a cycle.
    std::vector<uint8_t> state_;                 // glyf: 0 not measured, 1 being measured, 2 measured
    std::vector<Extent> extent_;
    // One entry more than there are glyphs, as byte offsets into glyf: glyph g occupies
    // locaOffsets_[g] up to locaOffsets_[g + 1].
    std::vector<uint32_t> locaOffsets_;

    // Returns false in every case, so a check can end with "return fail(...)". The format
    // attribute counts from 2 because the hidden this pointer is argument 1, and it lets the
    // compiler match the arguments to the format string.
    bool fail(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        // The first message wins: an outer check that fails as a consequence cannot overwrite the
        // more exact reason. Text beyond 255 characters is cut off by vsnprintf.
        if (reason.empty()) {
            char buf[256];
            va_list ap;
            va_start(ap, fmt);
            std::vsnprintf(buf, sizeof buf, fmt, ap);
            va_end(ap);
            reason = buf;
        }
        return false;
    }

    // Big-endian, at a position from the start of the file. There is no bounds test in these three
    // readers, so the caller must have shown beforehand that the bytes exist.
    uint16_t u16(uint64_t at) const { return static_cast<uint16_t>(d_[at] << 8 | d_[at + 1]); }
    // Reads two's complement: the bytes ff fe give -2.
    int16_t s16(uint64_t at) const { return static_cast<int16_t>(u16(at)); }
    uint32_t u32(uint64_t at) const {
        // The bytes are widened to uint32_t before the shift; as a plain int, a top byte of 0x80
        // or more would be shifted into the sign bit.
        return uint32_t(d_[at]) << 24 | uint32_t(d_[at + 1]) << 16 | uint32_t(d_[at + 2]) << 8 | d_[at + 3];
    }
    // [at, at + len) inside table t; at is relative to the table
    static bool fits(const FontTable& t, uint64_t at, uint64_t len) { return at <= t.length && len <= t.length - at; }

    // Tags come straight from the file, so bytes outside printable ASCII are shown as '?' to keep
    // control characters out of the log line.
    static std::string tagText(const uint8_t* p) {
        std::string s(4, '?');
        for (int i = 0; i < 4; ++i)
            if (p[i] >= 0x20 && p[i] < 0x7f) s[size_t(i)] = static_cast<char>(p[i]);
        return s;
    }

    // first record with the tag, present only with a non-zero offset (as the reader sees it)
    bool find(const char* tag, FontTable& out) const {
        // Reads the records without a bounds test, so directory() must have succeeded first.
        for (uint32_t i = 0; i < numTables_; ++i) {
            const uint64_t rec = 12 + 16ull * i;
            if (d_[rec] == uint8_t(tag[0]) && d_[rec + 1] == uint8_t(tag[1]) && d_[rec + 2] == uint8_t(tag[2]) &&
                d_[rec + 3] == uint8_t(tag[3])) {
                out.offset = u32(rec + 8);
                out.length = u32(rec + 12);
                // A first match with offset zero ends the search as "absent"; a later record with
                // the same tag is not considered. The out parameter has been written by then, so
                // go by the return value.
                return out.offset != 0;
            }
        }
        return false;
    }

    bool directory() {
        // The header before the table records takes 12 bytes, and both the version and the table
        // count are read from it.
        if (n_ < 12) return fail("the file is %zu bytes, too short for a font", n_);
        const uint32_t version = u32(0);
        if (version == 0x74746366) return fail("font collections (ttcf) are not supported");
        if (version != 0x00010000 && version != 0x74727565 && version != 0x4f54544f)   // 1.0, 'true', 'OTTO'
            return fail("not a TrueType or OpenType font (it starts with %08x)", unsigned(version));
        numTables_ = u16(4);
        if (numTables_ == 0) return fail("the table directory is empty");
        // Each record is 16 bytes: ten tables put the end of the directory at 12 + 160 = 172.
        const uint64_t end = 12 + 16ull * numTables_;
        if (end > n_)
            return fail("the table directory (%u tables) runs past the end of the file (%zu bytes)", numTables_, n_);
        for (uint32_t i = 0; i < numTables_; ++i) {
            const uint64_t rec = 12 + 16ull * i;
            // Held in 64 bits for the sum below: offset 0xfffffff0 with length 0x20 would wrap to
            // 0x10 in 32 bits and look as if it fitted. Every table is measured, also those this
            // check does not otherwise read.
            const uint64_t offset = u32(rec + 8), length = u32(rec + 12);
            if (offset + length > n_)
                return fail("table '%s' runs past the end of the file (offset %llu + %llu bytes > %zu bytes)",
                            tagText(d_ + rec).c_str(), (unsigned long long)offset, (unsigned long long)length, n_);
        }
        return true;
    }

    bool required() {
        // The least lengths cover the fields read later at fixed positions without another test:
        // head up to the 16-bit field at 50, hhea the one at 34 (34 + 2 = 36), maxp the one at 4
        // and cmap the record count at 2.
        const struct {
            const char* tag;
            FontTable* table;
            uint32_t least;
        } need[] = {{"cmap", &cmap_, 4}, {"head", &head_, 54}, {"hhea", &hhea_, 36}, {"hmtx", &hmtx_, 4},
                    {"maxp", &maxp_, 6}};
        for (const auto& t : need) {
            if (!find(t.tag, *t.table)) return fail("the table '%s' is missing", t.tag);
            if (t.table->length < t.least)
                return fail("table '%s' is %u bytes, too short (at least %u)", t.tag, t.table->length, t.least);
        }
        // glyf takes precedence. When it is present, loca becomes mandatory and a CFF table is not
        // even looked up, so cff_ stays unset.
        hasGlyf_ = find("glyf", glyf_);
        if (hasGlyf_) {
            if (!find("loca", loca_)) return fail("the table 'loca' is missing (the font has 'glyf' outlines)");
        } else if (!find("CFF ", cff_)) {
            return fail("the font has no outlines (neither 'glyf' nor 'CFF ')");
        }
        // Both are optional: their absence is no failure and merely steers kerning().
        hasKern_ = find("kern", kern_);
        hasGpos_ = find("GPOS", gpos_);
        return true;
    }

    bool metrics() {
        const uint16_t unitsPerEm = u16(head_.offset + 18);
        // The value comes from the file and must lie in this range, which also rules out zero as a
        // divisor when font units are turned into pixels.
        if (unitsPerEm < 16 || unitsPerEm > 16384) return fail("head: %u units per em (16 to 16384)", unitsPerEm);
        // From here on this is the glyph count that loca, the charstrings, FDSelect and component
        // numbers are measured against.
        numGlyphs_ = u16(maxp_.offset + 4);
        if (numGlyphs_ == 0) return fail("maxp: the font has no glyphs");
        // At least one full metric is required, because the glyphs after the last full one share
        // its advance width.
        const uint32_t longMetrics = u16(hhea_.offset + 34);
        if (longMetrics == 0 || longMetrics > numGlyphs_)
            return fail("hhea: %u horizontal metrics for %u glyphs", longMetrics, numGlyphs_);
        // Four bytes for a full metric and two for each remaining glyph: 100 glyphs with 60 full
        // metrics need 240 + 80 = 320 bytes.
        const uint64_t need = 4ull * longMetrics + 2ull * (numGlyphs_ - longMetrics);
        if (hmtx_.length < need) return fail("hmtx is %u bytes, %llu needed", hmtx_.length, (unsigned long long)need);
        return true;
    }

    bool cmap() {
        const uint64_t base = cmap_.offset;
        // The record count sits at byte 2, which the least length of 4 in required() makes
        // readable.
        const uint32_t records = u16(base + 2);
        if (!fits(cmap_, 4, 8ull * records)) return fail("cmap: %u encoding records do not fit in the table", records);
        bool chosen = false;
        uint32_t sub = 0;
        for (uint32_t i = 0; i < records; ++i) {     // the reader keeps the last Unicode record
            const uint64_t rec = base + 4 + 8ull * i;
            const uint16_t platform = u16(rec), encoding = u16(rec + 2);
            // Accepts platform 0 with any encoding, and platform 3 with encoding 1 or 10. There is
            // no break, so a later match replaces an earlier one.
            if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
                chosen = true;
                sub = u32(rec + 4);
            }
        }
        if (!chosen) return fail("cmap has no Unicode subtable");
        // Four bytes are enough for the format number and the field after it; the cases below ask
        // for more room as they need it.
        if (!fits(cmap_, sub, 4)) return fail("cmap: the Unicode subtable lies outside the table");
        const uint64_t at = base + sub;
        // Cannot go below zero, since the test above established that sub lies within the table.
        const uint64_t room = cmap_.length - uint64_t(sub);    // bytes from the subtable to the table's end
        const uint16_t format = u16(at);
        switch (format) {
        case 0: {
            const uint16_t bytes = u16(at + 2);
            // The declared length includes the 6-byte header: a subtable that says 262 needs 262
            // bytes of room.
            if (room < 6 || (bytes > 6 && bytes > room)) return fail("cmap format 0 runs past the cmap table");
            return true;
        }
        case 6: {
            // A 10-byte header, whose last field is the entry count, then two bytes per entry: 100
            // entries need 210 bytes.
            if (room < 10 || 10 + 2ull * u16(at + 8) > room) return fail("cmap format 6 runs past the cmap table");
            return true;
        }
        case 4: {
            if (room < 14) return fail("cmap format 4 runs past the cmap table");
            // The field stores twice the segment count, so an odd value is refused. segX2 is also
            // the byte size of each of the four parallel arrays.
            const uint32_t segX2 = u16(at + 6), segs = segX2 / 2;
            if (segs == 0 || segX2 % 2) return fail("cmap format 4: bad segment count");
            // A 14-byte header, a 2-byte pad after the first array and four arrays of two bytes
            // per segment: 16 + 8 * segs.
            if (16 + 8ull * segs > room) return fail("cmap format 4: %u segments run past the cmap table", segs);
            // Finds the largest power of two not above segs. For 39 segments power is 32 and log2
            // is 5, so the three fields must read 64, 5 and 78 - 64 = 14.
            uint32_t power = 1, log2 = 0;
            while (power * 2 <= segs) {
                power *= 2;
                ++log2;
            }
            // the reader's search steps come from these three fields
            if (u16(at + 8) != 2 * power || u16(at + 10) != log2 || u16(at + 12) != segX2 - 2 * power)
                return fail("cmap format 4: the search fields do not match %u segments", segs);
            for (uint32_t i = 0; i < segs; ++i) {
                // The end codes start at byte 14; the start codes follow them after the 2-byte
                // pad, hence 16 + segX2.
                const uint16_t end = u16(at + 14 + 2 * i), start = u16(at + 16 + segX2 + 2 * i);
                // Past the end codes, the pad, the start codes and the deltas comes the range
                // offset array, whose values count from their own position rather than from the
                // subtable.
                const uint64_t rangePos = 16 + 3ull * segX2 + 2 * i;    // from the subtable
                const uint16_t rangeOffset = u16(at + rangePos);
                // With a zero range offset the glyph comes from the delta alone, and a segment
                // whose start exceeds its end covers no character, so neither reads the glyph
                // array.
                if (rangeOffset == 0 || start > end) continue;
                // Measures up to the entry of the last character. With two segments, segment 0 has
                // rangePos 28; a range offset of 4 and characters 0x20 to 0x7e give 28 + 4 + 188 +
                // 2 = 222 bytes that must fit.
                if (rangePos + rangeOffset + 2ull * (end - start) + 2 > room)
                    return fail("cmap format 4: segment %u reads past the cmap table", i);
            }
            return true;
        }
        case 12:
        case 13: {
            // Both formats share one layout: a 16-byte header ending in a 32-bit group count, then
            // 12 bytes per group, so 3 groups need 52 bytes. The 64-bit product cannot wrap for
            // any count.
            if (room < 16 || 16 + 12ull * u32(at + 12) > room)
                return fail("cmap format %u: its groups run past the cmap table", format);
            return true;
        }
        default:
            return fail("cmap subtable format %u is not supported", format);
        }
    }

    // ---------------------------------------------------------------- TrueType outlines

    bool glyphs() {
        // Checks loca as a whole first, then measures the glyphs, because a composite may refer to
        // a glyph with a higher number, whose range must already be known.
        const int16_t locFormat = s16(head_.offset + 50);
        if (locFormat != 0 && locFormat != 1) return fail("head: index-to-location format %d (0 or 1)", locFormat);
        const uint64_t entry = locFormat ? 4 : 2;
        if (loca_.length < (numGlyphs_ + 1ull) * entry)
            return fail("loca is %u bytes, too short for %u glyphs", loca_.length, numGlyphs_);
        locaOffsets_.resize(numGlyphs_ + 1);
        for (uint32_t g = 0; g <= numGlyphs_; ++g) {
            const uint64_t at = loca_.offset + entry * g;
            // The short form stores half the byte offset: a stored 50 means byte 100.
            const uint64_t v = locFormat ? u32(at) : 2ull * u16(at);
            // Offsets may repeat, which makes an empty glyph, but not fall; otherwise the length
            // computed in measure() would wrap round.
            if (g > 0 && v < locaOffsets_[g - 1]) return fail("loca: glyph %u starts before the glyph ahead of it", g);
            // Entry g is also the end of glyph g - 1, so that is the glyph the message names.
            if (v > glyf_.length) return fail("loca: glyph %u lies past the end of glyf", g ? g - 1 : 0);
            locaOffsets_[g] = static_cast<uint32_t>(v);
        }
        state_.assign(numGlyphs_, 0);
        extent_.assign(numGlyphs_, Extent{});
        for (uint32_t g = 0; g < numGlyphs_; ++g)
            if (!measure(g, 0)) return false;
        return true;
    }

    // Depth-first over the component graph, together with composite(). On success state_[g] is 2
    // and extent_[g] is final; after a failure the states are left as they are, as the whole run
    // stops.
    bool measure(uint32_t g, int depth) {
        if (state_[g] == 2) return true;
        // Still being measured means that the path down from g has led back to g, for instance 5
        // using 9 and 9 using 5. Without this the recursion would have no end but the depth limit.
        if (state_[g] == 1) return fail("glyph %u is built from itself", g);
        // Glyphs measured from glyphs() have depth 0, so eight levels of components below one pass
        // and the ninth fails. This also bounds the recursion of this function.
        if (depth > kMaxComponentDepth) return fail("glyph %u: components nest deeper than %d", g, kMaxComponentDepth);
        state_[g] = 1;
        const uint64_t start = locaOffsets_[g], length = locaOffsets_[g + 1] - start;
        Extent e;
        // Equal loca offsets mean a blank glyph such as a space; its Extent stays all zero.
        if (length > 0) {
            if (length < 10) return fail("glyph %u is %llu bytes, too short for its header", g, (unsigned long long)length);
            const uint64_t at = glyf_.offset + start;
            const int16_t contours = s16(at);
            // The sign of the contour count picks the kind of glyph. A count of zero passes with
            // an empty Extent, its remaining bytes unread.
            if (contours > 0 && !simple(g, at, length, contours, e)) return false;
            if (contours < 0 && !composite(g, at, length, depth, e)) return false;
        }
        extent_[g] = e;
        state_[g] = 2;
        return true;
    }

    bool simple(uint32_t g, uint64_t at, uint64_t length, int contours, Extent& e) {
        // Positions in here count from the start of the glyph. The contour end points follow the
        // 10-byte header, so pos lands on the instruction length: for two contours the ends are at
        // 10 and 12 and pos is 14.
        uint64_t pos = 10 + 2ull * contours;
        if (pos + 2 > length) return fail("glyph %u: %d contours run past the glyph", g, contours);
        // Strictly rising ends make the last one the largest, which is what allows the point count
        // to be taken from it alone.
        for (int i = 1; i < contours; ++i)
            if (u16(at + 10 + 2 * i) <= u16(at + 8 + 2 * i)) return fail("glyph %u: contour ends out of order", g);
        // The ends are indices, so the count is one more: a last end of 29 means 30 points. The
        // largest possible count is 65536.
        const uint32_t points = u16(at + pos - 2) + 1u;
        pos += 2 + u16(at + pos);                                   // instructions
        if (pos > length) return fail("glyph %u: its instructions run past the glyph", g);
        std::vector<uint8_t> flags(points);
        // Bit 8 says that the next byte is a repeat count: a flag followed by 3 covers four
        // points. Repeats left over once all points have their flags are dropped.
        for (uint32_t i = 0, repeat = 0; i < points; ++i) {        // the reader's own flag walk
            if (repeat == 0) {
                if (pos >= length) return fail("glyph %u: its flags run past the glyph", g);
                flags[i] = d_[at + pos++];
                if (flags[i] & 8) {
                    if (pos >= length) return fail("glyph %u: its flags run past the glyph", g);
                    repeat = d_[at + pos++];
                }
            } else {
                flags[i] = flags[i - 1];
                --repeat;
            }
        }
        // The x values of all points come first, then all y values, so pos runs on from the first
        // pass into the second.
        for (int axis = 0; axis < 2; ++axis) {
            // With the short bit set the delta is one byte and the other bit gives its sign (set
            // means positive). With the short bit clear, the other bit set means "unchanged" and
            // takes no bytes; otherwise a signed 16-bit delta follows.
            const uint8_t shortBit = axis ? 4 : 2, sameBit = axis ? 32 : 16;
            // At most 65536 points move it by at most 32768 each, so the running sum fits in 32
            // bits.
            int32_t v = 0;
            double most = 0;
            for (uint32_t i = 0; i < points; ++i) {
                if (flags[i] & shortBit) {
                    if (pos + 1 > length) return fail("glyph %u: its points run past the glyph", g);
                    const int dv = d_[at + pos++];
                    v += (flags[i] & sameBit) ? dv : -dv;
                } else if (!(flags[i] & sameBit)) {
                    if (pos + 2 > length) return fail("glyph %u: its points run past the glyph", g);
                    v += s16(at + pos);
                    pos += 2;
                }
                // Measures the value after the narrowing to 16 bits, as the outline will hold it:
                // a running sum of 40000 becomes -25536 and counts as 25536.
                most = std::max(most, std::fabs(double(static_cast<int16_t>(v))));
            }
            (axis ? e.y : e.x) = most;
        }
        // the reader looks one point ahead of a contour that starts off the curve
        if (contours > 0 && !(flags[points - 1] & 1) &&
            (contours == 1 ? points == 1 : u16(at + 6 + 2 * contours) + 1u == points - 1))
            return fail("glyph %u: its last contour is a single off-curve point", g);
        // Adds an allowance of two points per contour: 30 points in 2 contours count as 34.
        e.points = points + 2ull * contours;
        return true;
    }

    // Reads all component records first, then measures the glyphs they name and combines their
    // extents into e.
    bool composite(uint32_t g, uint64_t at, uint64_t length, int depth, Extent& e) {
        std::vector<Component> parts;
        uint64_t pos = 10;
        for (bool more = true; more;) {
            // Room for the flags and the glyph number; the arguments and scale are tested below,
            // once the flags tell their size.
            if (pos + 4 > length) return fail("glyph %u: its components run past the glyph", g);
            const uint16_t flags = u16(at + pos);
            Component c;
            c.glyph = u16(at + pos + 2);
            pos += 4;
            if (c.glyph >= numGlyphs_) return fail("glyph %u: component glyph %u of %u", g, c.glyph, numGlyphs_);
            // With bit 2 clear the arguments are point numbers to be matched up, not offsets, so
            // the bounds below could not be computed from them.
            if (!(flags & 2)) return fail("glyph %u: components placed on matching points are not supported", g);
            const uint64_t args = (flags & 1) ? 4 : 2;
            // If several scale bits are set, the first in the order 8, 0x40, 0x80 decides. The
            // decoding below must test them in the same order, or pos would advance by a different
            // size than was read.
            const uint64_t scale = (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
            if (pos + args + scale > length) return fail("glyph %u: its components run past the glyph", g);
            if (flags & 1) {
                c.mtx[4] = s16(at + pos);
                c.mtx[5] = s16(at + pos + 2);
            } else {
                // Byte offsets are signed: 0xf6 is -10.
                c.mtx[4] = static_cast<int8_t>(d_[at + pos]);
                c.mtx[5] = static_cast<int8_t>(d_[at + pos + 1]);
            }
            pos += args;
            // Fixed point with 14 fraction bits: 0x4000 is 1.0 and 0xc000 is -1.0, so a factor
            // lies from -2 to just under 2.
            auto f2dot14 = [&](uint64_t p) { return s16(at + p) / 16384.0f; };
            if (flags & 8) {
                c.mtx[0] = c.mtx[3] = f2dot14(pos);
                c.mtx[1] = c.mtx[2] = 0;
            } else if (flags & 0x40) {
                c.mtx[0] = f2dot14(pos);
                c.mtx[1] = c.mtx[2] = 0;
                c.mtx[3] = f2dot14(pos + 2);
            } else if (flags & 0x80) {
                for (int k = 0; k < 4; ++k) c.mtx[k] = f2dot14(pos + 2 * k);
            }
            pos += scale;
            parts.push_back(c);
            // Bit 0x20 announces another record. The loop ends on any input, since pos grows by at
            // least 6 bytes per record and is tested against length.
            more = flags & 0x20;
        }
        for (const Component& c : parts) {
            // Must come before extent_ is read, as it fills that entry. The reference taken next
            // stays valid because extent_ got its full size in glyphs() and is not resized during
            // the walk.
            if (!measure(c.glyph, depth + 1)) return false;
            const Extent& in = extent_[c.glyph];
            // the reader's transform: a row scaled by the length of its column, then rounded to 16 bits
            const double m = std::sqrt(double(c.mtx[0]) * c.mtx[0] + double(c.mtx[1]) * c.mtx[1]);
            const double n = std::sqrt(double(c.mtx[2]) * c.mtx[2] + double(c.mtx[3]) * c.mtx[3]);
            // Absolute values give the worst case whatever the signs. A part with bounds 1000 by
            // 500, scale 0.5 on both axes and x offset 100 has m = 0.5, so x = 0.5 * (500 + 0 +
            // 100) = 300; the factor applies to the offset too.
            const double x = m * (std::fabs(c.mtx[0]) * in.x + std::fabs(c.mtx[2]) * in.y + std::fabs(c.mtx[4]));
            const double y = n * (std::fabs(c.mtx[1]) * in.x + std::fabs(c.mtx[3]) * in.y + std::fabs(c.mtx[5]));
            // Tested at each level, so the extents passed up to an outer composite are already
            // within the limit.
            if (x > kMaxCoordinate || y > kMaxCoordinate)
                return fail("glyph %u: component glyph %u is placed outside the coordinate range", g, c.glyph);
            e.x = std::max(e.x, x);
            e.y = std::max(e.y, y);
            // Cannot wrap: the total so far and the part's own count have both been held to the
            // limit, and the sum is tested again below.
            e.points += in.points;
            e.depth = std::max(e.depth, in.depth + 1);
            // The depth parameter alone would miss this case: a component measured earlier returns
            // at once, without descending. If its stored depth is 8, this glyph would have 9 and
            // is refused here.
            if (e.depth > kMaxComponentDepth)
                return fail("glyph %u: components nest deeper than %d", g, kMaxComponentDepth);
            if (e.points > kMaxGlyphPoints) return fail("glyph %u has more than %llu points", g, (unsigned long long)kMaxGlyphPoints);
        }
        return true;
    }

    // ---------------------------------------------------------------- CFF outlines

    struct Index {
        uint64_t end = 0;                 // first byte after the INDEX, from the table
        uint32_t count = 0;
        uint64_t data = 0;                // where item offsets count from (offset 1 is the first item)
        uint32_t offSize = 0;
    };

    // Checks an INDEX at a position counted from the start of the CFF table and describes it in
    // out. It is laid out as a 2-byte count, a 1-byte offset size, count + 1 offsets and then the
    // data.
    bool index(uint64_t at, const char* what, Index& out) {
        const FontTable& t = cff_;
        if (!fits(t, at, 2)) return fail("CFF: the %s INDEX lies outside the table", what);
        const uint64_t base = t.offset;
        out.count = u16(base + at);
        // An empty INDEX consists of the count alone. data and offSize are not set, so item() must
        // not be asked for anything from it.
        if (out.count == 0) {
            out.end = at + 2;
            return true;
        }
        if (!fits(t, at, 3)) return fail("CFF: the %s INDEX runs past the table", what);
        out.offSize = d_[base + at + 2];
        if (out.offSize < 1 || out.offSize > 4) return fail("CFF: the %s INDEX has offsets of %u bytes", what, out.offSize);
        const uint64_t offsets = at + 3;
        if (!fits(t, offsets, (out.count + 1ull) * out.offSize))
            return fail("CFF: the %s INDEX's offsets run past the table", what);
        uint64_t last = 0;
        for (uint32_t i = 0; i <= out.count; ++i) {
            uint64_t v = 0;
            // Offsets are big-endian and one to four bytes wide, so they are assembled byte by
            // byte.
            for (uint32_t k = 0; k < out.offSize; ++k) v = v << 8 | d_[base + offsets + uint64_t(i) * out.offSize + k];
            if (i == 0 && v != 1) return fail("CFF: the %s INDEX does not start at offset 1", what);
            // Equal neighbours are allowed and mean an empty item. Because the offsets do not
            // fall, testing the last one against the table length below covers all items.
            if (v < last) return fail("CFF: the %s INDEX's offsets go backwards", what);
            last = v;
        }
        // One less than the first data byte, because offsets start at 1. With at = 4, two items
        // and 1-byte offsets, the offsets lie at 7 to 9 and data is 9; a last offset of 6 makes
        // end 15.
        out.data = offsets + (out.count + 1ull) * out.offSize - 1;
        out.end = out.data + last;
        if (out.end > t.length) return fail("CFF: the %s INDEX's data run past the table", what);
        return true;
    }

    // what the charstring walk needs: the glyphs' charstrings, the subroutines and, in a CID font,
    // which font dict (and so which local subroutines) each glyph has
    Index charStrings_, globalSubrs_, topSubrs_;
    // One entry per font dict, in FDArray order, so the number from FDSelect can be used directly
    // as an index.
    std::vector<Index> fdSubrs_;
    bool cid_ = false;
    uint64_t fdSelect_ = 0;
    // Keeps counting across glyphs, unlike the local steps in charstring().
    uint64_t steps_ = 0;

    // item i of an INDEX as [begin, end) within the table
    void item(const Index& idx, uint32_t i, uint64_t& begin, uint64_t& end) const {
        // Works back from data to where the offsets start: with data 9, two items and 1-byte
        // offsets that is 9 + 1 - 3 = 7. The INDEX must have passed index(), and i must be below
        // its count.
        const uint64_t base = cff_.offset, offsets = idx.data + 1 - (idx.count + 1ull) * idx.offSize;
        auto offset = [&](uint32_t k) {
            uint64_t v = 0;
            for (uint32_t b = 0; b < idx.offSize; ++b) v = v << 8 | d_[base + offsets + uint64_t(k) * idx.offSize + b];
            return v;
        };
        begin = idx.data + offset(i);
        end = idx.data + offset(i + 1);
    }

    // A DICT from begin to end: every operand well formed; for the keys the reader takes, the whole
    // numbers of the first entry (up to `want`), found = false when the key is absent.
    struct Key {
        // A two-byte operator is written as 0x100 plus its second byte, so 12 followed by 7 is
        // 0x107.
        int op;
        int want;
        bool found = false;
        int64_t v[2] = {0, 0};
    };

    // Operands come before their operator, so numbers are collected until an operator byte (below
    // 28) arrives and then handed to a matching key. Keys that do not occur keep found = false,
    // and operators nobody asked for are passed over.
    bool dict(uint64_t begin, uint64_t end, const char* what, Key* keys, int nkeys) {
        const uint64_t base = cff_.offset;
        uint64_t p = begin;
        int64_t operands[48];
        int count = 0;
        bool real = false;
        while (p < end) {
            const uint8_t b0 = d_[base + p];
            if (b0 >= 28) {
                int64_t v = 0;
                uint64_t len = 1;
                // The first byte gives the length: 28 has two more bytes, 29 four, 247 to 254 one.
                // The other values handled here stand alone, apart from the real number below.
                if (b0 == 28) len = 3;
                else if (b0 == 29) len = 5;
                else if (b0 >= 247 && b0 <= 254) len = 2;
                else if (b0 == 31 || b0 == 255) return fail("CFF: the %s DICT has a bad operand", what);
                if (b0 == 30) {                                   // a real number: nibbles up to 0xf
                    uint64_t q = p + 1;
                    for (;; ++q) {
                        if (q >= end) return fail("CFF: a number in the %s DICT runs past it", what);
                        const uint8_t nib = d_[base + q];
                        if ((nib & 0xf) == 0xf || (nib >> 4) == 0xf) break;
                    }
                    // Covers the lead byte through the one holding the closing nibble. The value
                    // itself is not decoded; v stays 0 and the real flag makes a wanted key refuse
                    // it.
                    len = q + 1 - p;
                    real = true;
                } else if (p + len > end) {
                    return fail("CFF: a number in the %s DICT runs past it", what);
                } else if (b0 == 28) {
                    v = u16(base + p + 1);                        // as the reader takes it: unsigned
                } else if (b0 == 29) {
                    // Also unsigned: ff ff ff ff becomes 4294967295, which inside() then refuses
                    // as an offset.
                    v = u32(base + p + 1);
                } else if (b0 <= 246) {
                    // One byte holds -107 (32) to 107 (246).
                    v = int64_t(b0) - 139;
                } else if (b0 <= 250) {
                    // Runs from 108 (247, 0) to 1131 (250, 255); the branch after it mirrors this
                    // from -108 to -1131.
                    v = (int64_t(b0) - 247) * 256 + d_[base + p + 1] + 108;
                } else {
                    v = -(int64_t(b0) - 251) * 256 - d_[base + p + 1] - 108;
                }
                // Numbers past the 48th are counted but not stored. That is enough, because a key
                // takes its values from the front of the list and wants at most two.
                if (count < 48) operands[count] = v;
                ++count;
                p += len;
                continue;
            }
            int op = b0;
            ++p;
            if (b0 == 12) {
                if (p >= end) return fail("CFF: the %s DICT ends inside an operator", what);
                op = 0x100 | d_[base + p++];
            }
            for (int k = 0; k < nkeys; ++k) {
                Key& key = keys[k];
                // Once a key is found, a repeated entry for the same operator no longer changes
                // it.
                if (key.op != op || key.found) continue;
                key.found = true;
                if (real) return fail("CFF: the %s DICT gives a fraction where a whole number is needed", what);
                if (count < key.want) return fail("CFF: the %s DICT lacks a number", what);
                for (int i = 0; i < key.want; ++i) key.v[i] = operands[i];
            }
            // An operator uses up its operands whether or not a key wanted it, so nothing carries
            // over to the next entry.
            count = 0;
            real = false;
        }
        return true;
    }

    // an offset into the table from a DICT: inside it
    bool inside(int64_t v, const char* what) {
        // Accepts 1 up to length - 1. Zero is refused because the table's header is there, and the
        // sign is tested before the cast to unsigned.
        if (v <= 0 || uint64_t(v) >= cff_.length) return fail("CFF: the %s offset %lld lies outside the table", what, (long long)v);
        return true;
    }

    // a Private DICT and its local subroutines (what the reader's subroutine lookup walks)
    bool privateDict(const Key& priv, const char* what, Index& local) {
        local = Index{};
        // Without a Private DICT, or with a size or offset of zero, local stays empty. With a
        // count of 0, a callsubr in charstring() finds no valid number and ends the walk.
        if (!priv.found || priv.v[0] == 0 || priv.v[1] == 0) return true;
        // The operand order is size first, then offset from the start of the table.
        const int64_t size = priv.v[0], at = priv.v[1];
        if (size < 0 || at < 0 || uint64_t(at) + uint64_t(size) > cff_.length)
            return fail("CFF: the %s Private DICT lies outside the table", what);
        Key subrs{19, 1};
        if (!dict(uint64_t(at), uint64_t(at + size), "Private", &subrs, 1)) return false;
        if (!subrs.found || subrs.v[0] == 0) return true;
        // The Subrs offset counts from the start of the Private DICT: a DICT at 2000 with an
        // offset of 120 has its INDEX at 2120.
        if (subrs.v[0] < 0 || !inside(at + subrs.v[0], "Subrs")) return false;
        return index(uint64_t(at + subrs.v[0]), "Subrs", local);
    }

    // Follows the table from its header through four INDEXes that lie back to back, each starting
    // where the one before ended, then by way of the Top DICT to the charstrings and subroutines,
    // and finally runs the charstrings.
    bool cff() {
        if (cff_.length < 4) return fail("CFF is %u bytes, too short", cff_.length);
        const uint64_t base = cff_.offset;
        if (d_[base] != 1) return fail("CFF version %u is not supported", d_[base]);
        const uint8_t header = d_[base + 2];
        if (header < 4) return fail("CFF: header of %u bytes", header);
        Index names, tops, strings, globals, chars;
        if (!index(header, "Name", names) || !index(names.end, "Top DICT", tops) ||
            !index(tops.end, "String", strings) || !index(strings.end, "Global Subrs", globals))
            return false;
        if (tops.count == 0) return fail("CFF has no Top DICT");
        uint64_t begin = 0, end = 0;
        // Takes the first Top DICT; any further ones are not read.
        item(tops, 0, begin, end);
        // The order must match the references bound by position on the next line. Private,
        // operator 18, is the one that wants two numbers.
        Key keys[] = {{17, 1}, {0x106, 1}, {0x124, 1}, {0x125, 1}, {18, 2}};
        if (!dict(begin, end, "Top", keys, 5)) return false;
        const Key &charstrings = keys[0], &type = keys[1], &fdArray = keys[2], &fdSelect = keys[3], &priv = keys[4];
        // An absent key is accepted, since type 2 is the format's default.
        if (type.found && type.v[0] != 2) return fail("CFF charstring type %lld is not supported", (long long)type.v[0]);
        if (!charstrings.found) return fail("CFF has no CharStrings");
        if (!inside(charstrings.v[0], "CharStrings") || !index(uint64_t(charstrings.v[0]), "CharStrings", chars))
            return false;
        // Surplus charstrings do no harm; what counts is that each glyph below numGlyphs_ has one,
        // because charstring() fetches it without asking.
        if (chars.count < numGlyphs_) return fail("CFF has %u charstrings for %u glyphs", chars.count, numGlyphs_);
        if (!privateDict(priv, "Top", topSubrs_)) return false;
        // The charstring walk works from these members, so they must be set before either call to
        // walkCharstrings().
        charStrings_ = chars;
        globalSubrs_ = globals;
        if (!fdArray.found || fdArray.v[0] == 0) return walkCharstrings();

        // a CID font: the font dicts, and the selector that gives every glyph one of them
        if (!fdSelect.found || fdSelect.v[0] == 0) return fail("CFF: a CID font without FDSelect");
        Index fds;
        if (!inside(fdArray.v[0], "FDArray") || !index(uint64_t(fdArray.v[0]), "FDArray", fds)) return false;
        for (uint32_t i = 0; i < fds.count; ++i) {
            item(fds, i, begin, end);
            Key fdPriv{18, 2};
            // Added before the checks on the next line, so back() is this font dict's entry, and a
            // dict without subroutines still holds its place in the list.
            fdSubrs_.emplace_back();
            if (!dict(begin, end, "Font", &fdPriv, 1) || !privateDict(fdPriv, "Font", fdSubrs_.back())) return false;
        }
        if (!inside(fdSelect.v[0], "FDSelect")) return false;
        const uint64_t at = uint64_t(fdSelect.v[0]);
        const uint8_t format = d_[base + at];
        if (format == 0) {
            // Format 0 stores one font dict number per glyph after the format byte.
            if (!fits(cff_, at + 1, numGlyphs_)) return fail("CFF: FDSelect runs past the table");
            for (uint32_t g = 0; g < numGlyphs_; ++g)
                if (d_[base + at + 1 + g] >= fds.count) return fail("CFF: FDSelect names font dict %u of %u", d_[base + at + 1 + g], fds.count);
        } else if (format == 3) {
            if (!fits(cff_, at + 1, 4)) return fail("CFF: FDSelect runs past the table");
            const uint32_t ranges = u16(base + at + 1);
            if (!fits(cff_, at + 5, 3ull * ranges)) return fail("CFF: FDSelect's %u ranges run past the table", ranges);
            // Format 3 gives the first glyph, then for each range a dict number and the glyph at
            // which the next range starts. Read as 3-byte records from byte 5, the last record
            // thus picks up the end marker too. Starting at 0 with (0, 40) and (1, 100), glyphs 0
            // to 39 use dict 0 and 40 to 99 dict 1.
            uint32_t first = u16(base + at + 3);
            if (ranges == 0 || first != 0) return fail("CFF: FDSelect does not start at glyph 0");
            for (uint32_t r = 0; r < ranges; ++r) {
                const uint64_t rec = base + at + 5 + 3ull * r;
                const uint32_t fd = d_[rec], next = u16(rec + 1);
                if (fd >= fds.count) return fail("CFF: FDSelect names font dict %u of %u", fd, fds.count);
                // Rising starts are what lets fontDictOf() stop at the first range that ends after
                // the glyph.
                if (next <= first) return fail("CFF: FDSelect's ranges are out of order");
                first = next;
            }
            if (first < numGlyphs_) return fail("CFF: FDSelect ends before the last glyph");
        } else {
            return fail("CFF: FDSelect format %u is not supported", format);
        }
        // Set once the selector has been checked, because it makes charstring() look up
        // subroutines through fontDictOf().
        cid_ = true;
        fdSelect_ = at;
        return walkCharstrings();
    }

    // the font dict of glyph g in a CID font (FDSelect was checked to cover every glyph)
    uint32_t fontDictOf(uint32_t g) const {
        const uint64_t at = cff_.offset + fdSelect_;
        if (d_[at] == 0) return d_[at + 1 + g];
        const uint32_t ranges = u16(at + 1);
        // A linear search through the ranges. The last range was checked to end at or after
        // numGlyphs_, so the loop returns for every glyph the walk asks about.
        for (uint32_t r = 0; r < ranges; ++r)
            if (g < u16(at + 5 + 3ull * r + 1)) return d_[at + 5 + 3ull * r];
        return 0;
    }

    // Runs every glyph's charstring the way the reader will, counting its steps: subroutines may call
    // each other ten deep, so a small font could keep the reader busy for ever (and push its pen
    // past what an int holds). Where the reader would give up on a charstring, so does this walk.
    bool walkCharstrings() {
        for (uint32_t g = 0; g < numGlyphs_; ++g)
            if (!charstring(g)) return false;
        return true;
    }

    // False means that a step limit was exceeded. Every other end, a malformed charstring
    // included, returns true, since drawing would stop at that point as well.
    bool charstring(uint32_t g) {
        struct Span {
            uint64_t pos = 0, end = 0;
        };
        const uint64_t base = cff_.offset;
        // b is where reading goes on; calls holds the places to return to.
        Span b, calls[10];
        item(charStrings_, g, b.pos, b.end);
        // Past the end of the span it yields 0 instead of reading on, so a number cut short is
        // filled up with zeros.
        auto get8 = [&]() -> uint32_t { return b.pos < b.end ? d_[base + b.pos++] : 0; };
        const Index& local = cid_ ? fdSubrs_[fontDictOf(g)] : topSubrs_;
        float stack[48];
        // sp is the number of operands, height the number of open calls, and maskBits the number
        // of stem hints so far, which sets the length of the hint masks.
        int sp = 0, height = 0, maskBits = 0;
        bool header = true;
        uint64_t steps = 0;
        while (b.pos < b.end) {
            if (++steps > kMaxCharstringSteps) return fail("CFF: glyph %u takes more than %llu steps to draw", g, (unsigned long long)kMaxCharstringSteps);
            if (++steps_ > kMaxFontSteps) return fail("CFF: the glyphs take more than %llu steps to draw", (unsigned long long)kMaxFontSteps);
            const uint32_t b0 = get8();
            bool clear = true;
            switch (b0) {
            case 0x13:                                     // hintmask, cntrmask
            case 0x14:
                // Numbers still on the stack before the first mask are stem hints whose operator
                // was left out, so their pairs count as well. Later masks add nothing.
                if (header) maskBits += sp / 2;
                header = false;
                // One bit per stem, rounded up to whole bytes: 9 stems take 2 bytes. These must be
                // skipped, or mask data would be run as operators; min keeps the position from
                // passing the end.
                b.pos = std::min(b.end, b.pos + uint64_t(maskBits + 7) / 8);
                break;
            case 0x01:                                     // the stem hints
            case 0x03:
            case 0x12:
            case 0x17:
                // A stem is a pair of numbers. An odd one in front, the glyph's width, is lost in
                // the division: 7 numbers give 3 stems.
                maskBits += sp / 2;
                break;
            case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x15: case 0x16:
            case 0x18: case 0x19: case 0x1A: case 0x1B: case 0x1E: case 0x1F:
                break;                                     // moves and curves use up the numbers
            case 0x0A:                                     // callsubr, callgsubr
            case 0x1D: {
                if (sp < 1 || height >= 10) return true;
                const int v = static_cast<int>(stack[--sp]);
                const Index& subrs = b0 == 0x0A ? local : globalSubrs_;
                const int64_t count = subrs.count;
                // Subroutine numbers are stored less a bias that depends on how many there are, so
                // that small encodings reach more of them. With 300 subroutines the bias is 107,
                // and -100 on the stack calls number 7.
                const int64_t n = int64_t(v) + (count >= 33900 ? 32768 : count >= 1240 ? 1131 : 107);
                // Must come before the cast and the call to item(), which does not test its index.
                if (n < 0 || n >= count) return true;
                // The operator byte has been consumed, so the saved position is the one just after
                // the call.
                calls[height++] = b;
                item(subrs, static_cast<uint32_t>(n), b.pos, b.end);
                if (b.pos == b.end) return true;
                // The remaining operands stay on the stack, as a subroutine may use numbers its
                // caller pushed.
                clear = false;
                break;
            }
            case 0x0B:                                     // return
                if (height <= 0) return true;
                b = calls[--height];
                // Numbers pushed by the subroutine likewise remain for the caller.
                clear = false;
                break;
            case 0x0E:                                     // endchar
                return true;
            case 0x0C: {                                   // the flexes; any other escape stops the reader
                const uint32_t b1 = get8();
                if (b1 < 0x22 || b1 > 0x25) return true;
                break;
            }
            default: {
                if (b0 != 255 && b0 != 28 && b0 < 32) return true;   // reserved: the reader stops
                float f = 0;
                if (b0 == 255) {
                    uint32_t v = 0;
                    // Fixed point with 16 fraction bits: the bytes 00 01 80 00 give 1.5.
                    for (int k = 0; k < 4; ++k) v = v << 8 | get8();
                    f = static_cast<float>(static_cast<int32_t>(v)) / 0x10000;
                } else if (b0 == 28) {
                    const uint32_t hi = get8(), lo = get8();
                    f = static_cast<int16_t>(hi << 8 | lo);
                } else if (b0 <= 246) {
                    f = static_cast<float>(int(b0) - 139);
                } else if (b0 <= 250) {
                    f = static_cast<int16_t>((int(b0) - 247) * 256 + int(get8()) + 108);
                } else {
                    f = static_cast<int16_t>(-(int(b0) - 251) * 256 - int(get8()) - 108);
                }
                // Guards the array below: with 48 numbers pending, another ends the walk.
                if (sp >= 48) return true;
                stack[sp++] = f;
                clear = false;
                break;
            }
            }
            // Any operator other than a call or a return empties the stack, which is how sp comes
            // back down between drawing commands.
            if (clear) sp = 0;
        }
        return true;
    }

    // ---------------------------------------------------------------- kerning

    bool kerning() {
        if (hasGpos_) return gpos();          // the reader reads kern only where there is no GPOS
        if (!hasKern_) return true;
        if (kern_.length < 4) return fail("kern is %u bytes, too short", kern_.length);
        const uint64_t base = kern_.offset;
        // No subtables means no kerning to read, which is not an error.
        if (u16(base + 2) < 1) return true;
        if (kern_.length < 12) return fail("kern is %u bytes, too short", kern_.length);
        // Only a first subtable with exactly this value is measured; with any other the table
        // passes unread.
        if (u16(base + 8) != 1) return true;
        const uint32_t pairs = u16(base + 10);
        // A 4-byte table header and 14 bytes of subtable header, then 6 bytes per pair: 100 pairs
        // need 618 bytes.
        if (!fits(kern_, 18, 6ull * pairs)) return fail("kern: %u pairs run past the table", pairs);
        return true;
    }

    // largest index a coverage table gives, -1 for none (or a format the reader skips)
    bool coverage(uint64_t at, int64_t& most) {
        most = -1;
        if (!fits(gpos_, at, 4)) return fail("GPOS: a coverage table lies outside the table");
        const uint64_t base = gpos_.offset;
        const uint16_t format = u16(base + at), count = u16(base + at + 2);
        if (format == 1) {
            if (!fits(gpos_, at + 4, 2ull * count)) return fail("GPOS: a coverage table runs past the table");
            // Format 1 lists glyphs one by one and the index is the position in the list: 5 glyphs
            // give 4, and an empty list gives -1.
            most = int64_t(count) - 1;
        } else if (format == 2) {
            if (!fits(gpos_, at + 4, 6ull * count)) return fail("GPOS: a coverage table runs past the table");
            for (uint32_t i = 0; i < count; ++i) {
                const uint64_t rec = base + at + 4 + 6ull * i;
                const uint16_t start = u16(rec), end = u16(rec + 2);
                // A range numbers its glyphs upwards from its own first index: glyphs 10 to 19
                // starting at index 30 reach 39. Ranges with start above end contain nothing and
                // are ignored.
                if (start <= end) most = std::max(most, int64_t(u16(rec + 4)) + end - start);
            }
        }
        return true;
    }

    // Measures the extent of a class table, not the class values in it. Formats other than 1 and 2
    // pass untouched.
    bool classDef(uint64_t at) {
        if (!fits(gpos_, at, 4)) return fail("GPOS: a class table lies outside the table");
        const uint64_t base = gpos_.offset;
        const uint16_t format = u16(base + at);
        // Format 1 has its count at byte 4, behind a 6-byte header, and 2 bytes per glyph; format
        // 2 below has it at byte 2 and 6 bytes per range. The 6-byte fit is tested first, so the
        // count can be read.
        if (format == 1 && (!fits(gpos_, at, 6) || !fits(gpos_, at + 6, 2ull * u16(base + at + 4))))
            return fail("GPOS: a class table runs past the table");
        if (format == 2 && !fits(gpos_, at + 4, 6ull * u16(base + at + 2)))
            return fail("GPOS: a class table runs past the table");
        return true;
    }

    // Goes down from the lookup list to lookups, subtables, and pair sets or class matrices. Each
    // offset counts from the structure that holds it, so the positions are added up level by level
    // and tested before anything is read there.
    bool gpos() {
        const uint64_t base = gpos_.offset;
        if (gpos_.length < 10) return fail("GPOS is %u bytes, too short", gpos_.length);
        if (u16(base) != 1 || u16(base + 2) != 0) return true;      // a version the reader leaves alone
        const uint64_t list = u16(base + 8);
        if (!fits(gpos_, list, 2) || !fits(gpos_, list + 2, 2ull * u16(base + list)))
            return fail("GPOS: the lookup list runs past the table");
        const uint32_t lookups = u16(base + list);
        for (uint32_t i = 0; i < lookups; ++i) {
            const uint64_t lookup = list + u16(base + list + 2 + 2 * i);
            if (!fits(gpos_, lookup, 6)) return fail("GPOS: lookup %u lies outside the table", i);
            if (u16(base + lookup) != 2) continue;                    // only pair adjustments are read
            const uint32_t subtables = u16(base + lookup + 4);
            if (!fits(gpos_, lookup + 6, 2ull * subtables)) return fail("GPOS: lookup %u runs past the table", i);
            for (uint32_t s = 0; s < subtables; ++s) {
                const uint64_t sub = lookup + u16(base + lookup + 6 + 2 * s);
                // These 8 bytes cover the format, the coverage offset and the two value formats
                // read below.
                if (!fits(gpos_, sub, 8)) return fail("GPOS: a pair subtable lies outside the table");
                int64_t most = -1;
                // Runs before the value formats are looked at, so the coverage table must be sound
                // even in a subtable that is then skipped.
                if (!coverage(sub + u16(base + sub + 2), most)) return false;
                const uint16_t format = u16(base + sub), value1 = u16(base + sub + 4), value2 = u16(base + sub + 6);
                if (value1 != 4 || value2 != 0) continue;               // value records the reader skips
                if (format == 1) {
                    if (!fits(gpos_, sub, 10)) return fail("GPOS: a pair subtable runs past the table");
                    const uint32_t sets = u16(base + sub + 8);
                    // The coverage index selects a pair set, so the largest one must be below the
                    // number of sets: index 4 needs at least 5 sets. An empty coverage leaves -1,
                    // which passes.
                    if (most >= int64_t(sets)) return fail("GPOS: coverage index %lld of %u pair sets", (long long)most, sets);
                    if (!fits(gpos_, sub + 10, 2ull * sets)) return fail("GPOS: pair sets run past the table");
                    for (uint32_t k = 0; k < sets; ++k) {
                        const uint64_t set = sub + u16(base + sub + 10 + 2 * k);
                        // A pair set is a count followed by 4-byte records: the second glyph and
                        // one 16-bit value.
                        if (!fits(gpos_, set, 2) || !fits(gpos_, set + 2, 4ull * u16(base + set)))
                            return fail("GPOS: a pair set runs past the table");
                    }
                } else if (format == 2) {
                    if (!fits(gpos_, sub, 16)) return fail("GPOS: a pair subtable runs past the table");
                    if (!classDef(sub + u16(base + sub + 8)) || !classDef(sub + u16(base + sub + 10))) return false;
                    // The matrix has one 2-byte value for each combination of first and second
                    // class: 10 by 20 classes take 400 bytes after the 16-byte header. The product
                    // is formed in 64 bits so it cannot wrap.
                    const uint64_t classes = uint64_t(u16(base + sub + 12)) * u16(base + sub + 14);
                    if (!fits(gpos_, sub + 16, 2 * classes)) return fail("GPOS: class pairs run past the table");
                }
            }
        }
        return true;
    }
};

}  // namespace

// Returns an empty string when the font passes, otherwise a sentence saying what is wrong. Null
// and oversized data are answered before a Checker is made.
std::string checkFont(const uint8_t* data, size_t size) {
    if (!data) return "no data";
    if (size > kMaxFontBytes) return "the file is " + std::to_string(size) + " bytes, more than a font may have (32 MB)";
    Checker c(data, size);
    if (c.run()) return std::string();
    // An empty string would read as success, so a failure without a message gets a general one.
    return c.reason.empty() ? std::string("malformed") : c.reason;
}

// Works on its own, without a Checker, and measures the directory again. It does not compare the
// table's offset and length with size; a caller gets that assurance from a successful checkFont()
// on the same bytes.
bool findFontTable(const uint8_t* data, size_t size, const char* tag, FontTable& out) {
    if (!data || size < 12) return false;
    const uint32_t tables = uint32_t(data[4]) << 8 | data[5];
    if (12 + 16ull * tables > size) return false;
    for (uint32_t i = 0; i < tables; ++i) {
        const uint8_t* rec = data + 12 + 16ull * i;
        if (rec[0] != uint8_t(tag[0]) || rec[1] != uint8_t(tag[1]) || rec[2] != uint8_t(tag[2]) || rec[3] != uint8_t(tag[3]))
            continue;
        auto u32 = [](const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; };
        out.offset = u32(rec + 8);
        out.length = u32(rec + 12);
        // Follows the same rule as Checker::find(): the first record with the tag decides, and a
        // zero offset counts as absent.
        return out.offset != 0;
    }
    return false;
}

}  // namespace eng
