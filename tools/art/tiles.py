"""The three tile sets: one SVG per picture, rasterised and packed into one atlas per set.

A tile picture is the whole tile, 95 x 124 design units drawn at 2x (190 x 248 pixels): the top
face (172 x 232 px) sits at the top left and the body shows 18 px of thickness at the right and
16 px at the bottom, so that a tile one layer up (drawn 9 units left and 8 up) covers the face of
the one below it with its own side. Faces stay light because the game tints them by multiplying
(selected pink, blocked grey, depth shades down to 75/255).

Pictures: 0-8 circles, 9-17 bamboos, 18-26 characters, 27-30 winds, 31-33 dragons, 34 lantern,
35-38 flowers (plum, orchid, chrysanthemum, bamboo), 39-42 seasons (spring to winter).
"""

import math
import os

from PIL import Image

from common import OUT, RES, atlas_plist, ensure_dir, save_png, svg_to_image, write_plist
from glyphs import glyph, glyph_em, text_row

SCALE = 2
TILE_W, TILE_H = 95 * SCALE, 124 * SCALE          # whole frame
FACE_W, FACE_H = 86 * SCALE, 116 * SCALE          # top face
DEPTH_X, DEPTH_Y = TILE_W - FACE_W, TILE_H - FACE_H
RADIUS = 15
PICTURES = 43
PAD = 2                                           # transparent gutter between atlas frames

NUMERALS = "一二三四五六七八九"
WINDS = "東南西北"
FLOWERS = "梅蘭菊竹"
SEASONS = "春夏秋冬"


# ---------------------------------------------------------------- styles

STYLES = [
    {   # 0: classic ivory with an emerald back
        "name": "ivory",
        "face": ("#fffcf3", "#f0e6cf"), "edge": "#c9b894",
        "side": ("#efe4cb", "#cdbb96"), "back": ("#2f8a67", "#185440"), "split": 0.42,
        "ink": {"blue": "#1f4f9a", "green": "#23804a", "red": "#c4302b", "black": "#23262f",
                "gold": "#c99a2e", "pink": "#e07f9c", "purple": "#7d4fa8", "orange": "#e07b24",
                "brown": "#7a5236", "sky": "#3d7cc0", "face": "#fffaf0"},
        "cjk": "serif-cjk", "dot": "classic", "stick": "classic", "outline": None, "index": False,
    },
    {   # 1: jade: pale celadon face, translucent green body, flat modern symbols
        "name": "jade",
        "face": ("#f6fbf6", "#dcebe0"), "edge": "#8fb8a2",
        "side": ("#a9d3bd", "#6fa98c"), "back": ("#3f8f72", "#1d5a47"), "split": 0.30,
        "ink": {"blue": "#1d5e8c", "green": "#16775e", "red": "#b8352f", "black": "#1e3a34",
                "gold": "#b98a2a", "pink": "#d77a96", "purple": "#6d4c9a", "orange": "#d27028",
                "brown": "#6d4a33", "sky": "#3c86a8", "face": "#f4faf5"},
        "cjk": "sans-cjk", "dot": "flat", "stick": "flat", "outline": None, "index": False,
    },
    {   # 2: high contrast: white face, black rims, bold shapes, corner index
        "name": "contrast",
        "face": ("#ffffff", "#f3f3f3"), "edge": "#1a1a1a",
        "side": ("#d6d6d6", "#ababab"), "back": ("#3b3b3b", "#1d1d1d"), "split": 0.40,
        # suit colours chosen to stay apart under protanopia, deuteranopia and tritanopia as well
        # (colour_check.py measures it): a bright blue, a deep green and an orange vermilion
        "ink": {"blue": "#2c78f8", "green": "#0b4a2a", "red": "#d87820", "black": "#141414",
                "gold": "#d08c00", "pink": "#c2578f", "purple": "#8a3f8a", "orange": "#d87f00",
                "brown": "#6b4226", "sky": "#2f8fcf", "face": "#ffffff"},
        "cjk": "sans-cjk", "dot": "bold", "stick": "bold", "outline": "#141414", "index": True,
    },
]


# ---------------------------------------------------------------- tile body

def hull_path(w, h, r, dx, dy):
    """Outline of the union of a rounded rectangle and its copy moved by (dx, dy), dx, dy > 0."""
    L = math.hypot(dx, dy)
    ux, uy = dx / L, dy / L
    n1 = (uy, -ux)        # towards the top right
    n2 = (-uy, ux)        # towards the bottom left
    tr = (w - r, r)
    bl = (r, h - r)

    def p(c, n, ox=0.0, oy=0.0):
        return "%.3f %.3f" % (c[0] + r * n[0] + ox, c[1] + r * n[1] + oy)

    return " ".join([
        "M 0 %.3f" % r,
        "A %g %g 0 0 1 %.3f 0" % (r, r, r),
        "L %.3f 0" % (w - r),
        "A %g %g 0 0 1 %s" % (r, r, p(tr, n1)),
        "L %s" % p(tr, n1, dx, dy),
        "A %g %g 0 0 1 %.3f %.3f" % (r, r, w + dx, r + dy),
        "L %.3f %.3f" % (w + dx, h - r + dy),
        "A %g %g 0 0 1 %.3f %.3f" % (r, r, w - r + dx, h + dy),
        "L %.3f %.3f" % (r + dx, h + dy),
        "A %g %g 0 0 1 %s" % (r, r, p(bl, n2, dx, dy)),
        "L %s" % p(bl, n2),
        "A %g %g 0 0 1 0 %.3f" % (r, r, h - r),
        "Z",
    ])


