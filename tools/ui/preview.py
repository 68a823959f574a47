"""Review pictures of the layouts, drawn the way the game places them (not shipped).

Each screen is drawn on its full 1024 x 768 layout with the bands that a 16:9 screen (1024 x 576)
and a 19.5:9 screen (1024 x 473) show marked, and also cut to those screens. The game's own
additions (round cards, stage buttons, page dots, numbers) are drawn where the game puts them, so
the pictures show what a player sees. Rotation is not drawn.
"""

import json
import os
import plistlib

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RES = os.path.join(ROOT, "res")
FONT = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"

_frames = {}
_files = {}
_fonts = {}


def load_atlas(rel):
    if rel in _frames.get("__loaded__", ()):
        return
    with open(os.path.join(RES, rel), "rb") as f:
        atlas = plistlib.load(f)
    meta = atlas["metadata"]
    tex = Image.open(os.path.join(os.path.dirname(os.path.join(RES, rel)), meta["textureFileName"])).convert("RGBA")
    scale = float(meta.get("scale", 1))
    for name, fr in atlas["frames"].items():
        x, y, w, h = [int(v) for v in fr["frame"].replace("{", "").replace("}", "").split(",")]
        _frames[name] = (tex.crop((x, y, x + w, y + h)), scale)
    _frames.setdefault("__loaded__", set()).add(rel)


def image(name, kind):
    if kind == "frame":
        got = _frames.get(name)
        return got if got else None
    if name not in _files:
        path = os.path.join(RES, name)
        if not os.path.exists(path):
            _files[name] = None
        else:
            im = Image.open(path)
            scale = float(im.info.get("eng.scale", 1))
            _files[name] = (im.convert("RGBA"), scale)
    return _files[name]


def font(size):
    if size not in _fonts:
        _fonts[size] = ImageFont.truetype(FONT, int(size))
    return _fonts[size]


def load_layout(rel):
    with open(os.path.join(RES, rel), encoding="utf-8") as f:
        doc = json.load(f)
    for a in doc.get("atlases", []):
        load_atlas(a)
    return doc


def resolve(n):
    """A ProjectNode becomes the root of its file with the node's own keys on top."""
    if n.get("type") != "ProjectNode":
        return n
    sub = load_layout(n["file"])["root"]
    merged = dict(sub)
    for k, v in n.items():
        if k not in ("type", "file"):
            merged[k] = v
    merged["children"] = sub.get("children", []) + n.get("children", [])
    merged["_project"] = True
    merged["type"] = sub["type"]
    return merged


def own_size(n):
    if "size" in n:
        return n["size"]
    for key in ("image", "normal", "background"):
        if key in n:
            got = image(n[key], n.get("imageType", "file"))
            if got:
                return [got[0].size[0] / got[1], got[0].size[1] / got[1]]
    return [0, 0]


