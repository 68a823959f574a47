"""Drawing of the interface pictures.

Every picture is an SVG document in design units, rasterised by rsvg-convert at two pixels per
unit, so edges are anti-aliased and the look is defined in one readable place. Text baked into
pictures (digits, the logo) is drawn with Pillow from the Noto fonts so that it does not depend on
font lookup. The palette matches the tiles: ivory faces, jade, warm wood and soft shadows.
"""

import math
import os
import subprocess
import tempfile

from PIL import Image, ImageDraw, ImageFont

SCALE = 2                                   # pixels per design unit in every picture

IVORY = "#F8F2E4"
IVORY_D = "#ECE1C8"
JADE = "#2F8F72"
JADE_L = "#55B393"
JADE_D = "#1D6450"
WOOD = "#B07A45"
WOOD_L = "#CF9D68"
WOOD_D = "#7C5030"
INK = "#3E2C20"
GOLD = "#F4C44E"
GOLD_L = "#FFE08A"
GOLD_D = "#C28A1C"

FONT_DIR = "/usr/share/fonts/truetype/noto"


def font(name, size_units):
    return ImageFont.truetype(os.path.join(FONT_DIR, name), int(round(size_units * SCALE)))


def svg(width, height, body, defs=""):
    """Rasterise an SVG body drawn in a width x height design-unit box."""
    doc = ('<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="0 0 %g %g">'
           '<defs>%s</defs>%s</svg>') % (width, height, width, height, defs, body)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.svg")
        dst = os.path.join(tmp, "out.png")
        with open(src, "w", encoding="utf-8") as f:
            f.write(doc)
        subprocess.run(["rsvg-convert", "-w", str(int(width * SCALE)), "-h", str(int(height * SCALE)),
                        "-o", dst, src], check=True)
        img = Image.open(dst)
        img.load()
        return img.convert("RGBA")


def blur_filter(fid, dev):
    return ('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
            '<feGaussianBlur stdDeviation="%g"/></filter>') % (fid, dev)


def vgrad(gid, top, bottom):
    return ('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient>') % (gid, top, bottom)


# ---------------------------------------------------------------------------------------------
# Buttons

BUTTON_STYLES = {
    "jade": (JADE_L, JADE_D),
    "wood": (WOOD_L, WOOD_D),
    "gold": (GOLD_L, GOLD_D),
}

# Icon glyphs, drawn white in a 96 x 96 box around (48, 48).
_W = 'fill="#FFFFFF"'
_S = 'fill="none" stroke="#FFFFFF" stroke-linecap="round" stroke-linejoin="round"'


def _gear():
    pts = []
    for i in range(16):
        a = math.pi * 2 * i / 16
        r = 23 if i % 2 == 0 else 17
        for da in (-0.12, 0.12):
            pts.append("%.2f %.2f" % (48 + r * math.cos(a + da), 48 + r * math.sin(a + da)))
    ring = "M" + " L".join(pts) + " Z M48 40 A8 8 0 1 0 48.01 40 Z"
    return '<path d="%s" fill-rule="evenodd" %s/>' % (ring, _W)