def body_svg(st):
    f0, f1 = st["face"]
    s0, s1 = st["side"]
    b0, b1 = st["back"]
    k = st["split"]
    defs = f"""
<linearGradient id="gFace" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0" stop-color="{f0}"/><stop offset="1" stop-color="{f1}"/></linearGradient>
<linearGradient id="gSide" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0.55" stop-color="{s0}"/><stop offset="1" stop-color="{s1}"/></linearGradient>
<linearGradient id="gBack" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0.5" stop-color="{b0}"/><stop offset="1" stop-color="{b1}"/></linearGradient>
<linearGradient id="gSheen" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#ffffff" stop-opacity="0.55"/>
  <stop offset="0.25" stop-color="#ffffff" stop-opacity="0"/></linearGradient>
"""
    parts = [
        f'<path d="{hull_path(FACE_W, FACE_H, RADIUS, DEPTH_X, DEPTH_Y)}" fill="url(#gBack)"/>',
        f'<path d="{hull_path(FACE_W, FACE_H, RADIUS, DEPTH_X * k, DEPTH_Y * k)}" fill="url(#gSide)"/>',
        # a thin dark seam where the face meets the body reads as a bevel
        f'<rect x="0.5" y="0.5" width="{FACE_W - 1}" height="{FACE_H - 1}" rx="{RADIUS}" '
        f'fill="{st["edge"]}"/>',
        f'<rect x="0" y="0" width="{FACE_W - 1.5}" height="{FACE_H - 1.5}" rx="{RADIUS}" fill="url(#gFace)"/>',
        f'<rect x="2" y="2" width="{FACE_W - 5.5}" height="{FACE_H - 5.5}" rx="{RADIUS - 2}" '
        f'fill="none" stroke="url(#gSheen)" stroke-width="3"/>',
    ]
    if st["outline"]:
        parts.append(f'<rect x="2.5" y="2.5" width="{FACE_W - 6.5}" height="{FACE_H - 6.5}" '
                     f'rx="{RADIUS - 2.5}" fill="none" stroke="{st["outline"]}" stroke-width="3.5"/>')
    return defs, "".join(parts)


# ---------------------------------------------------------------- drawing helpers

CX, CY = FACE_W / 2.0, FACE_H / 2.0


def ol_attr(st, width=3.0):
    return f' stroke="{st["outline"]}" stroke-width="{width}" stroke-linejoin="round"' if st["outline"] else ""


def dot(st, cx, cy, r, col, accent=None):
    ink = st["ink"]
    face = ink["face"]
    accent = accent or col
    kind = st["dot"]
    if kind == "classic":
        spokes = "".join(
            f'<circle cx="{cx + 0.50 * r * math.cos(a):.2f}" cy="{cy + 0.50 * r * math.sin(a):.2f}" '
            f'r="{0.075 * r:.2f}" fill="{face}"/>'
            for a in [i * math.pi / 4 for i in range(8)])
        return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{col}"/>'
                f'<circle cx="{cx}" cy="{cy}" r="{0.82 * r:.2f}" fill="{face}"/>'
                f'<circle cx="{cx}" cy="{cy}" r="{0.70 * r:.2f}" fill="{col}"/>'
                + spokes +
                f'<circle cx="{cx}" cy="{cy}" r="{0.30 * r:.2f}" fill="{face}"/>'
                f'<circle cx="{cx}" cy="{cy}" r="{0.19 * r:.2f}" fill="{accent}"/>'
                f'<circle cx="{cx - 0.35 * r:.2f}" cy="{cy - 0.35 * r:.2f}" r="{0.16 * r:.2f}" '
                f'fill="#ffffff" opacity="0.28"/>')
    if kind == "flat":
        return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{col}"/>'
                f'<circle cx="{cx}" cy="{cy}" r="{0.62 * r:.2f}" fill="none" stroke="{face}" '
                f'stroke-width="{0.11 * r:.2f}"/>'
                f'<circle cx="{cx}" cy="{cy}" r="{0.24 * r:.2f}" fill="{face}"/>')
    # bold
    return (f'<circle cx="{cx}" cy="{cy}" r="{r - 1.5}" fill="{col}"{ol_attr(st, 3)}/>'
            f'<circle cx="{cx}" cy="{cy}" r="{0.36 * r:.2f}" fill="#ffffff"/>')


