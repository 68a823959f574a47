#!/usr/bin/env python3
"""Writes the small engine test fixtures under tests/data (standard library only).

Pictures are tiny PNGs with a distinct colour per region, so tests can tell frames apart by
their pixels; atlases and particle files are the formats the engine reads. Run it again after
changing it; the output is committed.
"""
import base64
import gzip
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(width, height, pixel, text=None):
    """PNG bytes for an RGBA picture; pixel(x, y) -> (r, g, b, a); text: {keyword: value}."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    for key, value in (text or {}).items():
        out += chunk(b"tEXt", key.encode("latin-1") + b"\x00" + value.encode("latin-1"))
    return out + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def write(path, data):
    full = os.path.join(HERE, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)


def plist(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
            '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">\n' + body + '</plist>\n')


def regions_picture(width, height, regions):
    """regions: list of (x, y, w, h, colour); the rest is transparent."""
    def pixel(x, y):
        for rx, ry, rw, rh, colour in regions:
            if rx <= x < rx + rw and ry <= y < ry + rh:
                return colour
        return (0, 0, 0, 0)
    return png(width, height, pixel)


# --- img/ui: the layout example's atlas, format 2 ------------------------------------------------
UI_FRAMES = [  # name, x, y, w, h, colour
    ("img/panel.png", 0, 0, 32, 16, (255, 0, 0, 255)),
    ("img/btn.png", 32, 0, 16, 16, (0, 255, 0, 255)),
    ("img/btn_on.png", 48, 0, 16, 16, (0, 0, 255, 255)),
    ("img/theme0.png", 0, 16, 16, 16, (255, 255, 0, 255)),
    ("img/theme1.png", 16, 16, 16, 16, (0, 255, 255, 255)),
    ("img/btn_off.png", 32, 16, 16, 16, (128, 128, 128, 255)),
    ("img/bar.png", 0, 32, 64, 8, (255, 128, 0, 255)),
    ("img/cb_bg.png", 0, 40, 16, 16, (255, 255, 255, 255)),
    ("img/cb_cross.png", 16, 40, 16, 16, (0, 0, 0, 255)),
]


def ui_atlas():
    write("img/ui.png", regions_picture(64, 64, [(x, y, w, h, c) for _, x, y, w, h, c in UI_FRAMES]))
    frames = ""
    for name, x, y, w, h, _ in UI_FRAMES:
        frames += (f"      <key>{name}</key>\n      <dict>\n"
                   f"        <key>frame</key><string>{{{{{x},{y}}},{{{w},{h}}}}}</string>\n"
                   f"        <key>offset</key><string>{{0,0}}</string>\n"
                   f"        <key>rotated</key><false/>\n"
                   f"        <key>sourceColorRect</key><string>{{{{0,0}},{{{w},{h}}}}}</string>\n"
                   f"        <key>sourceSize</key><string>{{{w},{h}}}</string>\n"
                   f"      </dict>\n")
    write("img/ui.plist", plist(
        "  <dict>\n    <key>frames</key>\n    <dict>\n" + frames + "    </dict>\n"
        "    <key>metadata</key>\n    <dict>\n"
        "      <key>format</key><integer>2</integer>\n"
        "      <key>textureFileName</key><string>ui.png</string>\n"
        "      <key>size</key><string>{64,64}</string>\n"
        "    </dict>\n  </dict>\n"))


# --- atlas/packed: format 3, a turned frame, a trimmed frame with an alias, scale 2 ---------------
def packed_atlas():
    # "rot.png" is 8 x 4 as shown, stored turned: 4 wide and 8 high at (0, 0).
    # "trim.png" is 6 x 6 of a 10 x 10 original at (8, 0).
    write("atlas/packed.png", regions_picture(16, 16, [(0, 0, 4, 8, (255, 0, 255, 255)),
                                                        (8, 0, 6, 6, (0, 128, 255, 255))]))
    write("atlas/packed.plist", plist(
        "  <dict>\n    <key>frames</key>\n    <dict>\n"
        "      <key>rot.png</key>\n      <dict>\n"
        "        <key>aliases</key><array/>\n"
        "        <key>spriteOffset</key><string>{0,0}</string>\n"
        "        <key>spriteSize</key><string>{8,4}</string>\n"
        "        <key>spriteSourceSize</key><string>{8,4}</string>\n"
        "        <key>textureRect</key><string>{{0,0},{8,4}}</string>\n"
        "        <key>textureRotated</key><true/>\n"
        "      </dict>\n"
        "      <key>trim.png</key>\n      <dict>\n"
        "        <key>aliases</key><array><string>trim_alias.png</string></array>\n"
        "        <key>spriteOffset</key><string>{1,-1}</string>\n"
        "        <key>spriteSize</key><string>{6,6}</string>\n"
        "        <key>spriteSourceSize</key><string>{10,10}</string>\n"
        "        <key>textureRect</key><string>{{8,0},{6,6}}</string>\n"
        "        <key>textureRotated</key><false/>\n"
        "      </dict>\n"
        "    </dict>\n"
        "    <key>metadata</key>\n    <dict>\n"
        "      <key>format</key><integer>3</integer>\n"
        "      <key>textureFileName</key><string>packed.png</string>\n"
        "      <key>scale</key><real>2</real>\n"
        "    </dict>\n  </dict>\n"))


# --- single pictures ------------------------------------------------------------------------------
def pictures():
    # 8 x 4 at scale 2; the first pixel has straight alpha 128 to check premultiplication.
    write("img/hd.png", png(8, 4, lambda x, y: (200, 100, 50, 128) if (x, y) == (0, 0) else (10, 20, 30, 255),
                            {"eng.scale": "2"}))
    write("img/plain.png", png(4, 2, lambda x, y: (255, 255, 255, 255)))
    write("effect/spark.png", png(4, 4, lambda x, y: (255, 255, 255, 255)))


# --- particle definitions -------------------------------------------------------------------------
def particle(values):
    body = "  <dict>\n"
    for key, value in values.items():
        if isinstance(value, str):
            body += f"    <key>{key}</key><string>{value}</string>\n"
        elif isinstance(value, int):
            body += f"    <key>{key}</key><integer>{value}</integer>\n"
        else:
            body += f"    <key>{key}</key><real>{value}</real>\n"
    return plist(body + "  </dict>\n")


def colours(prefix, r, g, b, a):
    return {prefix + "Red": r, prefix + "Green": g, prefix + "Blue": b, prefix + "Alpha": a}


def particles():
    burst = {"emitterType": 0, "maxParticles": 50, "duration": 0.2, "particleLifespan": 0.5,
             "particleLifespanVariance": 0.0, "angle": 90.0, "angleVariance": 30.0,
             "speed": 200.0, "speedVariance": 50.0, "gravityx": 0.0, "gravityy": -400.0,
             "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
             "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
             "sourcePositionx": 100.0, "sourcePositiony": 50.0,
             "sourcePositionVariancex": 4.0, "sourcePositionVariancey": 4.0,
             "startParticleSize": 16.0, "startParticleSizeVariance": 4.0,
             "finishParticleSize": 2.0, "finishParticleSizeVariance": 0.0,
             "rotationStart": 0.0, "rotationStartVariance": 0.0, "rotationEnd": 180.0, "rotationEndVariance": 0.0,
             "blendFuncSource": 770, "blendFuncDestination": 1, "textureFileName": "spark.png"}
    burst.update(colours("startColor", 1.0, 0.8, 0.2, 1.0))
    burst.update(colours("startColorVariance", 0.0, 0.1, 0.1, 0.0))
    burst.update(colours("finishColor", 1.0, 0.2, 0.0, 0.0))
    burst.update(colours("finishColorVariance", 0.0, 0.0, 0.0, 0.0))
    write("effect/burst.plist", particle(burst))

    embedded = base64.b64encode(gzip.compress(png(2, 2, lambda x, y: (255, 0, 0, 255)), mtime=0)).decode()
    ring = {"emitterType": 1, "maxParticles": 20, "duration": -1.0, "particleLifespan": 1.0,
            "particleLifespanVariance": 0.0, "angle": 0.0, "angleVariance": 180.0,
            "maxRadius": 40.0, "maxRadiusVariance": 0.0, "minRadius": 10.0, "minRadiusVariance": 0.0,
            "rotatePerSecond": 90.0, "rotatePerSecondVariance": 0.0,
            "startParticleSize": 8.0, "finishParticleSize": -1.0,
            "blendFuncSource": 1, "blendFuncDestination": 771,
            "textureFileName": "ring_texture_not_shipped.png", "textureImageData": embedded}
    ring.update(colours("startColor", 1.0, 1.0, 1.0, 1.0))
    ring.update(colours("finishColor", 1.0, 1.0, 1.0, 1.0))
    write("effect/ring.plist", particle(ring))


if __name__ == "__main__":
    ui_atlas()
    packed_atlas()
    pictures()
    particles()