GLYPHS = {
    "pause": '<rect x="34" y="30" width="10" height="36" rx="3.5" %s/><rect x="52" y="30" width="10" '
             'height="36" rx="3.5" %s/>' % (_W, _W),
    "play": '<path d="M39 29 L67 48 L39 67 Z" %s stroke="#FFFFFF" stroke-width="5" stroke-linejoin="round"/>' % _W,
    "next": '<path d="M33 31 L57 48 L33 65 Z" %s stroke="#FFFFFF" stroke-width="4" stroke-linejoin="round"/>'
            '<rect x="60" y="30" width="8" height="36" rx="3" %s/>' % (_W, _W),
    "hint": '<circle cx="48" cy="42" r="14" %s/><rect x="41" y="52" width="14" height="10" rx="2" %s/>'
            '<rect x="42.5" y="64" width="11" height="4" rx="2" %s/>'
            '<path d="M48 20 V16 M29 29 L26 26 M67 29 L70 26 M22 44 H18 M74 44 H78" %s stroke-width="3.5"/>'
            % (_W, _W, _W, _S),
    "shake": '<path d="M26 36 H36 C48 36 48 60 60 60 H64" %s stroke-width="5.5"/>'
             '<path d="M26 60 H36 C48 60 48 36 60 36 H64" %s stroke-width="5.5"/>'
             '<path d="M62 28 L72 36 L62 44 Z" %s/><path d="M62 52 L72 60 L62 68 Z" %s/>' % (_S, _S, _W, _W),
    "undo": '<path d="M38 41 H55 A13 13 0 0 1 55 67 H42" %s stroke-width="6"/>'
            '<path d="M26 41 L40 29 L40 53 Z" %s/>' % (_S, _W),
    "redo": '<path d="M58 41 H41 A13 13 0 0 0 41 67 H54" %s stroke-width="6"/>'
            '<path d="M70 41 L56 29 L56 53 Z" %s/>' % (_S, _W),
    "choice": '<path d="M22 48 Q48 22 74 48 Q48 74 22 48 Z" %s stroke-width="5"/>'
              '<circle cx="48" cy="48" r="8.5" %s/>' % (_S, _W),
    "opt": None,                                            # drawn by _gear()
    "leader": '<rect x="27" y="46" width="14" height="22" rx="2" %s/><rect x="41" y="34" width="14" '
              'height="34" rx="2" %s/><rect x="55" y="52" width="14" height="16" rx="2" %s/>'
              '<path d="M48 20 L50.6 25.5 L56.5 26 L52 30 L53.4 35.8 L48 32.8 L42.6 35.8 L44 30 L39.5 26 '
              'L45.4 25.5 Z" %s/>' % (_W, _W, _W, _W),
    "rate": '<path d="M48 69 C29 56 24 45 28 37 C32 29 43 28 48 37 C53 28 64 29 68 37 C72 45 67 56 48 69 Z" %s/>' % _W,
    "help": '<path d="M37 38 C37 25 59 25 59 38 C59 47 48 47 48 56" %s stroke-width="7"/>'
            '<circle cx="48" cy="67" r="4.8" %s/>' % (_S, _W),
    "back": '<path d="M64 48 H34" %s stroke-width="7"/><path d="M47 33 L32 48 L47 63" %s stroke-width="7"/>'
            % (_S, _S),
    "menu": '<rect x="29" y="29" width="16" height="16" rx="3" %s/><rect x="51" y="29" width="16" height="16" '
            'rx="3" %s/><rect x="29" y="51" width="16" height="16" rx="3" %s/><rect x="51" y="51" width="16" '
            'height="16" rx="3" %s/>' % (_W, _W, _W, _W),
    "replay": '<path d="M66 48 A18 18 0 1 1 58.5 33.4" %s stroke-width="6"/>'
              '<path d="M53 22 L68 30 L55 41 Z" %s/>' % (_S, _W),
    "left": '<path d="M54 30 L36 48 L54 66" %s stroke-width="8"/>' % _S,
    "right": '<path d="M42 30 L60 48 L42 66" %s stroke-width="8"/>' % _S,
}

# the round page's statistics and daily challenge, and the result popup's same deal again
GLYPHS.update({
    "stats": '<path d="M24 70 H72" %s stroke-width="5"/>'
             '<rect x="28" y="50" width="10" height="16" rx="2" %s/><rect x="43" y="40" width="10" height="26" '
             'rx="2" %s/><rect x="58" y="28" width="10" height="38" rx="2" %s/>' % (_S, _W, _W, _W),
    "daily": '<rect x="25" y="30" width="46" height="40" rx="6" %s stroke-width="5"/>'
             '<path d="M25 42 H71 M36 23 V33 M60 23 V33" %s stroke-width="5"/>'
             '<path d="M38 55 L45 62 L59 48" %s stroke-width="5"/>' % (_S, _S, _S),
    "same": '<path d="M66 48 A18 18 0 1 1 58.5 33.4" %s stroke-width="6"/>'
            '<path d="M53 22 L68 30 L55 41 Z" %s/>'
            '<path d="M43 42 V56 M51 42 V56 M39 46 H55 M39 52 H55" %s stroke-width="3"/>' % (_S, _W, _S),
})