def stick(st, cx, cy, length, w, col, angle=0.0):
    ink = st["ink"]
    x, y = cx - w / 2.0, cy - length / 2.0
    rot = f' transform="rotate({angle} {cx} {cy})"' if angle else ""
    kind = st["stick"]
    if kind == "classic":
        j = w * 0.34
        return (f'<g{rot}>'
                f'<rect x="{x}" y="{y}" width="{w}" height="{length}" rx="{w / 2}" fill="{col}"/>'
                f'<rect x="{x + w * 0.22:.2f}" y="{y + 4}" width="{w * 0.16:.2f}" height="{length - 8}" '
                f'rx="{w * 0.08:.2f}" fill="#ffffff" opacity="0.35"/>'
                f'<rect x="{x - w * 0.10:.2f}" y="{cy - j / 2:.2f}" width="{w * 1.2:.2f}" height="{j:.2f}" '
                f'rx="{j / 2:.2f}" fill="{col}"/>'
                f'<line x1="{x + 1:.2f}" y1="{cy:.2f}" x2="{x + w - 1:.2f}" y2="{cy:.2f}" '
                f'stroke="{ink["face"]}" stroke-width="1.6" opacity="0.8"/>'
                f'</g>')
    if kind == "flat":
        return (f'<g{rot}>'
                f'<rect x="{x}" y="{y}" width="{w}" height="{length}" rx="{w * 0.38:.2f}" fill="{col}"/>'
                f'<line x1="{x}" y1="{cy}" x2="{x + w}" y2="{cy}" stroke="{ink["face"]}" stroke-width="3"/>'
                f'<line x1="{cx}" y1="{y + w * 0.5:.2f}" x2="{cx}" y2="{cy - 5:.2f}" stroke="{ink["face"]}" '
                f'stroke-width="2" stroke-linecap="round" opacity="0.7"/>'
                f'</g>')
    return (f'<g{rot}>'
            f'<rect x="{x}" y="{y}" width="{w}" height="{length}" rx="{w * 0.3:.2f}" fill="{col}"{ol_attr(st, 3)}/>'
            f'<line x1="{x}" y1="{cy}" x2="{x + w}" y2="{cy}" stroke="{st["outline"]}" stroke-width="3"/>'
            f'</g>')


def leaf(cx, cy, length, width, angle, col, extra=""):
    """A pointed leaf whose base is at (cx, cy), pointing at `angle` degrees (0 = up)."""
    L, W = length, width
    d = (f"M 0 0 C {W:.1f} {-L * 0.25:.1f} {W * 0.8:.1f} {-L * 0.7:.1f} 0 {-L:.1f} "
         f"C {-W * 0.8:.1f} {-L * 0.7:.1f} {-W:.1f} {-L * 0.25:.1f} 0 0 Z")
    return f'<path d="{d}" fill="{col}" transform="translate({cx} {cy}) rotate({angle})"{extra}/>'


def blossom(st, cx, cy, r, petal, heart, petals=5, rot=0.0):
    ink = st["ink"]
    out = []
    for i in range(petals):
        a = math.radians(rot + i * 360.0 / petals - 90)
        out.append(f'<circle cx="{cx + 0.55 * r * math.cos(a):.2f}" cy="{cy + 0.55 * r * math.sin(a):.2f}" '
                   f'r="{0.5 * r:.2f}" fill="{petal}"{ol_attr(st, 2)}/>')
    out.append(f'<circle cx="{cx}" cy="{cy}" r="{0.26 * r:.2f}" fill="{heart}"/>')
    for i in range(petals):
        a = math.radians(rot + i * 360.0 / petals - 90 + 36)
        out.append(f'<circle cx="{cx + 0.33 * r * math.cos(a):.2f}" cy="{cy + 0.33 * r * math.sin(a):.2f}" '
                   f'r="{0.06 * r + 0.6:.2f}" fill="{ink["gold"]}"/>')
    return "".join(out)


# ---------------------------------------------------------------- suits

DOT_LAYOUTS = {
    2: ([(86, 62), (86, 170)], 38),
    3: ([(42, 50), (86, 116), (130, 182)], 30),
    4: ([(50, 72), (122, 72), (50, 160), (122, 160)], 32),
    5: ([(44, 58), (128, 58), (86, 116), (44, 174), (128, 174)], 28),
    6: ([(54, 50), (118, 50), (54, 128), (118, 128), (54, 184), (118, 184)], 28),
    7: ([(36, 36), (86, 54), (136, 72), (56, 130), (116, 130), (56, 186), (116, 186)], 22.5),
    8: ([(56, 40), (116, 40), (56, 91), (116, 91), (56, 142), (116, 142), (56, 193), (116, 193)], 23),
    9: ([(38, 52), (86, 52), (134, 52), (38, 116), (86, 116), (134, 116),
         (38, 180), (86, 180), (134, 180)], 22.5),
}


