"""Colour-blind check of a tile set: do the three suits and the dragons keep apart for players who
see colours differently?

For each group of pictures (circles, bamboos, characters, red dragon, green dragon) the script
takes the coloured ink of the committed atlas (face white, black rims and grey sides left out),
and summarises it as the median CIELAB colour. It then simulates protanopia, deuteranopia and
tritanopia on the pixels (the full-severity matrices of Machado, Oliveira and Fernandes 2009,
applied in linear RGB) and measures the CIEDE2000 difference between every pair of groups that a
player tells apart by colour: the three suits, and the two coloured dragons. A pair closer than
the bound under any vision is reported.

    /usr/bin/python3 tools/art/colour_check.py [--set 2] [--min 20]

Prints one line per vision with the closest pair and exits 1 when a pair falls below the bound.
"""

import argparse
import math
import os
import plistlib
import re
import sys

from PIL import Image

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RES = os.path.join(ROOT, "res")

# pictures of each group, by their number in the atlas
GROUPS = {
    "circles": range(0, 9),
    "bamboos": range(9, 18),
    "characters": range(18, 27),
    "red dragon": [31],
    "green dragon": [32],
}
# the pairs a player tells apart by colour (the suits' shapes differ too, but colour is what
# a glance at a crowded board reads first)
PAIRS = [("circles", "bamboos"), ("circles", "characters"), ("bamboos", "characters"),
         ("red dragon", "green dragon"), ("characters", "bamboos")]
PAIRS = sorted(set(tuple(sorted(p)) for p in PAIRS))

VISIONS = {
    "normal": None,
    "protanopia": ((0.152286, 1.052583, -0.204868),
                   (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968),
                     (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779),
                   (-0.078411, 0.930809, 0.147602),
                   (0.004733, 0.691367, 0.303900)),
}


def to_linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def simulate(rgb_lin, matrix):
    if matrix is None:
        return rgb_lin
    r, g, b = rgb_lin
    return tuple(min(1.0, max(0.0, m[0] * r + m[1] * g + m[2] * b)) for m in matrix)


def lab(rgb_lin):
    r, g, b = rgb_lin
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    fx, fy, fz = f(x), f(y), f(z)
    return (116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz))


def ciede2000(c1, c2):
    """The CIEDE2000 colour difference of two CIELAB colours (kL = kC = kH = 1)."""
    L1, a1, b1 = c1
    L2, a2, b2 = c2
    C1, C2 = math.hypot(a1, b1), math.hypot(a2, b2)
    Cm = (C1 + C2) / 2
    G = 0.5 * (1 - math.sqrt(Cm ** 7 / (Cm ** 7 + 25 ** 7)))
    a1p, a2p = (1 + G) * a1, (1 + G) * a2
    C1p, C2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360
    h2p = math.degrees(math.atan2(b2, a2p)) % 360
    dLp = L2 - L1
    dCp = C2p - C1p
    if C1p * C2p == 0:
        dhp = 0
    elif abs(h2p - h1p) <= 180:
        dhp = h2p - h1p
    elif h2p - h1p > 180:
        dhp = h2p - h1p - 360
    else:
        dhp = h2p - h1p + 360
    dHp = 2 * math.sqrt(C1p * C2p) * math.sin(math.radians(dhp / 2))
    Lpm = (L1 + L2) / 2
    Cpm = (C1p + C2p) / 2
    if C1p * C2p == 0:
        hpm = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        hpm = (h1p + h2p) / 2
    elif h1p + h2p < 360:
        hpm = (h1p + h2p + 360) / 2
    else:
        hpm = (h1p + h2p - 360) / 2
    T = (1 - 0.17 * math.cos(math.radians(hpm - 30)) + 0.24 * math.cos(math.radians(2 * hpm))
         + 0.32 * math.cos(math.radians(3 * hpm + 6)) - 0.20 * math.cos(math.radians(4 * hpm - 63)))
    dtheta = 30 * math.exp(-(((hpm - 275) / 25) ** 2))
    Rc = 2 * math.sqrt(Cpm ** 7 / (Cpm ** 7 + 25 ** 7))
    Sl = 1 + 0.015 * (Lpm - 50) ** 2 / math.sqrt(20 + (Lpm - 50) ** 2)
    Sc = 1 + 0.045 * Cpm
    Sh = 1 + 0.015 * Cpm * T
    Rt = -math.sin(math.radians(2 * dtheta)) * Rc
    return math.sqrt((dLp / Sl) ** 2 + (dCp / Sc) ** 2 + (dHp / Sh) ** 2
                     + Rt * (dCp / Sc) * (dHp / Sh))


def frames_of(tile_set, res=RES):
    """{picture number: (x, y, w, h)} in atlas pixels, from the set's plist."""
    with open(os.path.join(res, "card", "card%d.plist" % tile_set), "rb") as f:
        plist = plistlib.load(f)
    out = {}
    for name, frame in plist["frames"].items():
        m = re.search(r"card(\d+)\.png$", name)
        nums = [int(v) for v in re.findall(r"-?\d+", frame["frame"])]
        if m and len(nums) == 4:
            out[int(m.group(1))] = tuple(nums)
    return out


def ink_pixels(img, rect):
    """The coloured ink of one picture, as linear RGB: opaque pixels with clear chroma (the white
    face, black rims and grey sides have almost none)."""
    x, y, w, h = rect
    pixels = []
    for px in img.crop((x, y, x + w, y + h)).getdata():
        r, g, b, a = px
        if a < 250:
            continue
        lin = (to_linear(r), to_linear(g), to_linear(b))
        L, A, B = lab(lin)
        if math.hypot(A, B) >= 25 and 15 <= L <= 90:
            pixels.append(lin)
    return pixels


def median_lab(labs):
    return tuple(sorted(c[i] for c in labs)[len(labs) // 2] for i in range(3))


def measure(tile_set=2, res=RES):
    """{vision: [(difference, group a, group b), ...] sorted closest first}."""
    img = Image.open(os.path.join(res, "card", "card%d.png" % tile_set)).convert("RGBA")
    frames = frames_of(tile_set, res)
    inks = {}
    for group, pics in GROUPS.items():
        pixels = []
        for p in pics:
            pixels += ink_pixels(img, frames[p])
        if not pixels:
            raise ValueError("%s: no coloured ink found in pictures %s" % (group, list(pics)))
        inks[group] = pixels
    result = {}
    for vision, matrix in VISIONS.items():
        colour = {g: median_lab([lab(simulate(p, matrix)) for p in px]) for g, px in inks.items()}
        result[vision] = sorted((ciede2000(colour[a], colour[b]), a, b) for a, b in PAIRS)
    return result


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--set", type=int, default=2, help="tile set (default 2, the high-contrast set)")
    ap.add_argument("--min", type=float, default=20.0, help="smallest CIEDE2000 difference allowed")
    args = ap.parse_args(argv)
    bad = 0
    for vision, pairs in measure(args.set).items():
        d, a, b = pairs[0]
        ok = d >= args.min
        bad += not ok
        print("card%d %-12s closest: %s / %s %.1f%s" % (args.set, vision, a, b, d, "" if ok else "  < %.0f" % args.min))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
