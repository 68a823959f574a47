"""Shared helpers of the art pipeline: paths, SVG rasterising, PNG and plist output.

Everything written here must come out byte-identical on every run, so PNGs carry no time
stamp, plists are written with sorted keys and every random choice uses a fixed seed.
"""

import os
import plistlib
import subprocess
import tempfile

from PIL import Image, PngImagePlugin

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RES = os.path.join(ROOT, "res")
OUT = os.path.join(ROOT, "tools", "out")          # review pictures, never shipped

FONT_DIR_OTF = "/usr/share/fonts/opentype/noto"
FONT_DIR_TTF = "/usr/share/fonts/truetype/noto"


def ensure_dir(path):
    os.makedirs(path, exist_ok=True)
    return path


def svg_to_image(svg_text, width, height):
    """Rasterise an SVG document with rsvg-convert and return an RGBA Pillow image."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.svg")
        dst = os.path.join(tmp, "out.png")
        with open(src, "w", encoding="utf-8") as f:
            f.write(svg_text)
        subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-o", dst, src],
                       check=True)
        img = Image.open(dst)
        img.load()
        return img.convert("RGBA")


def save_png(img, path, scale=None, optimize=True):
    """Write a PNG; `scale` (pixels per design unit) goes into the tEXt chunk eng.scale."""
    ensure_dir(os.path.dirname(path))
    info = PngImagePlugin.PngInfo()
    if scale is not None:
        info.add_text("eng.scale", _num(scale))
    img.save(path, "PNG", pnginfo=info, optimize=optimize)


def _num(v):
    return str(int(v)) if float(v).is_integer() else repr(float(v))


def write_plist(obj, path):
    ensure_dir(os.path.dirname(path))
    with open(path, "wb") as f:
        plistlib.dump(obj, f, fmt=plistlib.FMT_XML, sort_keys=True)


def rect_str(x, y, w, h):
    return "{{%d,%d},{%d,%d}}" % (x, y, w, h)


def size_str(w, h):
    return "{%d,%d}" % (w, h)


def atlas_plist(frames, texture_name, texture_size, scale):
    """A cocos2d texture-packer atlas (format 2): `frames` maps a frame name to its pixel
    rectangle (x, y, w, h) in the texture. Frames are stored untrimmed and unrotated."""
    out = {}
    for name, (x, y, w, h) in frames.items():
        out[name] = {
            "frame": rect_str(x, y, w, h),
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": rect_str(0, 0, w, h),
            "sourceSize": size_str(w, h),
        }
    return {
        "frames": out,
        "metadata": {
            "format": 2,
            "realTextureFileName": texture_name,
            "textureFileName": texture_name,
            "size": size_str(*texture_size),
            "scale": float(scale),
        },
    }


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))