def dot_colours(n, ink):
    b, g, r = ink["blue"], ink["green"], ink["red"]
    return {
        2: [g, b], 3: [b, r, g], 4: [b, g, g, b], 5: [b, g, r, g, b],
        6: [g, g, r, r, r, r], 7: [g, g, g, r, r, r, r], 8: [b] * 8,
        9: [b, b, b, r, r, r, g, g, g],
    }[n]


def circles(st, n):
    ink = st["ink"]
    if st["dot"] == "bold":
        # one colour for the whole suit: the count and the round shape carry the meaning
        cols = [ink["blue"]] * n
    else:
        cols = None
    if n == 1:
        r = 60
        out = [dot(st, CX, CY, r, ink["green"] if st["dot"] != "bold" else ink["blue"], ink["red"])]
        if st["dot"] == "classic":
            for i in range(16):
                a = i * math.pi / 8
                out.append(f'<circle cx="{CX + 70 * math.cos(a):.2f}" cy="{CY + 70 * math.sin(a):.2f}" '
                           f'r="5" fill="{ink["red"] if i % 2 else ink["blue"]}"/>')
        return "".join(out)
    pos, r = DOT_LAYOUTS[n]
    cols = cols or dot_colours(n, ink)
    return "".join(dot(st, x, y, r, c) for (x, y), c in zip(pos, cols))


def bamboo_one(st):
    ink = st["ink"]
    if st["stick"] == "bold":
        return stick(st, CX, CY, 188, 40, ink["green"])
    if st["stick"] == "flat":
        # one tall stalk with leaves
        out = [stick(st, CX - 6, CY + 8, 176, 24, ink["green"])]
        out.append(leaf(CX + 4, CY - 30, 64, 13, 52, ink["green"]))
        out.append(leaf(CX + 4, CY + 20, 56, 12, 70, "#3f9f79"))
        out.append(leaf(CX - 16, CY - 4, 60, 12, -58, "#3f9f79"))
        out.append(f'<circle cx="{CX - 6}" cy="{CY - 80}" r="7" fill="{ink["red"]}"/>')
        return "".join(out)
    # a small songbird on a twig
    g, b, r, o = ink["green"], ink["blue"], ink["red"], ink["orange"]
    return "".join([
        f'<path d="M 26 196 C 60 186 110 188 150 176" stroke="{ink["brown"]}" stroke-width="6" '
        f'fill="none" stroke-linecap="round"/>',
        leaf(132, 182, 30, 8, 60, g), leaf(44, 194, 26, 7, -70, g),
        # tail feathers
        leaf(118, 136, 78, 15, 40, b), leaf(118, 136, 84, 15, 58, g), leaf(118, 136, 74, 15, 76, r),
        # body and wing
        f'<ellipse cx="92" cy="132" rx="46" ry="36" fill="{g}" transform="rotate(-18 92 132)"/>',
        f'<ellipse cx="84" cy="150" rx="30" ry="16" fill="#f3e3b8" transform="rotate(-18 84 150)"/>',
        f'<path d="M 74 118 C 96 104 128 110 136 132 C 116 138 92 136 74 118 Z" fill="{b}"/>',
        # head
        f'<circle cx="56" cy="88" r="27" fill="{g}"/>',
        f'<path d="M 34 82 L 12 92 L 34 97 Z" fill="{o}"/>',
        f'<circle cx="50" cy="82" r="7.5" fill="#ffffff"/><circle cx="49" cy="82" r="4" fill="{ink["black"]}"/>',
        f'<path d="M 54 64 C 58 50 70 46 78 50 C 70 54 66 60 66 66 Z" fill="{r}"/>',
        # legs
        f'<path d="M 88 162 L 84 190 M 102 160 L 104 188" stroke="{o}" stroke-width="4" stroke-linecap="round"/>',
    ])


def bamboos(st, n):
    ink = st["ink"]
    g, r, b = ink["green"], ink["red"], ink["blue"]
    bold = st["stick"] == "bold"
    if bold:
        g = r = b = ink["green"]
    if n == 1:
        return bamboo_one(st)
    L, W = 82, (28 if bold else 22)
    up, dn = 68, 164
    layouts = {
        2: [(86, up, g), (86, dn, b)],
        3: [(86, up, g), (54, dn, g), (118, dn, g)],
        4: [(54, up, b), (118, up, g), (54, dn, g), (118, dn, b)],
        5: [(42, up, g), (130, up, b), (86, 116, r), (42, dn, b), (130, dn, g)],
        6: [(40, up, g), (86, up, g), (132, up, g), (40, dn, b), (86, dn, b), (132, dn, b)],
    }
    if n in layouts:
        return "".join(stick(st, x, y, L, W, c) for x, y, c in layouts[n])
    if n == 7:
        out = [stick(st, 86, 42, 62, W, r)]
        for x in (40, 86, 132):
            out.append(stick(st, x, 112, 62, W, g))
            out.append(stick(st, x, 184, 62, W, g if x != 86 else b))
        return "".join(out)
    if n == 8:
        out = []
        for i, x in enumerate((30, 67, 105, 142)):
            c = g if i in (0, 3) else (r if not bold else g)
            out.append(stick(st, x, up, L, 26 if bold else 20, c, angle=(0 if i in (0, 3) else (-14 if i == 1 else 14))))
            out.append(stick(st, x, dn, L, 26 if bold else 20, c, angle=(0 if i in (0, 3) else (14 if i == 1 else -14))))
        return "".join(out)
    # 9
    out = []
    for x, c in ((40, g), (86, r), (132, b)):
        for y in (46, 116, 186):
            out.append(stick(st, x, y, 62, W, c))
    return "".join(out)


