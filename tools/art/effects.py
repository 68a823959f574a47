"""Particle effects in the particle-designer plist format, each with a small white texture beside it
(the particle colours tint it). The effects play over light ivory tiles and light panels, where an
additive glow would vanish, so they blend as premultiplied alpha in warm golds.

  effect/potal.plist               endless soft sparkle over a selected tile (the board scales it 0.7)
  effect/particle_texture-2.plist  short burst where a matched pair meets (scaled 0.5)
  effect/particle_texture-4.plist  golden burst on a result star (scaled 0.4)

Sizes, speeds and areas are in design units before that scaling. For a burst the emitter runs for
a short `duration`; the emission rate is maxParticles / particleLifespan, as the format defines it,
so maxParticles is set high enough that the burst emits its count within that time.
"""

import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from common import OUT, RES, ensure_dir, save_png, write_plist

GL_ONE = 1
GL_SRC_ALPHA = 770
GL_ONE_MINUS_SRC_ALPHA = 771


def _grid(n):
    y, x = np.mgrid[0:n, 0:n].astype(np.float32)
    return (x + 0.5) / n * 2 - 1, (y + 0.5) / n * 2 - 1


def white_with_alpha(alpha):
    a = np.clip(alpha, 0, 1)
    rgba = np.zeros(a.shape + (4,), np.uint8)
    rgba[..., :3] = 255
    rgba[..., 3] = np.round(a * 255).astype(np.uint8)
    return Image.fromarray(rgba, "RGBA")


def sparkle_texture(n=64):
    """A four-pointed glint with a soft halo."""
    x, y = _grid(n)
    r = np.sqrt(x * x + y * y)
    halo = np.exp(-(r * r) / (2 * 0.16 ** 2)) * 0.85
    rays = np.exp(-np.abs(x) * 26) * np.exp(-np.abs(y) * 2.6) + np.exp(-np.abs(y) * 26) * np.exp(-np.abs(x) * 2.6)
    edge = np.clip((1 - r) / 0.15, 0, 1)     # nothing reaches the border
    return white_with_alpha((halo + rays) * edge)


def glow_texture(n=64):
    """A round glow with a bright core."""
    x, y = _grid(n)
    r = np.sqrt(x * x + y * y)
    core = np.exp(-(r * r) / (2 * 0.22 ** 2))
    soft = np.clip(1 - r, 0, 1) ** 2 * 0.55
    return white_with_alpha(np.maximum(core, soft))


def star_texture(n=64):
    """A five-pointed star with a faint glow around it."""
    s = n * 4
    im = Image.new("L", (s, s), 0)
    d = ImageDraw.Draw(im)
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = s * (0.40 if i % 2 == 0 else 0.17)
        pts.append((s / 2 + rr * math.cos(a), s / 2 + rr * math.sin(a)))
    d.polygon(pts, fill=255)
    star = np.asarray(im.resize((n, n), Image.LANCZOS), np.float32) / 255
    glow = np.asarray(im.resize((n, n), Image.LANCZOS).filter(ImageFilter.GaussianBlur(n / 12)), np.float32) / 255
    return white_with_alpha(np.maximum(star, glow * 0.6))


def emitter(**kw):
    """A gravity-mode emitter with every key of the format, overridden by `kw`."""
    base = {
        "configName": "", "emitterType": 0, "duration": -1.0,
        "maxParticles": 40, "particleLifespan": 1.0, "particleLifespanVariance": 0.0,
        "angle": 90.0, "angleVariance": 180.0, "speed": 0.0, "speedVariance": 0.0,
        "gravityx": 0.0, "gravityy": 0.0,
        "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        "sourcePositionx": 0.0, "sourcePositiony": 0.0,
        "sourcePositionVariancex": 0.0, "sourcePositionVariancey": 0.0,
        "startParticleSize": 16.0, "startParticleSizeVariance": 0.0,
        "finishParticleSize": 0.0, "finishParticleSizeVariance": 0.0,
        "rotationStart": 0.0, "rotationStartVariance": 0.0,
        "rotationEnd": 0.0, "rotationEndVariance": 0.0,
        "rotationIsDir": False,
        "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0, "minRadiusVariance": 0.0,
        "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0,
        "blendFuncSource": GL_ONE, "blendFuncDestination": GL_ONE_MINUS_SRC_ALPHA,
        "yCoordFlipped": 1,
    }
    for k in ("startColor", "startColorVariance", "finishColor", "finishColorVariance"):
        for c in ("Red", "Green", "Blue", "Alpha"):
            base[k + c] = 0.0
    for k, v in kw.items():
        if k in ("startColor", "startColorVariance", "finishColor", "finishColorVariance"):
            for c, x in zip(("Red", "Green", "Blue", "Alpha"), v):
                base[k + c] = float(x)
        else:
            base[k] = v
    base["emissionRate"] = float(base["maxParticles"]) / float(base["particleLifespan"])
    for k, v in list(base.items()):
        if isinstance(v, int) and not isinstance(v, bool) and k not in ("maxParticles", "emitterType",
                                                                       "blendFuncSource", "blendFuncDestination",
                                                                       "yCoordFlipped"):
            base[k] = float(v)
    return base


