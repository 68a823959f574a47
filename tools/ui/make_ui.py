#!/usr/bin/python3
"""Makes the interface art and every layout file.

    tools/ui/make_ui.py            writes res/img/ (atlas ui.plist + ui.png, panels, logos) and res/csb/
    tools/ui/make_ui.py --preview  also renders every screen into tools/out/ui/ for review

The output is deterministic: the same inputs give byte-identical files. The theme thumbnails and
tile previews are read from res/bg%d.png and res/card/ when they exist; until then flat
placeholders stand in, and running this again picks the real pictures up.

Screen bands. Layouts are 1024 x 768. A scene layout shows y (768 - h) / 2 .. (768 + h) / 2 of
itself on a screen h units high, and the play layout shows 768 - h .. 768. The game supports
screens down to 19.5:9 (1024 x 473): every button and text of a scene or popup lies inside
y 150..618, and the play scene's controls lie in its top 96 units (y 668..768), which every
screen shows. Only backgrounds and the outer edge of panel shadows reach beyond.
"""

import json
import os
import plistlib
import sys

from PIL import Image, PngImagePlugin

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw  # noqa: E402
from draw import SCALE  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RES = os.path.join(ROOT, "res")
CONTRACT = os.path.join(ROOT, "tools", "ui", "contract.json")

# How many themes (backgrounds) and tile sets the game offers: named once in the contract, which the
# game's own count (GameData::kThemes, kTileSets) is tested against.
with open(CONTRACT, encoding="utf-8") as _f:
    _COUNTS = json.load(_f)["counts"]
THEMES = _COUNTS["themes"]
TILE_SETS = _COUNTS["tileSets"]

ATLAS = "img/ui.plist"
ATLAS_PNG = "ui.png"
ATLAS_W = 2048
EXTRUDE = 2                                   # edge pixels repeated around every frame

IVORY_RGB = [248, 242, 228]
INK_RGB = [62, 44, 32]
JADE_D_RGB = [29, 100, 80]
WOOD_D_RGB = [124, 80, 48]
WHITE = [255, 255, 255]

VERSION_TEXT = "1.0.1"

# The game sets the help texts in the player's language; the layout holds the English ones so
# that the layout reads right on its own.
HELP_PLACEHOLDERS = [
    "\u2022Remove all of the same shaped cards.",
    "\u2022To choose, the right or left side of the card must be empty.",
    "\u2022If there is another card on the card, you can not make a selection.",
    "\u2022Special cards are treated as the same card.",
    "flower card",
    "season card",
]


# ---------------------------------------------------------------------------------------------
# Output helpers