def paste(canvas, im, scale, x, y, w, h, opacity):
    """Draws a picture into the box with bottom-left (x, y) and size (w, h) in layout units."""
    W, H = max(1, int(round(w))), max(1, int(round(h)))
    pic = im.resize((W, H), Image.LANCZOS)
    if opacity < 255:
        a = pic.split()[3].point(lambda v: v * opacity // 255)
        pic.putalpha(a)
    canvas.alpha_composite(pic, (int(round(x)), int(round(768 - y - H))))


def draw_node(canvas, n, ox, oy, sx, sy, opacity, extra):
    """ox, oy: where the parent's local origin is on the canvas; sx, sy: the parent's total scale."""
    n = resolve(n)
    if not n.get("visible", True):
        return
    opacity = opacity * n.get("opacity", 255) // 255
    px, py = n.get("position", [0, 0])
    sc = n.get("scale", 1)
    nsx, nsy = (sc, sc) if isinstance(sc, (int, float)) else sc
    kind = n["type"]
    default_anchor = [0, 0] if kind in ("Node", "ProjectNode") else [0.5, 0.5]
    ax, ay = n.get("anchor", default_anchor)
    w, h = own_size(n)
    tsx, tsy = sx * nsx, sy * nsy
    x0 = ox + sx * px - ax * w * tsx
    y0 = oy + sy * py - ay * h * tsy
    more = [] if n.get("_project") and n.get("name") == "root" else extra.get(n.get("name", ""), [])
    items = sorted(enumerate(n.get("children", []) + more),
                   key=lambda t: (t[1].get("z", 0), t[0]))
    for _, c in items:
        if c.get("z", 0) < 0:
            draw_node(canvas, c, x0, y0, tsx, tsy, opacity, extra)
    key = {"Sprite": "image", "ImageView": "image", "Button": "normal", "CheckBox": "background",
           "LoadingBar": "image"}.get(kind)
    if key:
        got = image(n[key], n.get("imageType", "file"))
        if got:
            im = got[0]
            if kind == "LoadingBar":
                pct = n.get("percent", 100) / 100.0
                im = im.crop((0, 0, max(1, int(im.size[0] * pct)), im.size[1]))
                paste(canvas, im, got[1], x0, y0, w * tsx * pct, h * tsy, opacity)
            else:
                paste(canvas, im, got[1], x0, y0, w * tsx, h * tsy, opacity)
        if kind == "CheckBox" and n.get("selected"):
            got = image(n["cross"], n.get("imageType", "file"))
            if got:
                paste(canvas, got[0], got[1], x0, y0, w * tsx, h * tsy, opacity)
    if kind == "Text" or (kind == "Button" and "title" in n):
        t = n if kind == "Text" else n["title"]
        s = t.get("text", "")
        f = font(t.get("fontSize", 24) * tsy)
        col = tuple(t.get("color", [255, 255, 255])) + (opacity,)
        d = ImageDraw.Draw(canvas)
        if kind == "Text" and n.get("wrap") and "size" in n:
            lines, cur = [], ""
            for word in s.split(" "):
                trial = (cur + " " + word).strip()
                if f.getlength(trial) > n["size"][0] * tsx and cur:
                    lines.append(cur)
                    cur = word
                else:
                    cur = trial
            lines.append(cur)
        else:
            lines = [s]
        lh = f.getmetrics()[0] + f.getmetrics()[1]
        tw = max(f.getlength(line) for line in lines)
        bw, bh = (w * tsx, h * tsy) if (w and h) else (tw, lh * len(lines))
        if not (w and h):
            x0 = ox + sx * px - ax * bw
            y0 = oy + sy * py - ay * bh
        top = 768 - (y0 + bh) + (bh - lh * len(lines)) / 2
        for i, line in enumerate(lines):
            lw = f.getlength(line)
            align = t.get("hAlign", "center") if kind == "Text" else "center"
            lx = x0 + {"left": 0, "center": (bw - lw) / 2, "right": bw - lw}[align]
            d.text((lx, top + i * lh), line, font=f, fill=col)
    for _, c in items:
        if c.get("z", 0) >= 0:
            draw_node(canvas, c, x0, y0, tsx, tsy, opacity, extra)


def render(rel, canvas, dy=0, extra=None):
    doc = load_layout(rel)
    draw_node(canvas, doc["root"], 0, dy, 1, 1, 255, extra or {})


def spr(frame, x, y, name="", z=0, children=None):
    n = {"type": "Sprite", "image": frame, "imageType": "frame", "position": [x, y], "z": z, "name": name}
    if children:
        n["children"] = children
    return n


def world_extra():
    rounds = []
    for k in range(3):
        rounds.append({"type": "ProjectNode", "file": "csb/ndRound.csb", "position": [265 * k + 247, 440],
                       "anchor": [0.5, 0.5], "z": 1, "name": "sprRound%d" % k})
    extra = {"ndPage": rounds,
             "root": [spr("img/pt1.png", 497 + 30 * j, 240, z=1) for j in range(2)] + [spr("img/pt.png", 497, 240, z=1)],
             "round": [spr("img/flower2.png", 119, 153, z=2), spr("img/num26_1.png", 163, 231, z=2)]}
    return extra, rounds


def number(value):
    digits = [int(c) for c in str(value)]
    kids, x = [], 0.0
    for dgt in digits:
        im, sc = _frames["img/num30_%d.png" % dgt]
        kids.append({"type": "Sprite", "image": "img/num30_%d.png" % dgt, "imageType": "frame",
                     "position": [x, 0], "anchor": [0, 0]})
        x += im.size[0] / sc - 2
    return {"type": "Node", "position": [-2, 4], "anchor": [0.5, 0.5], "size": [x, 33], "z": 1, "children": kids}


def stage_extra():
    page = []
    states = [6, 6, 5, 4, 3, 6, 5, 2] + [1] * 16
    for r in range(3):
        for c in range(8):
            i = 8 * r + c
            s = states[i]
            b = {"type": "ProjectNode", "file": "csb/ndStage%d.csb" % (s - 1), "position": [162 + 100 * c, 520 - 105 * r],
                 "anchor": [0.5, 0.5], "z": 2}
            if s > 1:
                b["children"] = [number(i + 1)]
            page.append(b)
    root = [spr("img/num26_3.png", 560, 605, z=1)] + [spr("img/pt1.png", 482 + 30 * k, 240, z=1) for k in range(3)]
    root.append(spr("img/pt.png", 482, 240, z=1))
    return {"ndPage": page, "root": root}


def bands(canvas, play=False):
    d = ImageDraw.Draw(canvas)
    for h, col in ((576, (255, 60, 60, 255)), (473, (60, 160, 255, 255))):
        lo = 768 - h if play else (768 - h) / 2
        hi = 768 if play else (768 + h) / 2
        for y in (lo, hi):
            d.line([(0, 768 - y), (1024, 768 - y)], fill=col, width=1)


def compose(name):
    canvas = Image.new("RGBA", (1024, 768), (27, 25, 32, 255))
    play = False
    if name in ("main", "popupPause", "popupResult"):
        bg = image("bg0.png", "file")
        if bg:
            paste(canvas, bg[0], bg[1], 0, 0, 1024, 768, 255)
        render("csb/main.csb", canvas)
        play = name == "main"
    elif name in ("popupExit",):
        render("csb/title.csb", canvas)
    elif name in ("popupSetting", "popupHelp", "popupReview"):
        extra, _ = world_extra()
        render("csb/world.csb", canvas, extra=extra)
    if name == "world":
        extra, _ = world_extra()
        render("csb/world.csb", canvas, extra=extra)
    elif name == "stage":
        render("csb/stage.csb", canvas, extra=stage_extra())
    elif name != "main" or True:
        if name not in ("world", "stage", "main"):
            render("csb/%s.csb" % name, canvas)
    return canvas, play


def render_all(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    load_atlas("img/ui.plist")
    names = ["logo", "title", "world", "stage", "main", "popupExit", "popupReview", "popupSetting",
             "popupPause", "popupResult", "popupHelp"]
    for name in names:
        canvas, play = compose(name)
        full = canvas.copy()
        bands(full, play)
        full.convert("RGB").save(os.path.join(out_dir, "%s.png" % name))
        for h in (576, 473):
            lo = 768 - h if play else (768 - h) // 2
            canvas.crop((0, 768 - lo - h, 1024, 768 - lo)).convert("RGB").save(
                os.path.join(out_dir, "%s_%d.png" % (name, h)))