def characters(st, n):
    ink = st["ink"]
    f = st["cjk"]
    num_col = ink["black"] if st["index"] else ink["blue"] if st["dot"] == "flat" else ink["black"]
    return (glyph_em(NUMERALS[n - 1], CX, 66, 92, num_col, font=f)
            + glyph_em("萬", CX, 162, 104, ink["red"], font=f))


def winds(st, i):
    ink = st["ink"]
    return glyph_em(WINDS[i], CX, CY + 2, 138, ink["black"] if st["dot"] != "flat" else ink["blue"],
                    font=st["cjk"])


def dragons(st, i):
    ink = st["ink"]
    if i == 0:
        return glyph_em("中", CX, CY, 150, ink["red"], font=st["cjk"])
    if i == 1:
        return glyph_em("發", CX, CY, 142, ink["green"], font=st["cjk"])
    # the white dragon: an empty frame
    col = ink["blue"] if not st["index"] else ink["black"]
    return (f'<rect x="26" y="28" width="120" height="176" rx="12" fill="none" stroke="{col}" stroke-width="9"/>'
            f'<rect x="40" y="42" width="92" height="148" rx="6" fill="none" stroke="{col}" stroke-width="3"/>'
            f'<path d="M 26 60 L 58 28 M 146 172 L 114 204" stroke="{col}" stroke-width="4"/>')


def lantern(st):
    ink = st["ink"]
    r, gold, o = ink["red"], ink["gold"], ol_attr(st, 3)
    ribs = "".join(
        f'<ellipse cx="{CX}" cy="120" rx="{rx}" ry="60" fill="none" stroke="{gold}" stroke-width="2.5" opacity="0.85"/>'
        for rx in (18, 40))
    return "".join([
        f'<line x1="{CX}" y1="18" x2="{CX}" y2="48" stroke="{ink["black"]}" stroke-width="3"/>',
        f'<ellipse cx="{CX}" cy="120" rx="62" ry="66" fill="{r}"{o}/>',
        f'<ellipse cx="{CX - 22}" cy="96" rx="14" ry="26" fill="#ffffff" opacity="0.18"/>',
        ribs,
        f'<rect x="{CX - 30}" y="46" width="60" height="16" rx="4" fill="{gold}"{o}/>',
        f'<rect x="{CX - 30}" y="178" width="60" height="16" rx="4" fill="{gold}"{o}/>',
        f'<path d="M {CX} 194 L {CX} 206" stroke="{gold}" stroke-width="4"/>',
        f'<path d="M {CX - 10} 206 L {CX + 10} 206 L {CX + 7} 222 L {CX - 7} 222 Z" fill="{r}"/>',
        glyph_em("福", CX, 120, 52, ink["gold"] if not st["index"] else "#ffffff", font=st["cjk"]),
    ])


# ---------------------------------------------------------------- flowers and seasons

def badge(st, n, group):
    """Group mark in the top-left corner: a round badge for flowers, a diamond for seasons."""
    ink = st["ink"]
    col = ink["red"] if group == 0 else ink["blue"]
    x, y = 28, 30
    if group == 0:
        shape = f'<circle cx="{x}" cy="{y}" r="19" fill="{col}"{ol_attr(st, 2.5)}/>'
    else:
        shape = (f'<rect x="{x - 15}" y="{y - 15}" width="30" height="30" rx="4" fill="{col}" '
                 f'transform="rotate(45 {x} {y})"{ol_attr(st, 2.5)}/>')
    return shape + text_row(str(n), x, y, 20, "#ffffff", font="sans")


def corner_glyph(st, ch):
    return glyph_em(ch, 146, 30, 36, st["ink"]["black"], font=st["cjk"])


def plum(st):
    ink = st["ink"]
    br = ink["brown"]
    return "".join([
        f'<path d="M 24 214 C 50 190 70 170 86 144 C 100 122 120 100 150 74" stroke="{br}" '
        f'stroke-width="8" fill="none" stroke-linecap="round"/>',
        f'<path d="M 78 156 C 60 140 48 120 46 96" stroke="{br}" stroke-width="5" fill="none" stroke-linecap="round"/>',
        f'<path d="M 118 104 C 126 118 136 128 150 132" stroke="{br}" stroke-width="4" fill="none" stroke-linecap="round"/>',
        blossom(st, 92, 132, 40, ink["pink"], ink["red"], rot=10),
        blossom(st, 48, 92, 30, ink["pink"], ink["red"], rot=-20),
        blossom(st, 148, 126, 24, ink["pink"], ink["red"], rot=30),
        blossom(st, 146, 72, 20, ink["pink"], ink["red"]),
        f'<circle cx="52" cy="184" r="7" fill="{ink["pink"]}"/>',
    ])