def icon_button(glyph, style="jade", box=96):
    """A round button with a soft shadow and a white glyph; the picture is box x box units."""
    top, bottom = BUTTON_STYLES[style]
    r = box * 0.42
    c = box / 2
    k = box / 96.0
    g = _gear() if glyph == "opt" else GLYPHS[glyph]
    defs = blur_filter("s", 2.2 * k) + vgrad("g", top, bottom)
    body = ('<circle cx="%g" cy="%g" r="%g" fill="#1A120C" opacity="0.35" filter="url(#s)"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="url(#g)"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="2"/>'
            '<g transform="translate(%g %g) scale(%g) translate(-48 -48)">'
            '<g opacity="0.25" transform="translate(0 2)">%s</g>%s</g>'
            % (c, c + 3 * k, r, c, c, r, c, c, r - 1.5, c, c, k * 0.82, g.replace("#FFFFFF", "#000000"), g))
    return svg(box, box, body, defs)


def ring(box=96, color=GOLD):
    """The mark over the highlight toggle while it is on: a glowing ring around the button."""
    c = box / 2
    defs = blur_filter("s", 2.5)
    body = ('<circle cx="%g" cy="%g" r="%g" fill="none" stroke="%s" stroke-width="6" opacity="0.7" filter="url(#s)"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="%s" stroke-width="4"/>'
            % (c, c, box * 0.445, color, c, c, box * 0.445, color))
    return svg(box, box, body, defs)


def pill(width, height, style="jade"):
    """A rounded button for a caption; the caption is the button's title text."""
    top, bottom = BUTTON_STYLES[style]
    pad = 6
    w, h = width - 2 * pad, height - 2 * pad
    defs = blur_filter("s", 2.5) + vgrad("g", top, bottom)
    body = ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#1A120C" opacity="0.35" filter="url(#s)"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="url(#g)"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="none" stroke="#FFFFFF" '
            'stroke-opacity="0.35" stroke-width="2"/>'
            % (pad, pad + 3, w, h, h / 2, pad, pad, w, h, h / 2, pad + 1.5, pad + 1.5, w - 3, h - 3, h / 2 - 1.5))
    return svg(width, height, body, defs)


def start_button(width=340, height=108):
    pad = 8
    w, h = width - 2 * pad, height - 2 * pad
    defs = blur_filter("s", 3.5) + vgrad("g", JADE_L, JADE_D) + vgrad("b", GOLD_L, GOLD_D)
    body = ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#000" opacity="0.4" filter="url(#s)"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="url(#b)"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="url(#g)"/>'
            % (pad, pad + 4, w, h, h / 2, pad, pad, w, h, h / 2, pad + 4, pad + 4, w - 8, h - 8, h / 2 - 4))
    return svg(width, height, body, defs)


# ---------------------------------------------------------------------------------------------
# Panels

def panel(width, height, pad=26, radius=30):
    """An ivory panel with a thin inner line and a soft drop shadow; the picture has `pad` units of
    room on every side for the shadow, so the panel's centre is the picture's centre."""
    W, H = width + 2 * pad, height + 2 * pad
    defs = blur_filter("s", 9) + vgrad("g", "#FCF8EE", "#F0E6D0")
    body = ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#20150C" opacity="0.45" filter="url(#s)"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="url(#g)"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="none" stroke="%s" stroke-width="2.5"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="none" stroke="%s" stroke-opacity="0.55" '
            'stroke-width="1.5"/>'
            % (pad, pad + 8, width, height, radius, pad, pad, width, height, radius,
               pad + 1.25, pad + 1.25, width - 2.5, height - 2.5, radius - 1.25, "#D8C6A2",
               pad + 9, pad + 9, width - 18, height - 18, radius - 8, WOOD_L))
    return svg(W, H, body, defs)


def round_panel(width=238, height=270, band=62, pad=14):
    """The card of one round: ivory with a jade header band for "Round N"."""
    W, H = width + 2 * pad, height + 2 * pad
    defs = (blur_filter("s", 5) + vgrad("g", "#FCF8EE", "#EFE4CC") + vgrad("j", JADE_L, JADE)
            + '<clipPath id="c"><rect x="%g" y="%g" width="%g" height="%g" rx="22"/></clipPath>' % (pad, pad, width, height))
    body = ('<rect x="%g" y="%g" width="%g" height="%g" rx="22" fill="#10100C" opacity="0.45" filter="url(#s)"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="22" fill="url(#g)"/>'
            '<g clip-path="url(#c)"><rect x="%g" y="%g" width="%g" height="%g" fill="url(#j)"/>'
            '<rect x="%g" y="%g" width="%g" height="3" fill="%s"/></g>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="22" fill="none" stroke="%s" stroke-width="2.5"/>'
            % (pad, pad + 6, width, height, pad, pad, width, height,
               pad, pad, width, band, pad, pad + band, width, GOLD,
               pad + 1.25, pad + 1.25, width - 2.5, height - 2.5, "#D8C6A2"))
    return svg(W, H, body, defs)


