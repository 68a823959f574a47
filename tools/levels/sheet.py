"""Contact sheets of the level maps, for review (never shipped).

Each map is drawn the way the board lays it out: a grid unit is 43 x 58, each layer sits
9 left and 8 up, tiles are drawn layer by layer and, on a layer, lower rows and columns further
right over their neighbours. Every thumbnail uses the same scale, so sizes compare at a glance;
the frame around it is the 1024 x 576 screen at the board's fit scale.
"""

import os

from PIL import Image, ImageDraw, ImageFont

import board

SCALE = 0.17
CELL_W, CELL_H = 300, 190
COLUMNS = 8
LAYER_COLOURS = [(236, 226, 200), (214, 232, 208), (200, 220, 240), (240, 212, 200),
                 (226, 206, 236), (246, 236, 170), (200, 236, 232), (236, 200, 210)]


def _font(size):
    for path in ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                 "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def draw_map(draw, tiles, cx, cy, scale=SCALE):
    """Draws a board centred on (cx, cy) of the picture."""
    tiles = board.normalise(tiles)
    w, h, _ = board.grid_size(tiles)
    ox = -(board.UNIT_X * w - board.UNIT_X) / 2.0
    oy = -(board.UNIT_Y * h - board.UNIT_Y) / 2.0
    order = sorted(tiles, key=lambda t: 2 * (50 * t[2] + h - 1 - t[1]) + t[0])
    for x, y, z in order:
        vx = ox + board.UNIT_X * x + board.LAYER_DX * z
        vy = oy + board.UNIT_Y * y + board.LAYER_DY * z
        left = cx + (vx - 47.5) * scale
        top = cy - (vy + 62) * scale
        right = left + 95 * scale
        bottom = top + 124 * scale
        base = LAYER_COLOURS[z % len(LAYER_COLOURS)]
        side = tuple(int(c * 0.62) for c in base)
        draw.rectangle([left, top, right, bottom], fill=side, outline=(60, 52, 44))
        draw.rectangle([left, top, left + 86 * scale, top + 116 * scale], fill=base,
                       outline=(90, 80, 70))


def write_sheets(levels, out_dir):
    """One sheet per round, 72 maps each, into out_dir/levels_round<N>.png."""
    os.makedirs(out_dir, exist_ok=True)
    font = _font(13)
    rounds = sorted({lv["round"] for lv in levels})
    paths = []
    for rnd in rounds:
        these = [lv for lv in levels if lv["round"] == rnd]
        rows = (len(these) + COLUMNS - 1) // COLUMNS
        img = Image.new("RGB", (COLUMNS * CELL_W, rows * CELL_H), (40, 44, 52))
        draw = ImageDraw.Draw(img)
        for i, lv in enumerate(these):
            col, row = i % COLUMNS, i // COLUMNS
            x0, y0 = col * CELL_W, row * CELL_H
            fit = board.worst_fit(lv["tiles"])
            # the screen the board is fitted to, at the same drawing scale
            sw, sh = 1024 / fit * SCALE, 576 / fit * SCALE
            cx, cy = x0 + CELL_W / 2, y0 + 18 + (CELL_H - 18) / 2
            draw.rectangle([cx - sw / 2, cy - sh / 2, cx + sw / 2, cy + sh / 2],
                           outline=(80, 88, 100))
            draw_map(draw, lv["tiles"], cx, cy)
            _, _, layers = board.grid_size(board.normalise(lv["tiles"]))
            label = "%d_%d %s  %d/%d  %.2f" % (lv["round"], lv["stage"], lv["design"],
                                               len(lv["tiles"]), layers, fit)
            draw.text((x0 + 6, y0 + 3), label, fill=(230, 230, 230), font=font)
        path = os.path.join(out_dir, "levels_round%d.png" % (rnd + 1))
        img.save(path)
        paths.append(path)
    return paths
