"""Contact sheets of the level maps, for review (never shipped).

Each map is drawn the way the game draws it, with the game's own tile art (res/card): a grid
unit is 43 x 58, a tile is a 95 x 124 box, each layer sits 9 left and 8 up, and tiles are drawn
layer by layer, on a layer the upper rows first and, on a row, from left to right. Every
thumbnail is the 1024 x 576 screen drawn small, with the board at its fit scale, so the sheet
shows each map as large as a player sees it; tiles partly hidden by a tile above are ringed in
red. The family sheet shows every figure once, flat and raised, at one size.
"""

import os
import plistlib
import re

from PIL import Image, ImageDraw, ImageFont

import board

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ATLAS = os.path.join(ROOT, "res", "card", "card0")
THUMB = 0.3                     # screen pixels per design unit in a thumbnail
CELL_W, CELL_H = int(1024 * THUMB) + 8, int(576 * THUMB) + 24
COLUMNS = 8
TABLE = (28, 86, 64)


def _font(size):
    for path in ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                 "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


class Art:
    """The tile pictures of the first tile set, scaled once per drawing scale."""

    def __init__(self):
        self.frames = []
        self.scaled = {}
        try:
            with open(ATLAS + ".plist", "rb") as f:
                frames = plistlib.load(f)["frames"]
            sheet = Image.open(ATLAS + ".png").convert("RGBA")
        except (OSError, KeyError, plistlib.InvalidFileException) as err:
            print("sheet: tile art %s unreadable (%s); drawing plain boxes" % (ATLAS, err))
            return
        for k in range(43):
            frame = frames.get("card/0/card%d.png" % k)
            if not frame:
                continue
            x, y, w, h = map(int, re.findall(r"-?\d+", frame["frame"]))
            if frame.get("rotated"):
                self.frames.append(sheet.crop((x, y, x + h, y + w)).rotate(90, expand=True))
            else:
                self.frames.append(sheet.crop((x, y, x + w, y + h)))

    def tile(self, k, scale):
        key = (k, round(scale, 4))
        if key not in self.scaled:
            w, h = max(2, round(board.TILE_W * scale)), max(2, round(board.TILE_H * scale))
            if self.frames:
                self.scaled[key] = self.frames[k % len(self.frames)].resize((w, h), Image.LANCZOS)
            else:
                img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
                d = ImageDraw.Draw(img)
                d.rectangle([0, 0, w - 1, h - 1], fill=(40, 120, 90, 255))
                d.rectangle([0, 0, int(w * 0.9), int(h * 0.93)], fill=(246, 240, 224, 255),
                            outline=(120, 110, 90, 255))
                self.scaled[key] = img
        return self.scaled[key]


_ART = None


def art():
    global _ART
    if _ART is None:
        _ART = Art()
    return _ART


def draw_map(img, tiles, cx, cy, scale, mark=True):
    """Draws a board centred on (cx, cy) of the picture at `scale` pixels per design unit."""
    tiles = board.normalise(tiles)
    w, h, _ = board.grid_size(tiles)
    ox = -(board.UNIT_X * w - board.UNIT_X) / 2.0
    oy = -(board.UNIT_Y * h - board.UNIT_Y) / 2.0
    partly = set(board.partly_covered(tiles)) if mark else set()
    order = sorted(tiles, key=lambda t: 2 * (50 * t[2] + h - 1 - t[1]) + t[0])
    draw = ImageDraw.Draw(img)
    for x, y, z in order:
        # a tile's position is the centre of its box; the y axis points up
        vx = ox + board.UNIT_X * x + board.LAYER_DX * z
        vy = oy + board.UNIT_Y * y + board.LAYER_DY * z
        left = round(cx + (vx - board.TILE_W / 2) * scale)
        top = round(cy - (vy + board.TILE_H / 2) * scale)
        pic = art().tile((x * 7 + y * 13 + z * 5) % 42, scale)
        img.paste(pic, (left, top), pic)
        if (x, y, z) in partly:
            draw.rectangle([left + 1, top + 1, left + pic.size[0] * 0.9, top + pic.size[1] * 0.93],
                           outline=(220, 40, 40), width=max(1, round(3 * scale)))


def write_sheets(levels, out_dir):
    """One sheet per round, 72 maps each, into out_dir/levels_round<N>.png."""
    os.makedirs(out_dir, exist_ok=True)
    font = _font(13)
    rounds = sorted({lv["round"] for lv in levels})
    paths = []
    for rnd in rounds:
        these = [lv for lv in levels if lv["round"] == rnd]
        rows = (len(these) + COLUMNS - 1) // COLUMNS
        img = Image.new("RGB", (COLUMNS * CELL_W, rows * CELL_H), (24, 26, 30))
        draw = ImageDraw.Draw(img)
        for i, lv in enumerate(these):
            col, row = i % COLUMNS, i // COLUMNS
            x0, y0 = col * CELL_W + 4, row * CELL_H + 20
            draw.rectangle([x0, y0, x0 + int(1024 * THUMB), y0 + int(576 * THUMB)], fill=TABLE)
            fit = board.worst_fit(lv["tiles"])
            draw_map(img, lv["tiles"], x0 + 512 * THUMB, y0 + 288 * THUMB, fit * THUMB)
            _, _, layers = board.grid_size(board.normalise(lv["tiles"]))
            label = "%d_%d %s  %d/%d  %.0f%%" % (lv["round"], lv["stage"], lv["design"],
                                                 len(lv["tiles"]), layers,
                                                 100 * board.partly_covered_share(lv["tiles"]))
            draw.text((x0, y0 - 17), label, fill=(230, 230, 230), font=font)
        path = os.path.join(out_dir, "levels_round%d.png" % (rnd + 1))
        img.save(path)
        paths.append(path)
    return paths


def write_family_sheet(figures, out_dir, name="levels_families.png"):
    """Every figure on the tile grid, once flat and once raised: figures is a list of
    (name, flat tiles, raised tiles)."""
    os.makedirs(out_dir, exist_ok=True)
    font = _font(13)
    cols = 6
    cw, ch = 2 * 230, 190
    rows = (len(figures) + cols - 1) // cols
    img = Image.new("RGB", (cols * cw, rows * ch), (24, 26, 30))
    draw = ImageDraw.Draw(img)
    for i, (label, flat, raised) in enumerate(figures):
        x0, y0 = (i % cols) * cw, (i // cols) * ch
        draw.rectangle([x0 + 2, y0 + 18, x0 + cw - 2, y0 + ch - 2], fill=TABLE)
        for k, tiles in enumerate((flat, raised)):
            if tiles:
                draw_map(img, tiles, x0 + cw / 4 + k * cw / 2, y0 + 18 + (ch - 18) / 2, 0.12)
        draw.text((x0 + 4, y0 + 2), label, fill=(230, 230, 230), font=font)
    path = os.path.join(out_dir, name)
    img.save(path)
    return path
