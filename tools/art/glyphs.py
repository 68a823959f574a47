"""Glyph outlines from the Noto fonts as SVG paths.

The tiles carry their Chinese characters as outlines, not as SVG text, so the pictures do not
depend on which fonts the machine running the pipeline has configured.
"""

import os
from functools import lru_cache

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.ttLib import TTCollection, TTFont

from common import FONT_DIR_OTF, FONT_DIR_TTF

# name -> (file, index in the collection or None for a plain font file)
FONTS = {
    "serif-cjk": (os.path.join(FONT_DIR_OTF, "NotoSerifCJK-Bold.ttc"), 3),   # TC: traditional forms
    "sans-cjk": (os.path.join(FONT_DIR_OTF, "NotoSansCJK-Bold.ttc"), 3),
    "sans": (os.path.join(FONT_DIR_TTF, "NotoSans-Bold.ttf"), None),
}


@lru_cache(maxsize=None)
def _font(name):
    path, index = FONTS[name]
    if index is None:
        return TTFont(path)
    return TTCollection(path).fonts[index]


@lru_cache(maxsize=None)
def _outline(name, char):
    """(path d in font units with y up, (xmin, ymin, xmax, ymax))"""
    font = _font(name)
    glyph_name = font.getBestCmap()[ord(char)]
    glyphs = font.getGlyphSet()
    pen = SVGPathPen(glyphs)
    glyphs[glyph_name].draw(pen)
    bounds = BoundsPen(glyphs)
    glyphs[glyph_name].draw(bounds)
    return pen.getCommands(), bounds.bounds


def glyph(char, cx, cy, height, fill, font="serif-cjk", max_width=None, extra=""):
    """An SVG <path> of `char` whose ink box is centred on (cx, cy) and `height` tall
    (narrowed to `max_width` when given)."""
    d, (x0, y0, x1, y1) = _outline(font, char)
    s = height / float(y1 - y0)
    if max_width is not None and (x1 - x0) * s > max_width:
        s = max_width / float(x1 - x0)
    tx = cx - (x0 + x1) / 2.0 * s
    ty = cy + (y0 + y1) / 2.0 * s
    return ('<path d="%s" fill="%s" transform="translate(%.2f %.2f) scale(%.5f %.5f)" %s/>'
            % (d, fill, tx, ty, s, -s, extra))


def glyph_em(char, cx, cy, em, fill, font="serif-cjk", extra=""):
    """Like glyph(), but at a fixed size of `em` pixels per em, so flat glyphs such as the
    numeral one keep their natural proportions."""
    d, (x0, y0, x1, y1) = _outline(font, char)
    s = em / float(_font(font)["head"].unitsPerEm)
    tx = cx - (x0 + x1) / 2.0 * s
    ty = cy + (y0 + y1) / 2.0 * s
    return ('<path d="%s" fill="%s" transform="translate(%.2f %.2f) scale(%.5f %.5f)" %s/>'
            % (d, fill, tx, ty, s, -s, extra))


def text_row(chars, cx, cy, height, fill, font="sans", gap=0.08):
    """Several glyphs set side by side on one line, centred on (cx, cy)."""
    parts = []
    widths = []
    for c in chars:
        d, (x0, y0, x1, y1) = _outline(font, c)
        widths.append(x1 - x0)
    # one scale for the row, taken from the tallest digit-like glyph
    ref = _outline(font, "8")[1] if font == "sans" else _outline(font, chars[0])[1]
    s = height / float(ref[3] - ref[1])
    total = sum(widths) * s + gap * height * (len(chars) - 1)
    x = cx - total / 2.0
    for c, w in zip(chars, widths):
        d, (x0, y0, x1, y1) = _outline(font, c)
        tx = x - x0 * s
        ty = cy + (ref[1] + ref[3]) / 2.0 * s
        parts.append('<path d="%s" fill="%s" transform="translate(%.2f %.2f) scale(%.5f %.5f)"/>'
                     % (d, fill, tx, ty, s, -s))
        x += w * s + gap * height
    return "".join(parts)