def save_png(img, rel, scale=SCALE):
    path = os.path.join(RES, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    info = PngImagePlugin.PngInfo()
    info.add_text("eng.scale", str(scale))
    img.save(path, "PNG", pnginfo=info, optimize=True)


def write_json(rel, obj):
    path = os.path.join(RES, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(obj, f, ensure_ascii=False, indent=1)
        f.write("\n")


def pack(frames):
    """Shelf-packs the frames (name -> image) into one texture; returns the texture and the pixel
    rectangles. Tallest first, then by name, so the result does not depend on dict order."""
    order = sorted(frames, key=lambda n: (-frames[n].size[1], -frames[n].size[0], n))
    rects = {}
    x = y = shelf = 0
    for name in order:
        w, h = frames[name].size
        bw, bh = w + 2 * EXTRUDE, h + 2 * EXTRUDE
        if x + bw > ATLAS_W:
            x, y, shelf = 0, y + shelf, 0
        rects[name] = (x + EXTRUDE, y + EXTRUDE, w, h)
        x += bw
        shelf = max(shelf, bh)
    height = 1
    while height < y + shelf:
        height *= 2
    tex = Image.new("RGBA", (ATLAS_W, height), (0, 0, 0, 0))
    for name, (fx, fy, w, h) in rects.items():
        img = frames[name]
        # repeat the edge pixels so filtering at a frame's border never picks up a neighbour
        big = img.resize((w + 2 * EXTRUDE, h + 2 * EXTRUDE), Image.NEAREST)
        tex.paste(big, (fx - EXTRUDE, fy - EXTRUDE))
        tex.paste(img, (fx, fy))
    return tex, rects


def atlas_plist(rects, texture, size):
    frames = {}
    for name, (x, y, w, h) in rects.items():
        frames[name] = {
            "frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h),
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": "{{0,0},{%d,%d}}" % (w, h),
            "sourceSize": "{%d,%d}" % (w, h),
        }
    return {"frames": frames,
            "metadata": {"format": 2, "realTextureFileName": texture, "textureFileName": texture,
                         "size": "{%d,%d}" % size, "scale": float(SCALE)}}


# ---------------------------------------------------------------------------------------------
# Pictures read from the other art

def read_card_frame(tile_set, picture):
    """The picture of one tile from res/card/card<set>.plist, or None when it is not there yet."""
    plist = os.path.join(RES, "card", "card%d.plist" % tile_set)
    try:
        with open(plist, "rb") as f:
            atlas = plistlib.load(f)
        meta = atlas["metadata"]
        tex = Image.open(os.path.join(os.path.dirname(plist), meta["textureFileName"])).convert("RGBA")
        fr = atlas["frames"]["card/%d/card%d.png" % (tile_set, picture)]
        nums = [int(v) for v in fr["frame"].replace("{", "").replace("}", "").split(",")]
        x, y, w, h = nums
        if fr.get("rotated"):
            return tex.crop((x, y, x + h, y + w)).rotate(90, expand=True), float(meta.get("scale", 1))
        return tex.crop((x, y, x + w, y + h)), float(meta.get("scale", 1))
    except (OSError, KeyError, ValueError, plistlib.InvalidFileException):
        return None


def tile_picture(tile_set, picture, height):
    """A tile picture `height` units high (kept in proportion), or a placeholder tile."""
    got = read_card_frame(tile_set, picture)
    if got:
        img, _ = got
        h = int(height * SCALE)
        w = int(round(img.size[0] * h / img.size[1]))
        return img.resize((w, h), Image.LANCZOS)
    w = height * 95 / 124.0
    return draw.svg(w, height, '<rect x="1" y="1" width="%g" height="%g" rx="6" fill="%s" stroke="%s" stroke-width="2"/>'
                    '<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (
                        w - 10, height - 10, draw.IVORY, draw.WOOD, w / 2 - 4, height / 2 - 4, w / 5,
                        [draw.JADE, draw.WOOD, "#C0392B"][tile_set % 3]))


def theme_thumb(theme, width=118, height=88):
    """A small picture of one background with rounded corners and a frame."""
    W, H = int(width * SCALE), int(height * SCALE)
    path = os.path.join(RES, "bg%d.png" % theme)
    try:
        src = Image.open(path).convert("RGB")
        sw, sh = src.size
        # the middle 4:3 of the background, as a 4:3 screen shows it
        ch = min(sh, int(sw * 3 / 4))
        cw = int(ch * 4 / 3)
        src = src.crop(((sw - cw) // 2, (sh - ch) // 2, (sw + cw) // 2, (sh + ch) // 2))
        pic = src.resize((W, H), Image.LANCZOS).convert("RGBA")
    except OSError:
        colours = [(46, 110, 90), (140, 96, 60), (60, 80, 120), (120, 60, 70)]
        pic = Image.new("RGBA", (W, H), colours[theme % 4] + (255,))
    frame = draw.svg(width, height, '<rect x="1.5" y="1.5" width="%g" height="%g" rx="10" fill="none" stroke="%s" '
                     'stroke-width="3"/>' % (width - 3, height - 3, draw.IVORY))
    mask = draw.svg(width, height, '<rect x="1" y="1" width="%g" height="%g" rx="10" fill="#FFFFFF"/>' % (
        width - 2, height - 2)).split()[3]
    out = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    out.paste(pic, (0, 0), mask)
    out.alpha_composite(frame)
    return out


# ---------------------------------------------------------------------------------------------
# The pictures

ICONS = {
    # frame name: (glyph, style, box)
    "btn_pause": ("pause", "jade", 96), "btn_hint": ("hint", "jade", 96), "btn_shake": ("shake", "jade", 96),
    "btn_undo": ("undo", "jade", 96), "btn_redo": ("redo", "jade", 96), "btn_choice": ("choice", "jade", 96), "btn_opt": ("opt", "jade", 96),
    "btn_leader": ("leader", "jade", 96), "btn_rate": ("rate", "jade", 96), "btn_help": ("help", "jade", 96),
    "btn_back": ("back", "wood", 96), "btn_menu": ("menu", "wood", 96), "btn_replay": ("replay", "wood", 96),
    "btn_play": ("play", "jade", 112), "btn_next": ("next", "jade", 112),
    "btn_left": ("left", "wood", 88), "btn_right": ("right", "wood", 88),
}

ICONS.update({"btn_stats": ("stats", "jade", 96), "btn_daily": ("daily", "jade", 96),
              "btn_same": ("same", "wood", 96)})

PILL = (200, 88)


def atlas_frames():
    f = {}
    for name, (glyph, style, box) in ICONS.items():
        f["img/%s.png" % name] = draw.icon_button(glyph, style, box)
    f["img/choice_on.png"] = draw.ring(96)
    f["img/pill_jade.png"] = draw.pill(*PILL, style="jade")
    f["img/pill_wood.png"] = draw.pill(*PILL, style="wood")
    f["img/btn_start.png"] = draw.start_button()
    f["img/round_panel.png"] = draw.round_panel()
    f["img/hud_plate.png"] = draw.plate(480, 72)
    f["img/bar_track.png"] = draw.bar_track(250, 26)
    f["img/bar_fill.png"] = draw.bar_fill(242, 18)
    for size, tag in ((84, "big"), (34, "hud"), (20, "small")):
        f["img/star_%s_on.png" % tag] = draw.star(size, True)
        f["img/star_%s_off.png" % tag] = draw.star(size, False)
    f["img/cb_off.png"] = draw.check_box()
    f["img/cb_on.png"] = draw.check_mark()
    f["img/pt1.png"] = draw.dot(14, "#FFFFFF", 0.45)
    f["img/pt.png"] = draw.dot(18, draw.GOLD, 1.0, ring_color="#FFFFFF")
    f["img/dim.png"] = draw.solid("#120C08")
    f["img/tile_shadow.png"] = draw.tile_shadow()
    f["img/ivory.png"] = draw.solid("#FFF9E5")
    f["img/lock.png"] = draw.lock(40)
    for state in ("locked", "open", "clear"):
        f["img/stage_%s.png" % state] = draw.stage_tile(state)
    for i in range(6):
        f["img/flower%d.png" % i] = draw.flower(i)
    for n in range(1, 7):
        f["img/num26_%d.png" % n] = draw.digit(str(n), 34, (255, 255, 255, 255), shadow=(10, 40, 30, 150), cap=30)
    for n in range(10):
        f["img/num30_%d.png" % n] = draw.digit(str(n), 33, (62, 44, 32, 255), width=22, cap=29)
    for t in range(THEMES):
        f["img/theme%d.png" % t] = theme_thumb(t)
    for s in range(TILE_SETS):
        f["img/tile%d.png" % s] = tile_picture(s, 31, 96)
    for i in range(4):
        f["img/help_flower%d.png" % i] = tile_picture(0, 35 + i, 70)
        f["img/help_season%d.png" % i] = tile_picture(0, 39 + i, 70)
    return f


def file_pictures():
    """Pictures too big for the atlas, one PNG each."""
    out = {}
    out["img/panel_small.png"] = draw.panel(540, 300)
    out["img/panel_mid.png"] = draw.panel(580, 440)
    out["img/panel_help.png"] = draw.panel(880, 450)
    out["img/logo_title.png"] = title_logo()
    out["img/logo_splash.png"] = splash_logo()
    return out


def menu_background():
    """The background of the title and selection scenes: deep jade with a soft light in the middle
    and a faint lattice, drawn at one pixel per unit (it has no fine detail)."""
    defs = ('<radialGradient id="g" cx="0.5" cy="0.45" r="0.75"><stop offset="0" stop-color="#2F7E66"/>'
            '<stop offset="0.6" stop-color="#1C5546"/><stop offset="1" stop-color="#0F3329"/></radialGradient>'
            '<pattern id="p" width="64" height="64" patternUnits="userSpaceOnUse">'
            '<path d="M32 4 L60 32 L32 60 L4 32 Z" fill="none" stroke="#FFFFFF" stroke-opacity="0.045" stroke-width="2"/>'
            '<circle cx="32" cy="32" r="3" fill="#FFFFFF" fill-opacity="0.05"/></pattern>')
    body = ('<rect width="1024" height="768" fill="url(#g)"/><rect width="1024" height="768" fill="url(#p)"/>')
    old = draw.SCALE
    draw.SCALE = 1
    try:
        return draw.svg(1024, 768, body, defs)
    finally:
        draw.SCALE = old


def emblem(size):
    """Three stacked tiles with a jade circle: the game's mark."""
    body = ""
    defs = draw.blur_filter("s", 4) + draw.vgrad("f", "#FFFDF5", "#EFE3C8")
    tw, th = size * 0.42, size * 0.55
    for i, (dx, dy, rot) in enumerate(((-0.2, 0.05, -12), (0.2, 0.05, 12), (0, -0.02, 0))):
        cx, cy = size / 2 + dx * size, size / 2 + dy * size
        body += ('<g transform="translate(%g %g) rotate(%g)">'
                 '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#000" opacity="0.3" filter="url(#s)"/>'
                 '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>'
                 '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="url(#f)"/>'
                 % (cx, cy, rot, -tw / 2 + 3, -th / 2 + 6, tw, th, size * 0.05,
                    -tw / 2 + size * 0.02, -th / 2 + size * 0.02, tw, th, size * 0.05, draw.JADE,
                    -tw / 2, -th / 2, tw, th, size * 0.05))
        if i == 2:
            body += ('<circle cx="0" cy="0" r="%g" fill="none" stroke="%s" stroke-width="%g"/>'
                     '<circle cx="0" cy="0" r="%g" fill="%s"/><circle cx="0" cy="0" r="%g" fill="%s"/>'
                     % (tw * 0.3, draw.JADE, size * 0.025, tw * 0.17, "#C0392B", tw * 0.07, draw.GOLD))
        body += '</g>'
    return draw.svg(size, size, body, defs)


def title_logo():
    words = draw.text_image([
        ("Mahjong", "NotoSerifDisplay-Bold.ttf", 96, (255, 246, 222, 255), (120, 78, 30, 255), 2.5, 1),
        ("SOLITAIRE", "NotoSans-Bold.ttf", 30, (244, 196, 78, 255), (20, 60, 48, 255), 1, 10),
    ], pad=14)
    mark = emblem(150)
    W = mark.size[0] + words.size[0] + 10 * SCALE
    H = max(mark.size[1], words.size[1])
    out = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    out.alpha_composite(mark, (0, (H - mark.size[1]) // 2))
    out.alpha_composite(words, (mark.size[0] + 10 * SCALE, (H - words.size[1]) // 2))
    return out


def splash_logo():
    mark = emblem(220)
    words = draw.text_image([
        ("Mahjong Solitaire", "NotoSerifDisplay-Bold.ttf", 44, (62, 44, 32, 255), None, 0, 1),
        ("a calm game of tiles", "NotoSans-Regular.ttf", 22, (124, 80, 48, 255), None, 0, 2),
    ], pad=6)
    W = max(mark.size[0], words.size[0])
    H = mark.size[1] + words.size[1]
    out = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    out.alpha_composite(mark, ((W - mark.size[0]) // 2, 0))
    out.alpha_composite(words, ((W - words.size[0]) // 2, mark.size[1]))
    return out


# ---------------------------------------------------------------------------------------------
# Layout building

def node(kind, name="", pos=(0, 0), **kw):
    n = {"type": kind}
    if name:
        n["name"] = name
    n["position"] = [pos[0], pos[1]]
    for key in ("anchor", "size", "scale", "rotation", "opacity", "color", "visible", "z"):
        if key in kw:
            n[key] = kw.pop(key)
    children = kw.pop("children", None)
    n.update(kw)
    if children:
        n["children"] = children
    return n


def sprite(frame, pos, name="", **kw):
    return node("Sprite", name, pos, image=frame, imageType="frame", **kw)


def picture(file, pos, name="", **kw):
    return node("Sprite", name, pos, image=file, imageType="file", **kw)


def text(name, pos, string, font_size, color, align="center", **kw):
    return node("Text", name, pos, text=string, fontSize=font_size, color=color, hAlign=align, **kw)


def icon(name, frame, pos, **kw):
    return node("Button", name, pos, normal="img/%s.png" % frame, imageType="frame", **kw)


def caption_button(name, style, pos, caption):
    return node("Button", name, pos, normal="img/pill_%s.png" % style, imageType="frame",
                title={"text": caption, "fontSize": 32, "color": WHITE})


def layout(root_children, atlases=(ATLAS,), timeline=None, size=(1024, 768)):
    doc = {"version": 1, "atlases": list(atlases),
           "root": {"type": "Node", "name": "root", "size": list(size), "children": root_children}}
    if not root_children:
        del doc["root"]["children"]
    if timeline:
        doc["timeline"] = timeline
    return doc


def backdrop():
    """The full-screen background of the title and the selection scenes."""
    return picture("img/bg_menu.png", (512, 384), "bg", z=-10)


def dim():
    """Darkens the scene under a popup; large enough for any screen, and it stays so when the
    popup's body moves aside for a banner (the banner covers what it leaves)."""
    return sprite("img/dim.png", (512, 384), "dim", scale=[140, 110], opacity=150)


def build_layouts():
    L = {}

    # Splash: the ivory the fade to the title passes through, with the mark.
    L["csb/logo.csb"] = layout([
        sprite("img/ivory.png", (512, 384), "bg", scale=[140, 110]),
        picture("img/logo_splash.png", (512, 390), "logo"),
    ])

    L["csb/title.csb"] = layout([
        backdrop(),
        picture("img/logo_title.png", (512, 452), "logo"),
        node("Button", "btnStart", (512, 262), normal="img/btn_start.png", imageType="frame",
             title={"text": "Play", "fontSize": 44, "color": WHITE}),
        text("txtHint", (512, 176), "Match free tiles in pairs", 24, [220, 236, 226], opacity=200),
    ])

    L["csb/world.csb"] = layout([
        backdrop(),
        text("txtTitle", (512, 600), "Choose a round", 32, IVORY_RGB),
        node("Node", "ndPage", (0, 0)),
        icon("btnLeader", "btn_leader", (64, 200)),
        icon("btnRate", "btn_rate", (166, 200)),
        icon("btnHelp", "btn_help", (858, 200)),
        icon("btnOpt", "btn_opt", (960, 200)),
        icon("btnDaily", "btn_daily", (268, 200)),
        icon("btnStats", "btn_stats", (756, 200)),
    ])

    # One round card. The game adds the flower at (119, 153) and the round number at (163, 231)
    # inside "round", and fills txtNum and txtStar.
    L["csb/ndRound.csb"] = layout([
        node("Node", "round", (0, 0), anchor=[0.5, 0.5], size=[238, 270], children=[
            sprite("img/round_panel.png", (119, 135), "panel", z=-1),
            text("txtRound", (100, 231), "Round", 28, WHITE),
            text("txtNum", (119, 64), "Lv 0/72", 26, INK_RGB),
            sprite("img/star_small_on.png", (78, 30), "icoStar"),
            text("txtStar", (92, 30), "0/216", 22, WOOD_D_RGB, align="left", anchor=[0, 0.5]),
        ]),
    ], size=(0, 0))

    L["csb/stage.csb"] = layout([
        backdrop(),
        text("txtRound", (540, 608), "Round", 32, IVORY_RGB, align="right", anchor=[1, 0.5]),
        node("Node", "ndPage", (0, 0)),
        icon("btnBack", "btn_back", (62, 570)),
        icon("btnOpt", "btn_opt", (962, 570)),
        icon("btnLeader", "btn_leader", (62, 200)),
        icon("btnRate", "btn_rate", (164, 200)),
        icon("btnHelp", "btn_help", (962, 200)),
    ])

    # Stage buttons: the root has no size, so the game's number at (-2, 4) lands on the tile's
    # face; "stage" is the hit area.
    def stage_button(state, stars=None, locked=False):
        kids = [sprite("img/stage_%s.png" % state, (0, 0), "stage")]
        if locked:
            kids.append(sprite("img/lock.png", (-3, 4), "lock"))
        if stars is not None:
            for i in range(3):
                kids.append(sprite("img/star_small_%s.png" % ("on" if i < stars else "off"),
                                   (-25 + 22 * i, -25), "star%d" % i, z=3))
        return layout(kids, size=(0, 0))

    L["csb/ndStage0.csb"] = stage_button("locked", locked=True)
    L["csb/ndStage1.csb"] = stage_button("open")
    for n in range(4):
        L["csb/ndStage%d.csb" % (n + 2)] = stage_button("clear", stars=n)

    # Play scene controls, all in the top band every screen shows: pause and highlight on the left,
    # the clock plate, then undo, redo, shuffle and hint, 86 units apart.
    y = 716
    L["csb/main.csb"] = layout([
        icon("btnPause", "btn_pause", (52, y)),
        icon("btnChoice", "btn_choice", (138, y), children=[sprite("img/choice_on.png", (48, 48), "choice")]),
        node("Node", "timeback", (426, y), children=[
            sprite("img/hud_plate.png", (0, 0), "plate"),
            sprite("img/bar_track.png", (-22, 0), "track"),
            node("LoadingBar", "loadingBar", (-22, 0), image="img/bar_fill.png", imageType="frame",
                 percent=100, direction="left"),
            sprite("img/star_hud_off.png", (130, 0), "off0"),
            sprite("img/star_hud_off.png", (168, 0), "off1"),
            sprite("img/star_hud_off.png", (206, 0), "off2"),
            sprite("img/star_hud_on.png", (130, 0), "star0"),
            sprite("img/star_hud_on.png", (168, 0), "star1"),
            sprite("img/star_hud_on.png", (206, 0), "star2"),
        ]),
        text("txtTime", (234, y), "00:00", 30, WHITE, z=2),
        text("txtFreePairs", (426, y - 52), "", 22, WHITE, z=2),
        text("txtHintNote", (512, y - 86), "", 24, WHITE, z=2),
        icon("btnUndo", "btn_undo", (714, y)),
        icon("btnRedo", "btn_redo", (800, y)),
        icon("btnShake", "btn_shake", (886, y)),
        icon("btnHint", "btn_hint", (972, y)),
    ])

    def question(name, lines, yes="Yes", no="No"):
        kids = [dim(), picture("img/panel_small.png", (512, 384), "panel")]
        yy = 462
        for i, (s, size, colour) in enumerate(lines):
            kids.append(text("txtAsk%d" % i, (512, yy), s, size, colour))
            yy -= 50
        kids.append(caption_button("btnNo", "wood", (396, 304), no))
        kids.append(caption_button("btnYes", "jade", (628, 304), yes))
        return layout([node("Node", "popup", (0, 0), children=kids)])

    L["csb/popupExit.csb"] = question("exit", [("Quit the game?", 38, INK_RGB),
                                               ("Your progress is saved.", 24, WOOD_D_RGB)])
    L["csb/popupReview.csb"] = question("review", [("Enjoying the game?", 36, INK_RGB),
                                                   ("Please rate it in the store.", 24, WOOD_D_RGB)])

    # Options rows shared by the options and the pause popups, inside "node".
    def option_rows(title, extra):
        kids = [
            picture("img/panel_mid.png", (512, 384), "panel"),
            text("txtTitle", (512, 564), title, 38, INK_RGB),
            node("CheckBox", "cbBgm", (292, 478), background="img/cb_off.png", cross="img/cb_on.png",
                 imageType="frame", selected=True),
            text("txtBgm", (336, 478), "Music", 28, INK_RGB, align="left", anchor=[0, 0.5]),
            node("CheckBox", "cbSnd", (292, 392), background="img/cb_off.png", cross="img/cb_on.png",
                 imageType="frame", selected=True),
            text("txtSnd", (336, 392), "Sound", 28, INK_RGB, align="left", anchor=[0, 0.5]),
            node("CheckBox", "cbZoom", (292, 306), background="img/cb_off.png", cross="img/cb_on.png",
                 imageType="frame", selected=True),
            text("txtZoom", (336, 306), "Auto zoom", 28, INK_RGB, align="left", anchor=[0, 0.5]),
            text("txtTheme", (640, 528), "Theme", 24, WOOD_D_RGB),
            icon("btnThemeL", "btn_left", (544, 462)),
            node("ProjectNode", "ndTheme", (640, 462), file="csb/ndTheme.csb"),
            icon("btnThemeR", "btn_right", (736, 462)),
            text("txtTile", (640, 392), "Tiles", 24, WOOD_D_RGB),
            icon("btnTileL", "btn_left", (544, 316)),
            node("ProjectNode", "ndTile", (640, 316), file="csb/ndTile.csb"),
            icon("btnTileR", "btn_right", (736, 316)),
        ]
        return kids + extra

    L["csb/popupSetting.csb"] = layout([
        dim(),
        node("Node", "node", (0, 0), children=option_rows("Options", [
            text("txtVersion", (760, 192), VERSION_TEXT, 20, [150, 120, 90], align="right", anchor=[1, 0.5]),
        ])),
        icon("btnBack", "btn_back", (248, 570), z=5),
    ])

    L["csb/popupPause.csb"] = layout([
        dim(),
        node("Node", "node", (0, 0), children=option_rows("Paused", [
            icon("btnMenu", "btn_menu", (372, 224)),
            icon("btnReplay", "btn_replay", (512, 224)),
            icon("btnPlay", "btn_play", (652, 224)),
            # the play's deal, "R-S #N", that a player can note and play again
            text("txtDeal", (770, 566), "1-1 #0", 20, WOOD_D_RGB, align="right", anchor=[1, 0.5]),
        ])),
        icon("btnBack", "btn_back", (248, 570), z=5),
    ])
    # the pause panel's bottom row sits close under the tile row: the tile row rises a little and
    # its preview is drawn smaller, so the play button stays clear of the tile
    for n in L["csb/popupPause.csb"]["root"]["children"][1]["children"]:
        if n["name"] in ("txtTile", "btnTileL", "ndTile", "btnTileR"):
            n["position"][1] += 6
        if n["name"] == "ndTile":
            n["scale"] = [0.88, 0.88]
    # the options panel has no bottom row: its rows sit a little lower
    for n in L["csb/popupSetting.csb"]["root"]["children"][1]["children"]:
        if n["name"] not in ("panel", "txtTitle", "txtVersion"):
            n["position"][1] -= 30

    L["csb/popupResult.csb"] = layout([
        node("Node", "popup", (0, 0), children=[
            dim(),
            picture("img/panel_mid.png", (512, 384), "panel"),
            node("ProjectNode", "ndTitle", (512, 558), file="csb/ndResultTxt.csb"),
            node("ProjectNode", "ndStar1", (420, 464), file="csb/ndStar.csb"),
            node("ProjectNode", "ndStar0", (512, 476), file="csb/ndStar.csb", scale=1.2, z=1),
            node("ProjectNode", "ndStar2", (604, 464), file="csb/ndStar.csb"),
            # a column each for the score and the time: label, value, then "Best" and the record
            # on one line, meeting at the column's middle
            text("txtScoreLabel", (402, 404), "Score", 22, WOOD_D_RGB),
            text("txtScore", (402, 364), "0", 40, INK_RGB),
            text("txtTimeLabel", (622, 404), "Time", 22, WOOD_D_RGB),
            text("txtTime", (622, 364), "00:00", 40, INK_RGB),
            text("txtBestScoreLabel", (396, 302), "Best", 22, WOOD_D_RGB, align="right", anchor=[1, 0.5]),
            text("txtBestScore", (408, 302), "0", 24, JADE_D_RGB, align="left", anchor=[0, 0.5]),
            text("txtBestTimeLabel", (616, 302), "Best", 22, WOOD_D_RGB, align="right", anchor=[1, 0.5]),
            text("txtBestTime", (628, 302), "00:00", 24, JADE_D_RGB, align="left", anchor=[0, 0.5]),
            icon("btnMenu", "btn_menu", (347, 224)),
            icon("btnReplay", "btn_replay", (457, 224)),
            icon("btnSameDeal", "btn_same", (567, 224)),
            icon("btnNext", "btn_next", (677, 224)),
            text("txtDeal", (770, 566), "1-1 #0", 20, WOOD_D_RGB, align="right", anchor=[1, 0.5]),
        ]),
    ])

    # Title for 0 to 3 stars: one text per frame, shown by the timeline.
    titles = ["Cleared", "Good", "Great!", "Perfect!"]
    L["csb/ndResultTxt.csb"] = layout(
        [text("t%d" % i, (0, 0), s, 42, JADE_D_RGB, visible=(i == 0)) for i, s in enumerate(titles)],
        size=(0, 0),
        timeline={"duration": 3, "fps": 60, "tracks": [
            {"node": "t%d" % i, "property": "visible",
             "keys": [{"frame": k, "value": k == i} for k in range(4)]} for i in range(4)]})

    # A result star: the outline stays, the gold star drops in, overshoots and settles; the
    # game starts the burst on the last frame.
    L["csb/ndStar.csb"] = layout([
        sprite("img/star_big_off.png", (0, 0), "off"),
        sprite("img/star_big_on.png", (0, 0), "on", opacity=0, scale=[2.2, 2.2]),
    ], size=(0, 0), timeline={"duration": 24, "fps": 60, "tracks": [
        {"node": "on", "property": "opacity", "keys": [{"frame": 0, "value": 0, "tween": True},
                                                       {"frame": 10, "value": 255}]},
        {"node": "on", "property": "scale", "keys": [{"frame": 0, "value": [2.2, 2.2], "tween": True},
                                                     {"frame": 12, "value": [0.88, 0.88], "tween": True},
                                                     {"frame": 18, "value": [1.08, 1.08], "tween": True},
                                                     {"frame": 24, "value": [1, 1]}]},
        {"node": "on", "property": "rotation", "keys": [{"frame": 0, "value": -40, "tween": True},
                                                        {"frame": 12, "value": 0}]},
    ]})

    L["csb/ndTheme.csb"] = layout([sprite("img/theme0.png", (0, 0), "pic")], size=(0, 0), timeline={
        "duration": THEMES - 1, "fps": 60, "tracks": [{"node": "pic", "property": "frame", "keys": [
            {"frame": k, "value": "img/theme%d.png" % k} for k in range(THEMES)]}]})
    L["csb/ndTile.csb"] = layout([sprite("img/tile0.png", (0, 0), "pic")], size=(0, 0), timeline={
        "duration": TILE_SETS - 1, "fps": 60, "tracks": [{"node": "pic", "property": "frame", "keys": [
            {"frame": k, "value": "img/tile%d.png" % k} for k in range(TILE_SETS)]}]})

    help_kids = [dim(), picture("img/panel_help.png", (512, 384), "panel"),
                 text("txtTitle", (512, 568), "How to play", 36, INK_RGB)]
    for i in range(4):
        # a line that wraps (German, French, Russian) takes two lines of 32 in its 66-unit row
        help_kids.append(text("txtHelp%d" % i, (132, 506 - 66 * i), HELP_PLACEHOLDERS[i], 22, INK_RGB,
                              align="left", vAlign="center", anchor=[0, 0.5], size=[780, 64], wrap=True))
    # two groups of four fanned tiles, each with its name beside it (up to 206 wide, or two lines)
    for i in range(4):
        help_kids.append(sprite("img/help_flower%d.png" % i, (120 + 48 * i, 222), "picFlower%d" % i, z=i))
        help_kids.append(sprite("img/help_season%d.png" % i, (534 + 48 * i, 222), "picSeason%d" % i, z=i))
    help_kids.append(text("txtHelp4", (300, 222), HELP_PLACEHOLDERS[4], 24, JADE_D_RGB, align="left",
                          vAlign="center", anchor=[0, 0.5], size=[206, 64], wrap=True))
    help_kids.append(text("txtHelp5", (714, 222), HELP_PLACEHOLDERS[5], 24, JADE_D_RGB, align="left",
                          vAlign="center", anchor=[0, 0.5], size=[212, 64], wrap=True))
    help_kids.append(icon("btnBack", "btn_back", (896, 566), z=5))
    L["csb/popupHelp.csb"] = layout(help_kids)

    # Statistics: the game fills the table under ndTable (rows of figures, a column a round) and
    # the daily line.
    L["csb/popupStats.csb"] = layout([
        dim(), picture("img/panel_help.png", (512, 384), "panel"),
        text("txtTitle", (512, 568), "Statistics", 36, INK_RGB),
        node("Node", "ndTable", (0, 0)),
        text("txtDaily", (512, 194), "Daily challenges", 22, JADE_D_RGB),
        icon("btnBack", "btn_back", (896, 566), z=5),
    ])
    # The daily challenge: a month of days (the game fills ndGrid), the month's arrows, the run of
    # days and the button that plays today's deal.
    L["csb/popupDaily.csb"] = layout([
        dim(), picture("img/panel_help.png", (512, 384), "panel"),
        text("txtTitle", (512, 568), "Daily challenge", 36, INK_RGB),
        icon("btnPrev", "btn_left", (330, 512), scale=[0.7, 0.7]),
        text("txtMonth", (512, 512), "December 2026", 28, WOOD_D_RGB),
        icon("btnNext", "btn_right", (694, 512), scale=[0.7, 0.7]),
        node("Node", "ndGrid", (0, 0)),
        text("txtStreak", (260, 226), "Days in a row: 0", 24, JADE_D_RGB, align="left", anchor=[0, 0.5]),
        caption_button("btnDailyPlay", "jade", (764, 226), "Play"),
        icon("btnBack", "btn_back", (896, 566), z=5),
    ])
    return L


# ---------------------------------------------------------------------------------------------

def main(argv):
    frames = atlas_frames()
    tex, rects = pack(frames)
    save_png(tex, "img/" + ATLAS_PNG)
    with open(os.path.join(RES, ATLAS), "wb") as f:
        plistlib.dump(atlas_plist(rects, ATLAS_PNG, tex.size), f, fmt=plistlib.FMT_XML, sort_keys=True)
    for rel, img in file_pictures().items():
        save_png(img, rel)
    save_png(menu_background(), "img/bg_menu.png", scale=1)
    layouts = build_layouts()
    with open(CONTRACT, encoding="utf-8") as f:
        wanted = set(json.load(f)["layouts"])
    missing = wanted - set(layouts)
    if missing:
        sys.exit("make_ui: no layout made for %s" % ", ".join(sorted(missing)))
    for rel, doc in layouts.items():
        write_json(rel, doc)
    print("make_ui: %d atlas frames in %dx%d, %d layouts" % (len(rects), tex.size[0], tex.size[1], len(layouts)))
    if "--preview" in argv:
        import preview
        preview.render_all(os.path.join(ROOT, "tools", "out", "ui"))


if __name__ == "__main__":
    main(sys.argv[1:])
