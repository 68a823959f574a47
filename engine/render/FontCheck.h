#pragma once
// The check a font file passes before the TrueType reader (stb_truetype) sees it. That reader trusts
// every offset and count in the file, so a cut or damaged font makes it read far past the end of
// its buffer. Here every structure it will read is measured against the file first: the table
// directory, the tables it needs (cmap, head, hhea, hmtx, maxp and glyf + loca or CFF), the cmap
// subtable it will search, every TrueType glyph (contours, points, components and how deep they
// nest), the CFF indexes and dictionaries, and the kerning it reads from kern or GPOS.
#include <cstddef>
#include <cstdint>
#include <string>

namespace eng {

struct FontTable {
    uint32_t offset = 0, length = 0;
};

// Empty when the reader can be handed the file; otherwise the reason, e.g.
// "table 'glyf' runs past the end of the file (offset 1200 + 5000 bytes > 2000 bytes)".
std::string checkFont(const uint8_t* data, size_t size);

// The first table with the tag, as the reader finds it; false when there is none or the directory
// does not fit. Only for a file checkFont accepted.
bool findFontTable(const uint8_t* data, size_t size, const char* tag, FontTable& out);

}  // namespace eng
