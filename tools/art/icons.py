"""App icons: the desktop icon theme's sizes (dist/icons), the web app's icon-192/icon-512 (rounded, transparent corners), maskable-512
(full bleed, the motif inside the central safe circle) and the desktop window's res/icon.png.

The motif is two tiles of the classic set, the red dragon in front of the one of circles, on felt.
"""

import os

from PIL import Image

from common import RES, save_png, svg_to_image
from tiles import STYLES, TILE_H, TILE_W, picture_parts


def icon_svg(size, maskable):
    st = STYLES[0]
    defs, back = picture_parts(st, 0)
    _, front = picture_parts(st, 31)
    # the motif spans about 70 % of the icon, 56 % on the maskable one (safe circle is 80 %)
    k = (0.56 if maskable else 0.70) * size / 512.0
    s = 1.32 * k
    cx, cy = size / 2.0, size / 2.0
    bg = (f'<rect width="{size}" height="{size}" fill="url(#gIcon)"/>' if maskable else
          f'<rect width="{size}" height="{size}" rx="{size * 0.22:.1f}" fill="url(#gIcon)"/>')
    tile_dx, tile_dy = -TILE_W / 2.0, -TILE_H / 2.0
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">
<defs>{defs}
<radialGradient id="gIcon" cx="0.45" cy="0.38" r="0.75">
  <stop offset="0" stop-color="#3b9a74"/><stop offset="1" stop-color="#14463a"/></radialGradient>
<filter id="fShadow" x="-30%" y="-30%" width="160%" height="160%"><feGaussianBlur stdDeviation="{9 * k:.2f}"/></filter>
</defs>
{bg}
<g transform="translate({cx - 70 * k:.2f} {cy - 34 * k:.2f}) rotate(-12) scale({s:.4f}) translate({tile_dx} {tile_dy})">
  <rect x="14" y="22" width="{TILE_W}" height="{TILE_H}" rx="18" fill="#000" opacity="0.35" filter="url(#fShadow)"/>
  {back}</g>
<g transform="translate({cx + 52 * k:.2f} {cy + 26 * k:.2f}) rotate(6) scale({s:.4f}) translate({tile_dx} {tile_dy})">
  <rect x="14" y="22" width="{TILE_W}" height="{TILE_H}" rx="18" fill="#000" opacity="0.4" filter="url(#fShadow)"/>
  {front}</g>
</svg>"""


def render(size, maskable):
    # drawn at 2x and reduced, for clean edges at the small sizes
    big = svg_to_image(icon_svg(size * 2, maskable), size * 2, size * 2)
    return big.resize((size, size), Image.LANCZOS)


# the sizes the desktop's icon theme looks for (hicolor/NxN/apps)
DESKTOP_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def build(res=RES, web_icons=None, desktop_icons=None):
    save_png(render(256, False), os.path.join(res, "icon.png"))
    if desktop_icons:
        for size in DESKTOP_SIZES:
            folder = os.path.join(desktop_icons, "%dx%d" % (size, size))
            os.makedirs(folder, exist_ok=True)
            save_png(render(size, False), os.path.join(folder, "mahjong.png"))
    if web_icons:
        save_png(render(192, False), os.path.join(web_icons, "icon-192.png"))
        save_png(render(512, False), os.path.join(web_icons, "icon-512.png"))
        save_png(render(512, True), os.path.join(web_icons, "maskable-512.png"))