EFFECTS = {
    "potal": (sparkle_texture, emitter(
        configName="potal", duration=-1.0, maxParticles=36, particleLifespan=1.2,
        particleLifespanVariance=0.4,
        sourcePositionVariancex=64.0, sourcePositionVariancey=84.0,
        speed=10.0, speedVariance=6.0, gravityy=14.0,
        startParticleSize=42.0, startParticleSizeVariance=14.0, finishParticleSize=8.0,
        finishParticleSizeVariance=4.0,
        rotationStart=0.0, rotationStartVariance=45.0, rotationEnd=0.0, rotationEndVariance=90.0,
        startColor=(1.0, 0.80, 0.28, 1.0), startColorVariance=(0.0, 0.08, 0.12, 0.0),
        finishColor=(1.0, 0.50, 0.72, 0.0))),
    "particle_texture-2": (glow_texture, emitter(
        configName="match", duration=0.08, maxParticles=300, particleLifespan=0.5,
        particleLifespanVariance=0.18,
        sourcePositionVariancex=10.0, sourcePositionVariancey=10.0,
        speed=330.0, speedVariance=110.0, radialAcceleration=-420.0,
        startParticleSize=38.0, startParticleSizeVariance=14.0, finishParticleSize=6.0,
        startColor=(1.0, 0.84, 0.36, 1.0), startColorVariance=(0.0, 0.08, 0.15, 0.0),
        finishColor=(1.0, 0.45, 0.18, 0.0))),
    "particle_texture-4": (star_texture, emitter(
        configName="star", duration=0.1, maxParticles=360, particleLifespan=0.7,
        particleLifespanVariance=0.2,
        speed=300.0, speedVariance=40.0, radialAcceleration=-330.0,
        tangentialAcceleration=70.0, tangentialAccelVariance=30.0,
        startParticleSize=44.0, startParticleSizeVariance=14.0, finishParticleSize=10.0,
        rotationStart=0.0, rotationStartVariance=180.0, rotationEnd=0.0, rotationEndVariance=360.0,
        startColor=(1.0, 0.80, 0.20, 1.0), startColorVariance=(0.0, 0.08, 0.1, 0.0),
        finishColor=(1.0, 0.93, 0.55, 0.0))),
}


def build(res=RES, review=True):
    textures = {}
    for name, (tex_fn, conf) in EFFECTS.items():
        tex = tex_fn()
        tex_name = name + ".png"
        conf = dict(conf, textureFileName=tex_name)
        save_png(tex, os.path.join(res, "effect", tex_name))
        write_plist(conf, os.path.join(res, "effect", name + ".plist"))
        textures[name] = (tex, conf)
    if review:
        review_sheet(textures, res)


# ---------------------------------------------------------------- review

