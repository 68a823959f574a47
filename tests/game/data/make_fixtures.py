#!/usr/bin/env python3
"""Writes the placeholder data the game tests run on when the real res/ is not there yet:
plain layouts with the node names the game looks up (no pictures) and small level maps.
Deterministic; run it again after changing it: python3 tests/game/data/make_fixtures.py"""
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "res")


def node(kind, name, pos=(0, 0), size=None, anchor=None, children=(), **extra):
    n = {"type": kind, "name": name, "position": list(pos)}
    if size is not None:
        n["size"] = list(size)
    if anchor is not None:
        n["anchor"] = list(anchor)
    n.update(extra)
    if children:
        n["children"] = list(children)
    return n


def button(name, pos, size=(120, 80), text=None):
    return node("Button", name, pos, size, title={"text": text or name, "fontSize": 20, "color": [255, 255, 255]})


def text(name, pos, value="", size=24):
    return node("Text", name, pos, text=value, fontSize=size, color=[255, 255, 255], hAlign="center")


def root(*children, size=(1024, 768)):
    return node("Node", "root", (0, 0), size, [0, 0], children)


def visible_frames(count):
    tracks = []
    for i in range(count):
        keys = [{"frame": f, "value": f == i} for f in range(count)]
        tracks.append({"node": "t%d" % i, "property": "visible", "keys": keys})
    return {"duration": count - 1, "fps": 60, "tracks": tracks}


