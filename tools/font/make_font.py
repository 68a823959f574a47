#!/usr/bin/python3
"""Cut the game's font down to the glyphs it shows.

The source is Noto Sans CJK (SIL Open Font License 1.1, Debian's fonts-noto-cjk), which covers Latin,
Cyrillic, Hangul, Chinese (simplified and traditional) and kana in one face. The subset keeps:

  * of every printable ASCII character, Latin-1 and Latin Extended-A (accented letters), Cyrillic,
    both kana blocks, common punctuation (the bullet U+2022 among it) and U+FFFD, whatever the
    source face has (it lacks some of Latin Extended-A and of Cyrillic beyond Russian);
  * every other character that appears in a string of the game's sources (Classes/, and plugins/
    whose stand-ins draw overlays) or in a text of its layouts (res/csb/*.csb), so the help texts
    in twelve languages and the popup captions are covered as they are written;
  * the characters of any --extra text file.

The result is res/font/game.ttf (CFF outlines, read by stb_truetype at run time). Re-run it whenever
a text of the game changes; `--check` only reports characters the committed font lacks.

Usage: tools/font/make_font.py [--source FONT.ttc] [--out res/font/game.ttf] [--extra FILE] [--check]
"""
import argparse
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
DEFAULT_SOURCE = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
FAMILY = "Mahjong Game Sans"   # a subset is a modified version: it gets its own name

BASE_RANGES = [
    (0x0020, 0x007E),   # ASCII
    (0x00A0, 0x00FF),   # Latin-1
    (0x0100, 0x017F),   # Latin Extended-A
    (0x0400, 0x045F),   # Cyrillic
    (0x2010, 0x2027),   # dashes, quotes, bullet, ellipsis
    (0x3000, 0x3011),   # CJK punctuation and brackets
    (0x3041, 0x3096),   # hiragana
    (0x30A0, 0x30FF),   # katakana
    (0xFF01, 0xFF5E),   # full-width forms
]
SINGLES = [0x00D7, 0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0x2606, 0xFFFD]

STRING_RE = re.compile(r'u8?"((?:[^"\\\n]|\\.)*)"|"((?:[^"\\\n]|\\.)*)"')


def source_characters():
    chars = set()
    paths = sorted((ROOT / "Classes").rglob("*.[ch]*")) + sorted((ROOT / "plugins").glob("*.[ch]*"))
    for path in paths:
        text = path.read_text(encoding="utf-8", errors="replace")
        for m in STRING_RE.finditer(text):
            chars.update(m.group(1) or m.group(2) or "")
    return chars


def layout_characters():
    chars = set()

    def walk(value):
        if isinstance(value, str):
            chars.update(value)
        elif isinstance(value, dict):
            for v in value.values():
                walk(v)
        elif isinstance(value, list):
            for v in value:
                walk(v)

    for path in sorted((ROOT / "res" / "csb").glob("*.csb")):
        try:
            walk(json.loads(path.read_text(encoding="utf-8")))
        except (OSError, ValueError) as err:
            print(f"make_font: {path}: skipped ({err})", file=sys.stderr)
    return chars


def base_codepoints():
    cps = set(SINGLES)
    for lo, hi in BASE_RANGES:
        cps.update(range(lo, hi + 1))
    return cps


def text_codepoints(extra_files):
    """Characters of the game's own texts: each of these must be in the font."""
    chars = source_characters() | layout_characters()
    for f in extra_files:
        chars.update(pathlib.Path(f).read_text(encoding="utf-8"))
    return {ord(c) for c in chars if ord(c) >= 0x20 and not 0xD800 <= ord(c) <= 0xDFFF}


def open_source_face(path):
    from fontTools.ttLib import TTCollection, TTFont
    if path.endswith(".ttc") or path.endswith(".otc"):
        collection = TTCollection(path)
        for face in collection.fonts:
            if face["name"].getDebugName(1) == "Noto Sans CJK SC":
                return face
        return collection.fonts[0]
    return TTFont(path)


def rename(font):
    name = font["name"]
    for rec in list(name.names):
        if rec.nameID in (1, 4, 16):
            rec.string = FAMILY if rec.nameID != 4 else FAMILY + " Regular"
        elif rec.nameID in (3, 6):
            rec.string = FAMILY.replace(" ", "") + "-Regular"
        elif rec.nameID == 17:
            rec.string = "Regular"
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [FAMILY.replace(" ", "") + "-Regular"]
        top = cff.topDictIndex[0]
        for key in ("FullName", "FamilyName"):
            if hasattr(top, key):
                setattr(top, key, FAMILY)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--source", default=DEFAULT_SOURCE)
    ap.add_argument("--out", default=str(ROOT / "res" / "font" / "game.ttf"))
    ap.add_argument("--extra", action="append", default=[])
    ap.add_argument("--check", action="store_true", help="list wanted characters the output font lacks")
    args = ap.parse_args()

    from fontTools import subset
    from fontTools.ttLib import TTFont

    texts = text_codepoints(args.extra)
    if args.check:
        have = set(TTFont(args.out).getBestCmap())
        missing = sorted(texts - have)
        for cp in missing:
            print(f"U+{cp:04X} {chr(cp)}")
        return 1 if missing else 0

    font = open_source_face(args.source)
    available = set(font.getBestCmap())
    # the base ranges take what the source face has; a text character it lacks is reported
    lacking = sorted(texts - available)
    cps = (base_codepoints() | texts) & available
    options = subset.Options()
    options.layout_features = ["kern", "liga", "locl", "vert"]
    options.hinting = False
    options.desubroutinize = False
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14, 16, 17]
    options.name_languages = [0x409]
    options.notdef_outline = True
    options.recalc_bounds = True
    subsetter = subset.Subsetter(options=options)
    subsetter.populate(unicodes=sorted(cps))
    subsetter.subset(font)
    rename(font)
    font.recalcTimestamp = False        # keep the source's date, so a run makes the same bytes
    out = pathlib.Path(args.out)
    out.parent.mkdir(parents=True, exist_ok=True)
    font.save(str(out))
    print(f"make_font: {len(cps)} characters -> {out} ({out.stat().st_size // 1024} KB)")
    for cp in lacking:
        print(f"make_font: the source font has no U+{cp:04X} ({chr(cp)}), which a text uses", file=sys.stderr)
    return 1 if lacking else 0


if __name__ == "__main__":
    sys.exit(main())