def orchid(st):
    ink = st["ink"]
    g, p = ink["green"], ink["purple"]
    o = ol_attr(st, 2)
    leaves = "".join([
        f'<path d="M 86 214 C 70 160 40 120 20 96" stroke="{g}" stroke-width="6" fill="none" stroke-linecap="round"/>',
        f'<path d="M 86 214 C 96 150 130 120 156 110" stroke="{g}" stroke-width="6" fill="none" stroke-linecap="round"/>',
        f'<path d="M 86 214 C 80 170 84 140 70 110" stroke="{g}" stroke-width="5" fill="none" stroke-linecap="round"/>',
        f'<path d="M 90 212 C 110 180 126 170 150 168" stroke="{g}" stroke-width="5" fill="none" stroke-linecap="round"/>',
        f'<path d="M 96 200 C 100 160 104 130 108 98" stroke="#5f8a3a" stroke-width="3" fill="none"/>',
    ])
    petals = "".join(
        f'<ellipse cx="108" cy="{98 - 22}" rx="11" ry="24" fill="{p}" transform="rotate({a} 108 98)"{o}/>'
        for a in (-70, -25, 25, 70, 180))
    return (leaves + petals
            + f'<ellipse cx="108" cy="108" rx="9" ry="12" fill="#f4d35e"{o}/>'
            + f'<circle cx="108" cy="98" r="6" fill="{ink["red"]}"/>')


def chrysanthemum(st):
    ink = st["ink"]
    o = ol_attr(st, 1.6)
    out = [f'<path d="M 86 150 C 84 180 90 200 86 218" stroke="{ink["green"]}" stroke-width="6" fill="none"/>',
           leaf(84, 196, 46, 14, -60, ink["green"]), leaf(88, 184, 44, 13, 62, ink["green"])]
    for i in range(20):
        a = i * 18
        out.append(f'<ellipse cx="86" cy="{110 - 36}" rx="8" ry="30" fill="{ink["gold"]}" '
                   f'transform="rotate({a} 86 110)"{o}/>')
    for i in range(14):
        a = i * (360 / 14) + 9
        out.append(f'<ellipse cx="86" cy="{110 - 22}" rx="7" ry="20" fill="{ink["orange"]}" '
                   f'transform="rotate({a:.2f} 86 110)"{o}/>')
    out.append(f'<circle cx="86" cy="110" r="13" fill="{ink["brown"]}"/>')
    return "".join(out)


def bamboo_plant(st):
    ink = st["ink"]
    g = ink["green"]
    st2 = dict(st, stick="flat" if st["stick"] == "classic" else st["stick"])
    return "".join([
        stick(st2, 64, 136, 168, 18, g),
        stick(st2, 112, 150, 140, 15, "#3f9f79" if not st["index"] else g),
        leaf(72, 88, 60, 12, 58, g), leaf(72, 92, 54, 11, 92, "#3f9f79"),
        leaf(104, 130, 56, 11, -52, g), leaf(118, 118, 58, 12, 42, "#3f9f79"),
        leaf(60, 150, 44, 11, -76, g), leaf(60, 146, 46, 10, -42, "#3f9f79"),
    ])


def spring(st):
    ink = st["ink"]
    g = ink["green"]
    return "".join([
        f'<path d="M 20 206 C 50 186 122 186 152 206 Z" fill="{ink["brown"]}"{ol_attr(st, 2)}/>',
        f'<path d="M 86 194 C 84 160 90 130 86 100" stroke="{g}" stroke-width="7" fill="none" stroke-linecap="round"/>',
        leaf(86, 150, 70, 22, -58, g, ol_attr(st, 2)),
        leaf(86, 132, 66, 20, 56, "#4aa86a" if not st["index"] else g, ol_attr(st, 2)),
        f'<ellipse cx="86" cy="86" rx="17" ry="24" fill="{ink["pink"]}"{ol_attr(st, 2)}/>',
        f'<path d="M 72 88 C 78 104 94 104 100 88" fill="{g}"/>',
    ])


def summer(st):
    ink = st["ink"]
    out = []
    for i in range(12):
        a = i * 30
        out.append(f'<path d="M 80 52 L 92 52 L 86 28 Z" fill="{ink["orange"]}" transform="rotate({a} 86 104)"{ol_attr(st, 1.5)}/>')
    out.append(f'<circle cx="86" cy="104" r="40" fill="{ink["gold"]}"{ol_attr(st, 3)}/>')
    out.append(f'<circle cx="74" cy="92" r="12" fill="#ffffff" opacity="0.3"/>')
    wave = "M 20 186 C 40 172 60 172 86 186 C 112 200 132 200 152 186"
    out.append(f'<path d="{wave}" stroke="{ink["sky"]}" stroke-width="7" fill="none" stroke-linecap="round"/>')
    out.append(f'<path d="{wave}" stroke="{ink["blue"]}" stroke-width="6" fill="none" stroke-linecap="round" '
               f'transform="translate(0 20)"/>')
    return "".join(out)