def plate(width, height, opacity=0.42):
    """The translucent plate behind the play scene's clock."""
    pad = 8
    defs = blur_filter("s", 3)
    body = ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#000" opacity="0.25" filter="url(#s)"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#14241E" opacity="%g"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="none" stroke="%s" stroke-opacity="0.5" stroke-width="1.5"/>'
            % (pad, pad + 2, width, height, height / 2, pad, pad, width, height, height / 2, opacity + 0.2,
               pad + 0.75, pad + 0.75, width - 1.5, height - 1.5, height / 2 - 0.75, IVORY))
    return svg(width + 2 * pad, height + 2 * pad, body, defs)


def bar_track(width, height):
    defs = vgrad("g", "#0E1A15", "#25362F")
    body = ('<rect x="0" y="0" width="%g" height="%g" rx="%g" fill="url(#g)"/>'
            '<rect x="0.75" y="0.75" width="%g" height="%g" rx="%g" fill="none" stroke="%s" stroke-opacity="0.45" '
            'stroke-width="1.5"/>' % (width, height, height / 2, width - 1.5, height - 1.5, height / 2 - 0.75, IVORY))
    return svg(width, height, body, defs)


def bar_fill(width, height):
    defs = ('<linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#9BE3B8"/>'
            '<stop offset="0.45" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient>' % (JADE_L, JADE))
    body = ('<rect x="0" y="0" width="%g" height="%g" rx="%g" fill="url(#g)"/>'
            '<rect x="%g" y="2" width="%g" height="%g" rx="%g" fill="#FFFFFF" opacity="0.28"/>'
            % (width, height, height / 2, height / 2, width - height, height * 0.28, height * 0.14))
    return svg(width, height, body, defs)


# ---------------------------------------------------------------------------------------------
# Stars, check boxes, dots, small marks

