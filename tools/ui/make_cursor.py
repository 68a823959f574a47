#!/usr/bin/env python3
"""Writes res/img/board_cursor.png: the keyboard cursor's outline around one tile (95 x 124).

    /usr/bin/python3 tools/ui/make_cursor.py

A ring of amber between two dark rims, so that it shows on light faces, dark faces, the depth
shading's greys and every background; neither the selection's pink nor the refusal's blue.
The output is byte-identical from run to run.
"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TILE_W, TILE_H = 95, 124
PAD = 7


def main():
    w, h = TILE_W + 2 * PAD, TILE_H + 2 * PAD
    scale = 4   # drawn large and reduced, for smooth corners
    img = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    rings = [(0, (20, 20, 20, 220)), (2, (255, 194, 26, 255)), (7, (20, 20, 20, 200)), (9, None)]
    for (inset, colour), (next_inset, _) in zip(rings, rings[1:]):
        box = [inset * scale, inset * scale, (w - inset) * scale - 1, (h - inset) * scale - 1]
        d.rounded_rectangle(box, radius=(12 - inset // 2) * scale, outline=colour,
                            width=(next_inset - inset) * scale)
    img = img.resize((w, h), Image.LANCZOS)
    out = os.path.join(ROOT, "res", "img", "board_cursor.png")
    img.save(out, optimize=True)
    print(out)


if __name__ == "__main__":
    main()