def maple_path(cx, cy, s):
    """A maple leaf: five broad lobes, each with a pointed tip and two side teeth."""
    lobes = [(-150, 0.62), (-115, 0.80), (-90, 1.0), (-65, 0.80), (-30, 0.62)]
    # angles measured from +x, y down; the leaf points up, the stem leaves at the bottom
    lobes = [(-90 + (a + 90) * 1.6, r) for a, r in lobes]
    pts = [(cx - 0.08 * s, cy + 0.30 * s)]
    for ang, rr in lobes:
        for da, k in ((-20, 0.50), (-15, 0.74 * rr), (-9, 0.68 * rr), (0, rr), (9, 0.68 * rr),
                      (15, 0.74 * rr), (20, 0.50)):
            a = math.radians(ang + da)
            pts.append((cx + s * k * math.cos(a), cy + s * k * math.sin(a)))
    pts.append((cx + 0.08 * s, cy + 0.30 * s))
    return "M " + " L ".join("%.2f %.2f" % p for p in pts) + " Z"


def maple_veins(cx, cy, s):
    d = []
    for a, r in ((-186, 0.5), (-130, 0.66), (-90, 0.85), (-50, 0.66), (6, 0.5)):
        t = math.radians(a)
        d.append("M %.1f %.1f L %.1f %.1f" % (cx, cy, cx + s * r * math.cos(t), cy + s * r * math.sin(t)))
    return " ".join(d)


def autumn(st):
    ink = st["ink"]
    return "".join([
        f'<path d="M 86 120 C 88 160 96 190 110 212" stroke="{ink["brown"]}" stroke-width="6" fill="none" stroke-linecap="round"/>',
        f'<path d="{maple_path(86, 114, 84)}" fill="{ink["red"]}"{ol_attr(st, 2.5)}/>',
        f'<path d="{maple_veins(86, 114, 84)}" stroke="{ink["orange"]}" stroke-width="2.5" opacity="0.9"/>',
    ])


def winter(st):
    ink = st["ink"]
    col = ink["sky"] if not st["index"] else ink["blue"]
    arms = []
    for i in range(6):
        a = i * 60
        arms.append(
            f'<g transform="rotate({a} 86 120)">'
            f'<path d="M 86 120 L 86 54 M 86 78 L 70 62 M 86 78 L 102 62 M 86 98 L 74 88 M 86 98 L 98 88" '
            f'stroke="{col}" stroke-width="7" stroke-linecap="round" fill="none"/></g>')
    return "".join(arms) + f'<circle cx="86" cy="120" r="11" fill="{ink["blue"]}"/>'


FLOWER_ART = [plum, orchid, chrysanthemum, bamboo_plant]
SEASON_ART = [spring, summer, autumn, winter]


# ---------------------------------------------------------------- corner index (high contrast set)

def corner_index(st, pic):
    ink = st["ink"]
    x, y = 26, 28
    if pic < 27:
        n = pic % 9 + 1
        suit = pic // 9
        out = [text_row(str(n), x, y + 2, 32, ink["black"], font="sans")]
        if suit == 0:
            out.append(f'<circle cx="{x}" cy="{y + 38}" r="10" fill="{ink["blue"]}" stroke="#141414" stroke-width="2.5"/>')
        elif suit == 1:
            out.append(f'<rect x="{x - 6}" y="{y + 25}" width="12" height="27" rx="2.5" fill="{ink["green"]}" '
                       f'stroke="#141414" stroke-width="2.5"/>')
        else:
            out.append(glyph_em("萬", x, y + 40, 30, ink["red"], font="sans-cjk"))
        return "".join(out)
    if pic < 31:
        return text_row("ESWN"[pic - 27], x, y + 2, 32, ink["black"], font="sans")
    return ""


# ---------------------------------------------------------------- one picture

def picture_parts(st, pic):
    """(defs, drawing) of one picture in tile pixel coordinates, for use inside other SVGs."""
    if pic < 9:
        art = circles(st, pic + 1)
    elif pic < 18:
        art = bamboos(st, pic - 8)
    elif pic < 27:
        art = characters(st, pic - 17)
    elif pic < 31:
        art = winds(st, pic - 27)
    elif pic < 34:
        art = dragons(st, pic - 31)
    elif pic == 34:
        art = lantern(st)
    elif pic < 39:
        i = pic - 35
        art = FLOWER_ART[i](st) + badge(st, i + 1, 0) + corner_glyph(st, FLOWERS[i])
    else:
        i = pic - 39
        art = SEASON_ART[i](st) + badge(st, i + 1, 1) + corner_glyph(st, SEASONS[i])

    if st["index"] and pic < 31:
        # leave the top-left corner to the index
        art = (f'<g transform="translate({CX + 9} {CY + 10}) scale(0.84) translate({-CX} {-CY})">{art}</g>'
               + corner_index(st, pic))
    defs, body = body_svg(st)
    return defs, body + art