def _star_points(cx, cy, r_out, r_in):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = r_out if i % 2 == 0 else r_in
        pts.append("%.2f,%.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return " ".join(pts)


def star(size, filled=True):
    """A gold star, or the empty outline a lost star leaves; `size` units square."""
    c = size / 2
    pts = _star_points(c, c + size * 0.03, size * 0.47, size * 0.205)
    sw = max(1.2, size * 0.045)
    if filled:
        defs = vgrad("g", GOLD_L, GOLD_D) + blur_filter("s", size * 0.03)
        body = ('<polygon points="%s" fill="#5A3A08" opacity="0.35" transform="translate(0 %g)" filter="url(#s)"/>'
                '<polygon points="%s" fill="url(#g)" stroke="#A87412" stroke-width="%g" stroke-linejoin="round"/>'
                '<polygon points="%s" fill="#FFFFFF" opacity="0.25" transform="translate(%g %g) scale(0.55)"/>'
                % (pts, size * 0.03, pts, sw, pts, c * 0.45, c * 0.35))
    else:
        defs = ""
        body = ('<polygon points="%s" fill="#3A2A10" fill-opacity="0.14" stroke="#C9AF7C" stroke-width="%g" '
                'stroke-linejoin="round"/>' % (pts, sw))
    return svg(size, size, body, defs)


def check_box(box=88, inner=58):
    o = (box - inner) / 2
    defs = vgrad("g", "#FFFDF6", IVORY_D) + blur_filter("s", 1.8)
    body = ('<rect x="%g" y="%g" width="%g" height="%g" rx="12" fill="#000" opacity="0.3" filter="url(#s)"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="12" fill="url(#g)" stroke="%s" stroke-width="3"/>'
            % (o, o + 2, inner, inner, o, o, inner, inner, WOOD))
    return svg(box, box, body, defs)


def check_mark(box=88):
    k = box / 88.0
    body = ('<path d="M%g %g L%g %g L%g %g" fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round" '
            'stroke-linejoin="round"/>' % (28 * k, 45 * k, 40 * k, 57 * k, 62 * k, 31 * k, JADE, 8 * k))
    return svg(box, box, body)


def tile_shadow(width=86, height=116, pad=14):
    """The soft shadow a raised tile casts on the tiles below it: the tile's top face, dark and
    blurred, in a box pad units wider on each side."""
    w, h = width + 2 * pad, height + 2 * pad
    body = ('<rect x="%g" y="%g" width="%g" height="%g" rx="10" fill="#000000" filter="url(#b)"/>'
            % (pad, pad, width, height))
    return svg(w, h, body, blur_filter("b", 4.5))


def dot(size, color, opacity=1.0, ring_color=None):
    c = size / 2
    body = '<circle cx="%g" cy="%g" r="%g" fill="%s" opacity="%g"/>' % (c, c, c - 1, color, opacity)
    if ring_color:
        body += '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="%s" stroke-width="1.5"/>' % (c, c, c - 1.75, ring_color)
    return svg(size, size, body)


def solid(color, size=8):
    return svg(size, size, '<rect width="%g" height="%g" fill="%s"/>' % (size, size, color))


def lock(size=40):
    k = size / 40.0
    body = ('<path d="M%g %g V%g A%g %g 0 0 1 %g %g V%g" fill="none" stroke="#8C8577" stroke-width="%g"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#9C9486"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="#E4DED2"/>'
            % (12 * k, 20 * k, 13 * k, 8 * k, 8 * k, 28 * k, 13 * k, 20 * k, 4.5 * k,
               7 * k, 18 * k, 26 * k, 18 * k, 4 * k, 20 * k, 27 * k, 3 * k))
    return svg(size, size, body)


def stage_tile(state, size=92, side=8):
    """A small tile for a stage button: the face with the tile's side at the right and bottom,
    like the game's own tiles. state: "locked", "open" or "clear"."""
    face = size - side - 4
    x0, y0 = 2, 2
    faces = {"locked": ("#D9D4C9", "#C3BCAE", "#9E968A"), "open": ("#FFFDF5", "#F1E7CF", WOOD),
             "clear": ("#FFFDF5", "#EAF3E6", JADE)}
    top, bottom, sidec = faces[state]
    defs = vgrad("g", top, bottom) + blur_filter("s", 2)
    body = ('<rect x="%g" y="%g" width="%g" height="%g" rx="10" fill="#000" opacity="0.35" filter="url(#s)"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="10" fill="%s"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="10" fill="url(#g)" stroke="%s" stroke-opacity="0.55" '
            'stroke-width="1.5"/>'
            % (x0 + 2, y0 + 4, face + side, face + side, x0 + side * 0.5, y0 + side * 0.5, face + side * 0.5,
               face + side * 0.5, sidec, x0, y0, face, face, "#FFFFFF"))
    if state == "clear":
        body += ('<rect x="%g" y="%g" width="%g" height="%g" rx="7" fill="none" stroke="%s" stroke-width="2.5" '
                 'stroke-opacity="0.8"/>' % (x0 + 5, y0 + 5, face - 10, face - 10, JADE_L))
    return svg(size, size, body, defs)


# ---------------------------------------------------------------------------------------------
# Flowers of the six rounds

FLOWERS = [
    # petals, shape, petal colour, centre colour, layers, background
    (5, "round", "#F4A7B9", "#F6D55C", 1, "#FBE9EE"),      # plum blossom
    (6, "pointed", "#B58ADB", "#F3E27A", 1, "#F1E8FA"),    # orchid
    (16, "thin", "#F5BE3C", "#C7781A", 2, "#FDF3DA"),      # chrysanthemum
    (8, "pointed", "#F7B6C8", "#F2D46B", 2, "#FCEAF0"),    # lotus
    (10, "round", "#E0566B", "#F7D070", 2, "#FBE6E8"),     # peony
    (5, "notched", "#F9C9D4", "#E88FA6", 1, "#FDEFF2"),    # cherry blossom
]


def _petal(shape, length, width):
    if shape == "round":
        return '<ellipse cx="0" cy="%g" rx="%g" ry="%g"/>' % (-length * 0.55, width * 0.5, length * 0.5)
    if shape == "thin":
        return '<ellipse cx="0" cy="%g" rx="%g" ry="%g"/>' % (-length * 0.55, width * 0.22, length * 0.5)
    if shape == "notched":
        l, w = length, width * 0.5
        return ('<path d="M0 0 C%g %g %g %g %g %g L0 %g L%g %g C%g %g %g %g 0 0 Z"/>'
                % (w * 1.2, -l * 0.3, w * 1.1, -l * 0.9, w * 0.35, -l, -l * 0.86, -w * 0.35, -l,
                   -w * 1.1, -l * 0.9, -w * 1.2, -l * 0.3))
    return '<path d="M0 0 C%g %g %g %g 0 %g C%g %g %g %g 0 0 Z"/>' % (
        width * 0.7, -length * 0.3, width * 0.35, -length * 0.8, -length, -width * 0.35, -length * 0.8,
        -width * 0.7, -length * 0.3)


def flower(index, size=124):
    petals, shape, colour, centre, layers, bg = FLOWERS[index]
    c = size / 2
    defs = blur_filter("s", 2.5) + ('<radialGradient id="b"><stop offset="0" stop-color="#FFFFFF"/>'
                                   '<stop offset="1" stop-color="%s"/></radialGradient>' % bg)
    body = ('<circle cx="%g" cy="%g" r="%g" fill="#000" opacity="0.22" filter="url(#s)"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="url(#b)" stroke="#E2D2B0" stroke-width="2"/>'
            % (c, c + 2, c - 4, c, c, c - 4))
    for layer in range(layers):
        length = size * (0.38 - 0.1 * layer)
        width = size * (0.26 - 0.05 * layer)
        rot0 = (180.0 / petals) * layer
        shade = "#FFFFFF" if layer else "#000000"
        body += '<g transform="translate(%g %g)" fill="%s" stroke="%s" stroke-opacity="0.25" stroke-width="1">' % (
            c, c, colour, "#7A3C3C")
        for i in range(petals):
            body += '<g transform="rotate(%g)">%s</g>' % (rot0 + 360.0 * i / petals, _petal(shape, length, width))
        body += '</g>'
        if layer:
            body += '<circle cx="%g" cy="%g" r="%g" fill="%s" opacity="0.15"/>' % (c, c, length * 0.9, shade)
    body += '<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="#8A5A12" stroke-opacity="0.4"/>' % (
        c, c, size * 0.08, centre)
    for i in range(6):
        a = i * math.pi / 3
        body += '<circle cx="%.2f" cy="%.2f" r="%g" fill="#8A5A12" opacity="0.55"/>' % (
            c + size * 0.045 * math.cos(a), c + size * 0.045 * math.sin(a), size * 0.012)
    return svg(size, size, body, defs)


# ---------------------------------------------------------------------------------------------
# Digits and text pictures

def digit(ch, height, colour, shadow=None, width=None, font_name="NotoSans-Bold.ttf", cap=None):
    """One digit centred in a cell of `height` units; the cell is as wide as the glyph plus a
    little room unless `width` is given."""
    f = font(font_name, cap or height * 0.95)
    bbox = f.getbbox(ch)
    gw = bbox[2] - bbox[0]
    W = int(round((width * SCALE) if width else gw + 4 * SCALE))
    H = int(round(height * SCALE))
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    gh = bbox[3] - bbox[1]
    x = (W - gw) / 2 - bbox[0]
    y = (H - gh) / 2 - bbox[1]
    if shadow:
        d.text((x, y + 1.5 * SCALE), ch, font=f, fill=shadow)
    d.text((x, y), ch, font=f, fill=colour)
    return img


def text_image(lines, pad=20):
    """Text pictures: `lines` is a list of (text, font file, size units, fill, stroke fill, stroke
    width units, letter spacing units); lines are stacked and centred."""
    rendered = []
    for text, fname, size, fill, stroke, sw, spacing in lines:
        f = font(fname, size)
        widths = [f.getlength(ch) for ch in text]
        total = sum(widths) + spacing * SCALE * (len(text) - 1)
        asc, desc = f.getmetrics()
        rendered.append((text, f, fill, stroke, int(sw * SCALE), spacing * SCALE, widths, total, asc + desc))
    W = int(max(r[7] for r in rendered) + 2 * pad * SCALE)
    H = int(sum(r[8] for r in rendered) + 2 * pad * SCALE)
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    y = pad * SCALE
    for text, f, fill, stroke, sw, spacing, widths, total, lh in rendered:
        x = (W - total) / 2
        for ch, w in zip(text, widths):
            d.text((x, y), ch, font=f, fill=fill, stroke_width=sw, stroke_fill=stroke)
            x += w + spacing
        y += lh
    return img