def write(name, tree, timeline=None):
    doc = {"version": 1, "root": tree}
    if timeline:
        doc["timeline"] = timeline
    path = os.path.join(RES, "csb", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def frames_node(count, prefix):
    return root(*[text("t%d" % i, (0, 0), "%s %d" % (prefix, i)) for i in range(count)], size=(120, 60))


def option_rows(top):
    rows = [
        node("CheckBox", "cbBgm", (420, top), (60, 60)),
        node("CheckBox", "cbSnd", (420, top - 70), (60, 60)),
        node("CheckBox", "cbZoom", (420, top - 140), (60, 60)),
        button("btnThemeL", (480, top - 210), (70, 60)),
        node("ProjectNode", "ndTheme", (600, top - 230), file="csb/ndTheme.csb"),
        button("btnThemeR", (760, top - 210), (70, 60)),
        button("btnTileL", (480, top - 280), (70, 60)),
        node("ProjectNode", "ndTile", (600, top - 300), file="csb/ndTile.csb"),
        button("btnTileR", (760, top - 280), (70, 60)),
    ]
    return rows


def layouts():
    write("logo.csb", root(text("txtLogo", (512, 384), "LOGO", 48)))
    write("title.csb", root(text("txtTitle", (512, 500), "Mahjong", 48), button("btnStart", (512, 250), (300, 100))))
    page = node("Node", "ndPage", (0, 0), (0, 0), [0, 0])
    write("world.csb", root(page, button("btnOpt", (100, 150), (80, 80)), button("btnLeader", (200, 150), (80, 80)),
                            button("btnRate", (824, 150), (80, 80)), button("btnHelp", (924, 150), (80, 80))))
    write("ndRound.csb", root(node("Node", "round", (0, 0), (240, 320), [0, 0],
                                   [text("txtNum", (120, 60)), text("txtStar", (120, 30))]), size=(240, 320)))
    write("stage.csb", root(node("Node", "ndPage", (0, 0), (0, 0), [0, 0]), button("btnBack", (80, 620), (80, 80)),
                            button("btnOpt", (180, 150), (80, 80)), button("btnLeader", (280, 150), (80, 80)),
                            button("btnRate", (824, 150), (80, 80)), button("btnHelp", (924, 150), (80, 80))))
    for i in range(6):
        write("ndStage%d.csb" % i, root(node("Node", "stage", (0, 0), (90, 90), [0, 0],
                                             [text("txtState", (45, 80), "s%d" % (i + 1), 14)]), size=(90, 90)))
    timeback = node("Node", "timeback", (512, 690), (400, 40), [0.5, 0.5], [
        node("LoadingBar", "loadingBar", (200, 20), (380, 20), percent=100, direction="left"),
        node("Node", "star0", (300, 45), (30, 30), [0.5, 0.5]),
        node("Node", "star1", (340, 45), (30, 30), [0.5, 0.5]),
        node("Node", "star2", (380, 45), (30, 30), [0.5, 0.5]),
    ])
    choice = button("btnChoice", (80, 450), (100, 80))
    choice["children"] = [node("Node", "choice", (50, 40), (20, 20))]
    write("main.csb", root(button("btnShake", (80, 250), (100, 80)), button("btnUndo", (80, 350), (100, 80)), choice,
                           button("btnHint", (80, 550), (100, 80)), button("btnPause", (944, 700), (100, 80)),
                           text("txtTime", (512, 740), "00:00"), timeback))
    for name in ("popupExit.csb", "popupReview.csb"):
        write(name, root(node("Node", "popup", (0, 0), (1024, 768), [0, 0], [
            text("txtAsk0", (512, 440), name.split(".")[0]), text("txtAsk1", (512, 400), "note"),
            button("btnYes", (412, 300), (160, 80)), button("btnNo", (612, 300), (160, 80))])))
    write("popupSetting.csb", root(button("btnBack", (880, 620), (80, 80)),
                                   node("Node", "node", (0, 0), (1024, 768), [0, 0],
                                        option_rows(600) + [text("txtVersion", (512, 140), "0")])))
    write("popupPause.csb", root(button("btnBack", (880, 620), (80, 80)),
                                 node("Node", "node", (0, 0), (1024, 768), [0, 0], option_rows(620) + [
                                     button("btnPlay", (312, 200)), button("btnReplay", (512, 200)),
                                     button("btnMenu", (712, 200))])))
    stars = [node("ProjectNode", "ndStar%d" % i, (412 + 100 * i, 560), file="csb/ndStar.csb") for i in range(3)]
    write("popupResult.csb", root(node("Node", "popup", (0, 0), (1024, 768), [0, 0], [
        node("ProjectNode", "ndTitle", (512, 630), file="csb/ndResultTxt.csb"),
        text("txtScore", (512, 480)), text("txtTime", (512, 430)), text("txtBestScore", (512, 380)),
        text("txtBestTime", (512, 330))] + stars + [
        button("btnMenu", (362, 200)), button("btnReplay", (512, 200)), button("btnNext", (662, 200))])))
    write("ndResultTxt.csb", frames_node(4, "result"), visible_frames(4))
    write("ndTheme.csb", frames_node(4, "theme"), visible_frames(4))
    write("ndTile.csb", frames_node(3, "tile"), visible_frames(3))
    write("ndStar.csb", root(dict(text("on", (0, 0), "*", 40), opacity=0), size=(0, 0)),
          {"duration": 12, "fps": 60, "tracks": [{"node": "on", "property": "opacity", "keys": [
              {"frame": 0, "value": 0, "tween": True}, {"frame": 12, "value": 255}]}]})
    write("popupHelp.csb", root(button("btnBack", (880, 620), (80, 80)),
                                *[text("txtHelp%d" % i, (512, 560 - 60 * i), "", 20) for i in range(6)]))


def maps():
    # small boards: one or two layers of 4 to 16 tiles, tiles two columns apart
    out = os.path.join(RES, "map")
    os.makedirs(out, exist_ok=True)
    for r in range(6):
        for s in range(72):
            cols = 2 + (s % 4)          # tiles per row
            rows = 2                    # rows of tiles
            w, h = cols * 2, rows * 2
            layers = 1 if s % 3 else 2
            data = bytearray()
            for l in range(layers):
                grid = bytearray(w * h)
                for ty in range(rows):
                    for tx in range(cols):
                        if l == 1 and not (tx < 2 and ty == 0):
                            continue
                        grid[(ty * 2) * w + tx * 2 + (1 if l else 0)] = 1
                data += grid
            with open(os.path.join(out, "%d_%d.map" % (r, s)), "wb") as f:
                f.write(struct.pack("<4i", w, h, 0, layers) + bytes(data))


def backgrounds():
    # one small flat picture per theme, so the play scene's background can be told apart
    colours = [(30, 90, 60), (120, 80, 40), (60, 50, 110), (200, 150, 170)]
    for theme, (r, g, b) in enumerate(colours):
        rows = b"".join(b"\x00" + bytes([r, g, b]) * 8 for _ in range(8))
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0)) +
               chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
        with open(os.path.join(RES, "bg%d.png" % theme), "wb") as f:
            f.write(png)


if __name__ == "__main__":
    layouts()
    maps()
    backgrounds()
