"""The four play backgrounds: felt, wood, dusk and sakura, drawn at 2x (2048 x 1536 pixels for the
1024 x 768 design area) with tEXt eng.scale 2.

The play scene centres the picture, so anything from the full 1024 x 768 down to a 1024 x 473 band
may show: nothing important sits near the top or bottom edge. The pictures stay low in contrast and
darker than the ivory tiles so that the board stands out; texture is low-frequency, which keeps the
files small.
"""

import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from common import OUT, RES, ensure_dir, hex_rgb, save_png

W, H = 2048, 1536
SCALE = 2


def value_noise(rng, cells_x, cells_y, w=W, h=H):
    """Smooth noise in [-1, 1]: a coarse random grid scaled up with bicubic filtering."""
    grid = rng.random((cells_y + 3, cells_x + 3)).astype(np.float32)
    img = Image.fromarray(grid, mode="F")
    big = img.resize((w + 3 * w // cells_x, h + 3 * h // cells_y), Image.BICUBIC)
    off_x, off_y = w // cells_x, h // cells_y
    arr = np.asarray(big, dtype=np.float32)[off_y:off_y + h, off_x:off_x + w]
    return (arr - 0.5) * 2.0


def fbm(rng, base_cells, octaves, w=W, h=H, aspect=(1.0, 1.0)):
    total = np.zeros((h, w), np.float32)
    amp, norm = 1.0, 0.0
    cells = base_cells
    for _ in range(octaves):
        total += amp * value_noise(rng, max(2, int(cells * aspect[0])), max(2, int(cells * aspect[1] * h / w)), w, h)
        norm += amp
        amp *= 0.5
        cells *= 2
    return total / norm


def radial(w=W, h=H, cx=0.5, cy=0.5):
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    dx = (x / w - cx) * (w / h)
    dy = y / h - cy
    return np.sqrt(dx * dx + dy * dy)


def mix(c0, c1, t):
    c0 = np.array(hex_rgb(c0), np.float32)
    c1 = np.array(hex_rgb(c1), np.float32)
    t = np.clip(t, 0, 1)[..., None]
    return c0 * (1 - t) + c1 * t


def to_image(rgb):
    return Image.fromarray(np.clip(np.round(rgb), 0, 255).astype(np.uint8), "RGB")


def vignette(rgb, strength=0.38, start=0.35):
    r = radial()
    k = np.clip((r - start) / (1.05 - start), 0, 1) ** 1.6
    return rgb * (1 - strength * k)[..., None]


def felt(rng):
    r = radial()
    rgb = mix("#35785a", "#1d4d38", np.clip(r / 0.95, 0, 1))
    # felt: a soft mottle plus short fibres running slightly off the horizontal
    mottle = fbm(rng, 6, 4)
    fibre = fbm(rng, 90, 2, aspect=(0.25, 1.0))
    rgb = rgb * (1 + 0.045 * mottle + 0.02 * fibre)[..., None]
    return vignette(rgb, 0.30)


def wood(rng):
    y, x = np.mgrid[0:H, 0:W].astype(np.float32)
    plank_h = 192.0
    row = np.floor(y / plank_h).astype(int)
    # each plank has its own tone and its own piece of the grain
    tones = rng.uniform(-0.07, 0.07, 64).astype(np.float32)
    shifts = rng.uniform(0, 400, 64).astype(np.float32)
    tone = tones[row % 64]
    shift = shifts[row % 64]
    # grain lines: level lines of a slowly bending field, thinner and denser in places
    bend = (fbm(rng, 4, 3, w=2 * W, aspect=(1.0, 3.0)) * 28.0
            + fbm(rng, 20, 2, w=2 * W, aspect=(0.5, 1.0)) * 4.0)
    density = 1.0 + 0.35 * fbm(rng, 8, 2, w=2 * W)
    # every plank is cut from a different part of the log
    offsets = rng.integers(0, W, int(H // plank_h) + 1)
    cols = (x.astype(int) + offsets[row]) % (2 * W)
    bend = np.take_along_axis(bend, cols, axis=1)
    density = np.take_along_axis(density, cols, axis=1)
    phase = (y + shift + bend) * density / 13.0
    lines = (1.0 - np.abs(np.sin(np.pi * phase))) ** 5
    fibres = value_noise(rng, 4, 150)
    streak = fbm(rng, 2, 3, aspect=(1.0, 6.0))
    rgb = mix("#80502f", "#5c3521", 0.45 + 0.12 * fibres + 0.35 * streak)
    rgb = rgb * (1 - 0.13 * lines + tone)[..., None]
    # seams between planks: a dark line with a faint light edge below it
    fy = y - row * plank_h
    seam = np.exp(-((fy - 0.5) ** 2) / 3.0)
    lit = np.exp(-((fy - 4.0) ** 2) / 6.0)
    rgb = rgb * (1 - 0.40 * seam)[..., None] + 9 * lit[..., None]
    return vignette(rgb, 0.42, 0.30)


def dusk(rng):
    y, x = np.mgrid[0:H, 0:W].astype(np.float32)
    t = y / H
    rgb = mix("#1c2440", "#3d4f7d", t ** 1.1)
    # a low warm glow along the bottom, like the last light of the day
    glow = np.exp(-(((x / W - 0.5) * 1.4) ** 2) - ((1.0 - t) * 3.2) ** 2)
    rgb = rgb + np.array([70, 38, 40], np.float32) * glow[..., None] * 0.55
    rgb = rgb * (1 + 0.03 * fbm(rng, 4, 3))[..., None]
    img = to_image(vignette(rgb, 0.30))
    # far hills in two soft layers
    hills = Image.new("RGBA", (W, H), (36, 45, 80, 0))
    d = ImageDraw.Draw(hills)
    for layer, (base, amp, col) in enumerate([(1270, 70, (44, 54, 92, 150)), (1370, 55, (30, 37, 66, 190))]):
        pts = [(0, H)]
        n = value_noise(rng, 7, 2, W, 4)[1] * amp + value_noise(rng, 19, 2, W, 4)[1] * amp * 0.3
        for xx in range(0, W + 1, 8):
            pts.append((xx, base + float(n[min(xx, W - 1)])))
        pts.append((W, H))
        d.polygon(pts, fill=col)
    hills = hills.filter(ImageFilter.GaussianBlur(3))
    img = Image.alpha_composite(img.convert("RGBA"), hills)
    # a few faint stars, mostly in the upper half
    stars = Image.new("RGBA", (W, H), (235, 238, 255, 0))
    d = ImageDraw.Draw(stars)
    for _ in range(140):
        sx, sy = rng.uniform(0, W), rng.uniform(0, H * 0.75) ** 1.0
        r = rng.uniform(1.2, 3.2)
        a = int(rng.uniform(40, 150) * (1 - sy / H))
        d.ellipse((sx - r, sy - r, sx + r, sy + r), fill=(235, 238, 255, a))
    stars = stars.filter(ImageFilter.GaussianBlur(1.2))
    return Image.alpha_composite(img, stars).convert("RGB")


def petal_sprite(size, colour, alpha):
    """One cherry petal: narrow at the base, round at the top, with the little notch at its tip."""
    s = size * 4
    im = Image.new("L", (s, s), 0)
    d = ImageDraw.Draw(im)
    pts = []
    for i in range(64):
        t = i / 63.0 * math.pi          # from the base up the right side, over the top and back
        x = 0.40 * math.sin(t) * (0.25 + 0.75 * (1 - math.cos(t)) / 2) ** 0.8
        y = 0.95 - 0.85 * (1 - math.cos(t)) / 2
        pts.append((s * (0.5 + x), s * y))
    pts += [(s * (1 - px / s), py) for px, py in reversed(pts)]
    d.polygon(pts, fill=255)
    d.polygon([(s * 0.5, s * 0.24), (s * 0.42, s * 0.08), (s * 0.58, s * 0.08)], fill=0)
    im = im.resize((size, size), Image.LANCZOS)
    rgba = Image.new("RGBA", (size, size), colour + (0,))
    rgba.putalpha(im.point(lambda v: v * alpha // 255))
    return rgba


def sakura(rng):
    y, x = np.mgrid[0:H, 0:W].astype(np.float32)
    r = radial()
    rgb = mix("#9a6078", "#5e3249", np.clip(r / 0.95, 0, 1))
    rgb = rgb * (1 + 0.035 * fbm(rng, 5, 3))[..., None]
    img = to_image(vignette(rgb, 0.30)).convert("RGBA")
    # soft bokeh discs far away
    bokeh = Image.new("RGBA", (W, H), (255, 214, 228, 0))
    d = ImageDraw.Draw(bokeh)
    for _ in range(26):
        bx, by = rng.uniform(0, W), rng.uniform(0, H)
        br = rng.uniform(50, 150)
        d.ellipse((bx - br, by - br, bx + br, by + br), fill=(255, 214, 228, int(rng.uniform(10, 24))))
    img = Image.alpha_composite(img, bokeh.filter(ImageFilter.GaussianBlur(14)))
    # drifting petals, blurred by their distance
    for depth, count, blur in ((0, 36, 3.0), (1, 22, 1.2), (2, 10, 0.0)):
        # the empty layer carries the petal colour so that blurring leaves no dark fringe
        layer = Image.new("RGBA", (W, H), (255, 208, 224, 0))
        for _ in range(count):
            size = int(rng.uniform(26, 44) * (1 + 0.35 * depth))
            col = (255, int(rng.uniform(196, 218)), int(rng.uniform(214, 232)))
            p = petal_sprite(size, col, int(rng.uniform(70, 120) + 25 * depth))
            p = p.rotate(float(rng.uniform(0, 360)), resample=Image.BICUBIC, expand=True)
            px, py = int(rng.uniform(-20, W)), int(rng.uniform(-20, H))
            layer.alpha_composite(p, (max(0, px), max(0, py)))
        if blur:
            layer = layer.filter(ImageFilter.GaussianBlur(blur))
        img = Image.alpha_composite(img, layer)
    return img.convert("RGB")


# the wood grain hides banding by itself; dithering it or a full palette would make the file
# more than half again as big
DITHER = {"wood": Image.NONE}
COLOURS = {"wood": 64}

THEMES = [("felt", felt, 11), ("wood", wood, 23), ("dusk", dusk, 37), ("sakura", sakura, 53)]


def build(res=RES, review=True):
    shots = []
    for i, (name, fn, seed) in enumerate(THEMES):
        rng = np.random.default_rng(seed)
        img = fn(rng)
        if isinstance(img, np.ndarray):
            img = to_image(img)
        # a palette of 256 colours is plenty for these soft single-hue pictures and keeps them small
        pal = img.quantize(colors=COLOURS.get(name, 256), method=Image.MEDIANCUT, dither=DITHER.get(name, Image.FLOYDSTEINBERG))
        path = os.path.join(res, "bg%d.png" % i)
        save_png(pal, path, scale=SCALE)
        shots.append(pal.convert("RGB"))
    if review:
        review_sheet(shots, res)


def review_sheet(shots, res):
    """Each background at half size with a row of tiles on top and the 19.5:9 band marked."""
    tiles_png = os.path.join(res, "card", "card0.png")
    tile = None
    if os.path.exists(tiles_png):
        atlas = Image.open(tiles_png).convert("RGBA")
        tile = [atlas.crop((2 + i * 192, 2, 2 + i * 192 + 190, 250)).resize((95, 124), Image.LANCZOS)
                for i in range(9)]
    sheet = Image.new("RGB", (2 * 1024 + 30, 2 * 768 + 30), (20, 20, 20))
    for i, img in enumerate(shots):
        small = img.resize((1024, 768), Image.LANCZOS).convert("RGBA")
        if tile:
            for k in range(7):
                small.alpha_composite(tile[k], (160 + k * 86, 300))
                small.alpha_composite(tile[(k + 3) % 9], (151 + k * 86, 292 - 116 + 8))
        d = ImageDraw.Draw(small)
        top = (768 - 473) // 2
        d.rectangle((0, top, 1023, top + 473), outline=(255, 255, 0, 120))
        sheet.paste(small.convert("RGB"), (10 + (i % 2) * 1034, 10 + (i // 2) * 778))
    ensure_dir(OUT)
    sheet.save(os.path.join(OUT, "backgrounds.png"))