def picture_svg(st, pic):
    defs, drawing = picture_parts(st, pic)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{TILE_W}" height="{TILE_H}" '
            f'viewBox="0 0 {TILE_W} {TILE_H}"><defs>{defs}</defs>{drawing}</svg>')


# ---------------------------------------------------------------- atlas

ATLAS_COLS = 9


def atlas_layout():
    """Pixel rectangle of every picture in the atlas: a 9 x 5 grid with a gutter."""
    rects = []
    for i in range(PICTURES):
        c, r = i % ATLAS_COLS, i // ATLAS_COLS
        rects.append((PAD + c * (TILE_W + PAD), PAD + r * (TILE_H + PAD), TILE_W, TILE_H))
    rows = (PICTURES + ATLAS_COLS - 1) // ATLAS_COLS
    size = (PAD + ATLAS_COLS * (TILE_W + PAD), PAD + rows * (TILE_H + PAD))
    return rects, size


def build_set(index, res=RES):
    st = STYLES[index]
    rects, size = atlas_layout()
    atlas = Image.new("RGBA", size, (0, 0, 0, 0))
    pics = []
    frames = {}
    for pic in range(PICTURES):
        img = svg_to_image(picture_svg(st, pic), TILE_W, TILE_H)
        x, y, w, h = rects[pic]
        atlas.paste(img, (x, y))
        pics.append(img)
        frames["card/%d/card%d.png" % (index, pic)] = rects[pic]
    tex = "card%d.png" % index
    save_png(atlas, os.path.join(res, "card", tex), scale=SCALE)
    write_plist(atlas_plist(frames, tex, size, SCALE), os.path.join(res, "card", "card%d.plist" % index))
    return pics


def contact_sheet(index, pics):
    """Every picture plain and under the game's multiply tints, on the matching backgrounds."""
    tints = [(255, 255, 255), (233, 164, 216), (100, 100, 100), (165, 165, 165), (75, 75, 75)]
    cols = 11
    rows = (PICTURES + cols - 1) // cols
    cell_w, cell_h = TILE_W // 2 + 6, TILE_H // 2 + 6
    sheet = Image.new("RGBA", (cols * cell_w + 10, (rows + len(tints)) * cell_h + 10), (46, 94, 70, 255))
    for i, img in enumerate(pics):
        small = img.resize((TILE_W // 2, TILE_H // 2), Image.LANCZOS)
        sheet.alpha_composite(small, (5 + (i % cols) * cell_w, 5 + (i // cols) * cell_h))
    # tinted rows: a few pictures of every group under each tint
    sample = [0, 4, 8, 10, 16, 22, 27, 31, 32, 33, 34, 35, 40]
    for t, tint in enumerate(tints):
        for j, pic in enumerate(sample[:cols]):
            small = pics[pic].resize((TILE_W // 2, TILE_H // 2), Image.LANCZOS)
            r, g, b, a = small.split()
            r = r.point(lambda v, k=tint[0]: v * k // 255)
            g = g.point(lambda v, k=tint[1]: v * k // 255)
            b = b.point(lambda v, k=tint[2]: v * k // 255)
            small = Image.merge("RGBA", (r, g, b, a))
            sheet.alpha_composite(small, (5 + j * cell_w, 5 + (rows + t) * cell_h))
    ensure_dir(OUT)
    sheet.save(os.path.join(OUT, "tiles_set%d.png" % index))


def stack_preview(index, pics):
    """A small three-layer stack drawn the way the board draws it, to judge the thickness."""
    canvas = Image.new("RGBA", (760, 560), (46, 94, 70, 255))
    positions = []
    for z, (w, h) in enumerate([(4, 3), (3, 2), (1, 1)]):
        for yy in range(h):
            for xx in range(w):
                positions.append((z, xx * 2 + (4 - w), yy * 2 + (3 - h), (z * 7 + xx * 3 + yy * 5) % 43))
    # lower layers first; on one layer lower rows and columns further right draw later
    positions.sort(key=lambda p: (p[0], p[2], p[1]))
    for z, gx, gy, pic in positions:
        px = 60 + gx * 86 - z * 18
        py = 60 + gy * 116 - z * 16
        canvas.alpha_composite(pics[pic], (px, py))
    ensure_dir(OUT)
    canvas.save(os.path.join(OUT, "stack_set%d.png" % index))


def build(res=RES, review=True):
    for i in range(len(STYLES)):
        pics = build_set(i, res)
        if review:
            contact_sheet(i, pics)
            stack_preview(i, pics)