def simulate(conf, t_end, seed=1, dt=1 / 60.0):
    """Runs a gravity-mode emitter the way the format describes it and returns the live
    particles at t_end as (x, y, size, rotation, r, g, b, a) in design units, y up."""
    rng = np.random.default_rng(seed)
    rate = conf["maxParticles"] / conf["particleLifespan"]
    parts = []
    acc = 0.0
    t = 0.0

    def var(v):
        return rng.uniform(-1, 1) * v

    def colour(prefix):
        return np.array([conf[prefix + c] + var(conf[prefix + "Variance" + c]) for c in ("Red", "Green", "Blue", "Alpha")])

    while t < t_end:
        if conf["duration"] < 0 or t < conf["duration"]:
            acc += rate * dt
            while acc >= 1 and len(parts) < conf["maxParticles"]:
                acc -= 1
                life = max(0.05, conf["particleLifespan"] + var(conf["particleLifespanVariance"]))
                a = math.radians(conf["angle"] + var(conf["angleVariance"]))
                sp = conf["speed"] + var(conf["speedVariance"])
                s0 = max(0, conf["startParticleSize"] + var(conf["startParticleSizeVariance"]))
                s1 = max(0, conf["finishParticleSize"] + var(conf["finishParticleSizeVariance"]))
                parts.append({
                    "p": np.array([var(conf["sourcePositionVariancex"]), var(conf["sourcePositionVariancey"])]),
                    "v": np.array([math.cos(a) * sp, math.sin(a) * sp]),
                    "life": life, "age": 0.0, "s0": s0, "s1": s1,
                    "c0": colour("startColor"), "c1": colour("finishColor"),
                    "radial": conf["radialAcceleration"] + var(conf["radialAccelVariance"]),
                    "tang": conf["tangentialAcceleration"] + var(conf["tangentialAccelVariance"]),
                    "r0": conf["rotationStart"] + var(conf["rotationStartVariance"]),
                    "r1": conf["rotationEnd"] + var(conf["rotationEndVariance"]),
                })
        alive = []
        for p in parts:
            p["age"] += dt
            if p["age"] >= p["life"]:
                continue
            d = p["p"]
            n = d / (np.linalg.norm(d) + 1e-6)
            tang = np.array([-n[1], n[0]])
            acc_v = n * p["radial"] + tang * p["tang"] + np.array([conf["gravityx"], conf["gravityy"]])
            p["v"] = p["v"] + acc_v * dt
            p["p"] = p["p"] + p["v"] * dt
            alive.append(p)
        parts = alive
        t += dt
    out = []
    for p in parts:
        k = p["age"] / p["life"]
        c = p["c0"] * (1 - k) + p["c1"] * k
        out.append((p["p"][0], p["p"][1], p["s0"] * (1 - k) + p["s1"] * k, p["r0"] * (1 - k) + p["r1"] * k, *c))
    return out


def draw_particles(canvas, tex, parts, cx, cy, scale):
    """Premultiplied-alpha blend of the particles onto an RGB float canvas (design units -> pixels)."""
    t = np.asarray(tex, np.float32) / 255.0
    for x, y, size, rot, r, g, b, a in parts:
        px = int(size * scale)
        if px < 2:
            continue
        sprite = Image.fromarray((t * 255).astype(np.uint8), "RGBA").resize((px, px), Image.BILINEAR)
        sprite = sprite.rotate(-rot, resample=Image.BILINEAR)
        alpha = np.asarray(sprite, np.float32)[..., 3] / 255.0 * max(0.0, min(1.0, a))
        col = np.array([r, g, b], np.float32).clip(0, 1)
        x0 = int(cx + x * scale - px / 2)
        y0 = int(cy - y * scale - px / 2)
        h, w = canvas.shape[:2]
        xa, ya, xb, yb = max(0, x0), max(0, y0), min(w, x0 + px), min(h, y0 + px)
        if xa >= xb or ya >= yb:
            continue
        k = alpha[ya - y0:yb - y0, xa - x0:xb - x0, None]
        canvas[ya:yb, xa:xb] = canvas[ya:yb, xa:xb] * (1 - k) + k * col * 255


def review_sheet(textures, res):
    """The three textures and a still of each effect at its in-game scale over a tile."""
    bg = (46, 94, 70)
    cell = 300
    sheet = np.zeros((cell * 2, cell * 3, 3), np.float32) + np.array(bg, np.float32)
    tile = None
    atlas = os.path.join(res, "card", "card0.png")
    if os.path.exists(atlas):
        tile = Image.open(atlas).convert("RGBA").crop((2, 2, 192, 250))
    plan = [("potal", 0.7, 2.5, True), ("particle_texture-2", 0.5, 0.18, False), ("particle_texture-4", 0.4, 0.25, False)]
    for i, (name, scale, t, over_tile) in enumerate(plan):
        tex, conf = textures[name]
        cx, cy = i * cell + cell / 2, cell / 2
        if tile is not None and over_tile:
            img = Image.fromarray(np.clip(sheet, 0, 255).astype(np.uint8), "RGB").convert("RGBA")
            img.alpha_composite(tile, (int(cx - 86), int(cy - 116)))
            sheet = np.asarray(img.convert("RGB"), np.float32)
        # the review draws at 2 pixels per design unit, like the tiles
        draw_particles(sheet, tex, simulate(conf, t), cx, cy, 2 * scale)
        big = tex.resize((128, 128), Image.LANCZOS)
        img = Image.fromarray(np.clip(sheet, 0, 255).astype(np.uint8), "RGB").convert("RGBA")
        img.alpha_composite(big, (int(cx - 64), int(cell + 86)))
        sheet = np.asarray(img.convert("RGB"), np.float32)
    ensure_dir(OUT)
    Image.fromarray(np.clip(sheet, 0, 255).astype(np.uint8), "RGB").save(os.path.join(OUT, "effects.png"))
