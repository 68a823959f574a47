#!/usr/bin/python3
"""Writes tiny.ttf, the small TrueType font the font tests damage: four glyphs drawn here (.notdef,
a square "A" with a bowed side and a hole, "B" made of two "A" components side by side, and an
empty space),
a format 4 cmap, and pair kerning A-B in GPOS; and small.otf, the game's font (CFF outlines; its
licence is in res/LICENSES) cut down to eight glyphs with their kerning; and busy.otf, a CFF font
whose "A" calls subroutines 12 times over, six deep (three million calls; the reader allows ten
levels of thousands of calls, so a font like it can keep the reader busy for hours). All three
seed the font fuzzer (tests/fuzz/corpus/font).

    /usr/bin/python3 tests/data/fonts/make_fonts.py      (needs Debian's python3-fonttools)
"""
import os
import shutil

from fontTools import subset
from fontTools.fontBuilder import FontBuilder
from fontTools.ttLib import TTFont
from fontTools.pens.ttGlyphPen import TTGlyphPen

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))


def square_a():
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((450, 0))
    pen.qCurveTo((500, 350), (450, 700))       # one off-curve point: a bowed right side
    pen.lineTo((50, 700))
    pen.closePath()
    pen.moveTo((150, 200))                     # the hole, the other way round
    pen.lineTo((150, 500))
    pen.lineTo((350, 500))
    pen.lineTo((350, 200))
    pen.closePath()
    return pen.glyph()


def notdef():
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50, 700))
    pen.lineTo((450, 700))
    pen.lineTo((450, 0))
    pen.closePath()
    return pen.glyph()


def two_as(glyphs):
    pen = TTGlyphPen(glyphs)
    pen.addComponent("A", (1, 0, 0, 1, 0, 0))
    pen.addComponent("A", (1, 0, 0, 1, 500, 0))
    return pen.glyph()


def busy():
    from fontTools.misc.psCharStrings import T2CharString
    depth, calls = 6, 12
    bias = 107
    subrs = []
    for level in range(depth):
        if level + 1 < depth:
            program = [level + 1 - bias, "callsubr"] * calls + ["return"]
        else:
            program = [1, 0, "rlineto", "return"]
        subrs.append(program)
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder([".notdef", "A"])
    fb.setupCharacterMap({0x41: "A"})
    notdef_cs = T2CharString(program=[500, 0, 0, "rmoveto", 400, 0, 0, 700, -400, 0, "rlineto", "endchar"])
    a_cs = T2CharString(program=[500, 0, 0, "rmoveto"] + [0 - bias, "callsubr"] * calls + ["endchar"])
    fb.setupCFF("Busy", {"FullName": "Busy"}, {".notdef": notdef_cs, "A": a_cs}, {})
    from fontTools.cffLib import SubrsIndex
    private = fb.font["CFF "].cff.topDictIndex[0].Private
    private.Subrs = SubrsIndex()
    for program in subrs:
        cs = T2CharString(program=program, private=private)
        private.Subrs.append(cs)
    fb.font["CFF "].cff.topDictIndex[0].CharStrings["A"].private = private
    fb.setupHorizontalMetrics({".notdef": (500, 0), "A": (500, 0)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Busy", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    fb.updateHead(created=3786825600, modified=3786825600)
    fb.font.recalcBBoxes = False                # working the box out would draw the glyph
    fb.save(os.path.join(HERE, "busy.otf"))


def main():
    order = [".notdef", "A", "B", "space"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({0x41: "A", 0x42: "B", 0x20: "space"})
    glyphs = {".notdef": notdef(), "A": square_a(), "space": TTGlyphPen(None).glyph()}
    glyphs["B"] = two_as(glyphs)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({".notdef": (500, 50), "A": (500, 50), "B": (800, 50), "space": (250, 0)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Tiny", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.addOpenTypeFeatures("feature kern { pos A B -100; } kern;")
    fb.updateHead(created=3786825600, modified=3786825600)   # fixed, so the output is the same each run
    fb.save(os.path.join(HERE, "tiny.ttf"))

    opts = subset.Options()
    opts.layout_features = ["kern"]
    font = TTFont(os.path.join(ROOT, "res", "font", "game.ttf"), recalcTimestamp=False)
    cut = subset.Subsetter(opts)
    cut.populate(text="AVag1 \u3042\u6f22")
    cut.subset(font)
    font.save(os.path.join(HERE, "small.otf"))

    busy()

    corpus = os.path.join(ROOT, "tests", "fuzz", "corpus", "font")
    os.makedirs(corpus, exist_ok=True)
    for name in ("tiny.ttf", "small.otf", "busy.otf"):
        shutil.copy(os.path.join(HERE, name), os.path.join(corpus, name))


if __name__ == "__main__":
    main()
