"""Checks of the committed art in res/ and web/icons/: the formats the engine reads, the geometry
the board relies on, the limits on size and length, and that the pipeline still makes what is
committed (pictures within a level or two, for floating point that differs between machines).

    /usr/bin/python3 -m unittest discover -s tools/art/tests -v

The format checks need only the standard library. Pixel checks need Pillow and the regeneration
check needs the pipeline's tools; they are skipped, with the reason, where those are missing.
"""

import json
import os
import plistlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
RES = os.path.join(ROOT, "res")
ICONS = os.path.join(ROOT, "web", "icons")
# the game's count of backgrounds and tile sets, named once in the data contract
with open(os.path.join(ROOT, "tools", "ui", "contract.json"), encoding="utf-8") as _f:
    _COUNTS = json.load(_f)["counts"]
THEMES, TILE_SETS = _COUNTS["themes"], _COUNTS["tileSets"]

try:
    from PIL import Image, ImageChops
except ImportError:      # the format checks still run
    Image = None

TILE_PX = (190, 248)
FACE_PX = (172, 232)


def png_info(path):
    """(width, height, {tEXt keyword: value}) read from the PNG chunks."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG" % path)
    pos, text, size = 8, {}, None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            size = struct.unpack(">II", body[:8])
        elif kind == b"tEXt":
            key, _, value = body.partition(b"\0")
            text[key.decode("latin-1")] = value.decode("latin-1")
        elif kind == b"zTXt":
            key, _, rest = body.partition(b"\0")
            text[key.decode("latin-1")] = zlib.decompress(rest[1:]).decode("latin-1")
        pos += 12 + length
    return size[0], size[1], text


def parse_rect(s):
    nums = [int(float(v)) for v in re.findall(r"-?\d+(?:\.\d+)?", s)]
    return nums


MP3_BITRATES = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
MP3_RATES = [44100, 48000, 32000]


def mp3_frames(path):
    """(frame count, sample rate, set of bitrates) of an MPEG-1 layer III file."""
    with open(path, "rb") as f:
        data = f.read()
    pos = 0
    if data[:3] == b"ID3":
        size = data[6:10]
        pos = 10 + ((size[0] << 21) | (size[1] << 14) | (size[2] << 7) | size[3])
    frames, rates, bitrates = 0, set(), set()
    while pos + 4 <= len(data):
        h = struct.unpack(">I", data[pos:pos + 4])[0]
        if (h >> 21) != 0x7FF:
            if data[pos:pos + 3] == b"TAG":
                break
            raise ValueError("%s: lost frame sync at byte %d" % (path, pos))
        version, layer = (h >> 19) & 3, (h >> 17) & 3
        if version != 3 or layer != 1:
            raise ValueError("%s: not MPEG-1 layer III" % path)
        br = MP3_BITRATES[(h >> 12) & 15]
        sr = MP3_RATES[(h >> 10) & 3]
        pad = (h >> 9) & 1
        frames += 1
        rates.add(sr)
        bitrates.add(br)
        pos += 144000 * br // sr + pad
    return frames, rates, bitrates


class AtlasTest(unittest.TestCase):
    def test_every_set_names_43_whole_tile_frames_inside_one_texture(self):
        for s in range(TILE_SETS):
            with self.subTest(set=s):
                path = os.path.join(RES, "card", "card%d.plist" % s)
                with open(path, "rb") as f:
                    atlas = plistlib.load(f)
                meta = atlas["metadata"]
                self.assertEqual(float(meta["scale"]), 2.0)
                tex = os.path.join(os.path.dirname(path), meta["textureFileName"])
                w, h, text = png_info(tex)
                self.assertEqual(parse_rect(meta["size"]), [w, h])
                self.assertLessEqual(max(w, h), 2048)
                names = sorted(atlas["frames"])
                self.assertEqual(names, sorted("card/%d/card%d.png" % (s, i) for i in range(43)))
                rects = []
                for name, fr in atlas["frames"].items():
                    x, y, fw, fh = parse_rect(fr["frame"])
                    self.assertEqual((fw, fh), TILE_PX, name)
                    self.assertEqual(parse_rect(fr["sourceSize"]), list(TILE_PX), name)
                    self.assertFalse(fr["rotated"], name)
                    self.assertEqual(parse_rect(fr["offset"]), [0, 0], name)
                    self.assertTrue(0 <= x and 0 <= y and x + fw <= w and y + fh <= h, name)
                    rects.append((x, y, fw, fh))
                for i, a in enumerate(rects):
                    for b in rects[i + 1:]:
                        overlap = (a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and
                                   a[1] < b[1] + b[3] and b[1] < a[1] + a[3])
                        self.assertFalse(overlap, (a, b))


@unittest.skipIf(Image is None, "Pillow is not installed")
class TilePixelsTest(unittest.TestCase):
    """The geometry the board draws with, and a face light enough for the multiply tints."""

    @classmethod
    def setUpClass(cls):
        cls.frames = {}
        for s in range(TILE_SETS):
            with open(os.path.join(RES, "card", "card%d.plist" % s), "rb") as f:
                atlas = plistlib.load(f)
            img = Image.open(os.path.join(RES, "card", atlas["metadata"]["textureFileName"])).convert("RGBA")
            for i in range(43):
                x, y, w, h = parse_rect(atlas["frames"]["card/%d/card%d.png" % (s, i)]["frame"])
                cls.frames[(s, i)] = img.crop((x, y, x + w, y + h))

    def test_tile_shape_face_and_side(self):
        fw, fh = FACE_PX
        for (s, i), im in self.frames.items():
            with self.subTest(set=s, picture=i):
                px = im.load()
                # transparent outside the tile: the corners the side does not reach
                self.assertEqual(px[fw + 8, 2][3], 0)          # right of the face, above the side
                self.assertEqual(px[2, fh + 8][3], 0)          # below the face, left of the side
                self.assertEqual(px[189, 247][3] < 255, True)  # rounded outer corner
                # the side shows at the right and at the bottom, opaque and darker than the face
                face = lum(px[6, fh // 2 + 40])
                for p in ((fw + 9, fh // 2), (fw // 2, fh + 8)):
                    self.assertEqual(px[p][3], 255, p)
                    self.assertLess(lum(px[p]), face - 20, p)

    def test_face_margin_is_light(self):
        # the face's margin (inside the rim, outside the symbol) must stay light so that a
        # picture still reads when tinted down to (75, 75, 75)
        fw, fh = FACE_PX
        for (s, i), im in self.frames.items():
            with self.subTest(set=s, picture=i):
                px = im.load()
                samples = [px[x, fh - 9] for x in range(20, fw - 20, 6)]
                samples += [px[8, y] for y in range(70, fh - 20, 6)]
                self.assertGreaterEqual(min(lum(c) for c in samples), 205)

    def test_symbols_differ_within_a_set(self):
        # a copy-paste slip in the pipeline would give two kinds the same picture
        for s in range(TILE_SETS):
            seen = {}
            for i in range(43):
                key = self.frames[(s, i)].tobytes()
                self.assertNotIn(key, seen, "set %d: pictures %s and %d are identical" % (s, seen.get(key), i))
                seen[key] = i


def lum(c):
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]


class CountTest(unittest.TestCase):
    @unittest.skipIf(Image is None, "Pillow is not installed")
    def test_the_pipeline_makes_as_many_as_the_game_offers(self):
        sys.path.insert(0, os.path.join(ROOT, "tools", "art"))
        try:
            import backgrounds
            import tiles
        except ImportError as e:
            self.skipTest("the art pipeline cannot be loaded here (%s)" % e)
        self.assertEqual(len(backgrounds.THEMES), THEMES)
        self.assertEqual(len(tiles.STYLES), TILE_SETS)


class BackgroundTest(unittest.TestCase):
    def test_size_scale_and_file_size(self):
        for i in range(THEMES):
            with self.subTest(bg=i):
                path = os.path.join(RES, "bg%d.png" % i)
                w, h, text = png_info(path)
                scale = float(text.get("eng.scale", "1"))
                self.assertGreaterEqual(w / scale, 1024)
                self.assertGreaterEqual(h / scale, 768)
                self.assertLessEqual(os.path.getsize(path), 600 * 1024)

    @unittest.skipIf(Image is None, "Pillow is not installed")
    def test_tiles_stand_out(self):
        # the visible band of the widest screen must stay well darker than an ivory face
        for i in range(THEMES):
            with self.subTest(bg=i):
                im = Image.open(os.path.join(RES, "bg%d.png" % i)).convert("L")
                w, h = im.size
                band = im.crop((0, int(h * (768 - 473) / 2 / 768), w, int(h * (768 + 473) / 2 / 768)))
                hist = band.histogram()
                mean = sum(v * n for v, n in enumerate(hist)) / float(sum(hist))
                self.assertLess(mean, 150)
                self.assertLess(max(v for v, n in enumerate(hist) if n > 0.001 * sum(hist)), 215)


class EffectTest(unittest.TestCase):
    REQUIRED = ["maxParticles", "duration", "particleLifespan", "emitterType", "angle", "angleVariance",
                "speed", "speedVariance", "gravityx", "gravityy", "startParticleSize", "finishParticleSize",
                "sourcePositionVariancex", "sourcePositionVariancey", "blendFuncSource",
                "blendFuncDestination", "textureFileName"] + [
        k + c for k in ("startColor", "finishColor") for c in ("Red", "Green", "Blue", "Alpha")]
    GL_BLEND = {0, 1, 0x300, 0x301, 0x302, 0x303, 0x304, 0x305, 0x306, 0x307}

    def load(self, name):
        path = os.path.join(RES, "effect", name)
        with open(path, "rb") as f:
            return path, plistlib.load(f)

    def test_definitions_are_complete_with_their_texture(self):
        for name in ("potal.plist", "particle_texture-2.plist", "particle_texture-4.plist"):
            with self.subTest(effect=name):
                path, conf = self.load(name)
                for key in self.REQUIRED:
                    self.assertIn(key, conf)
                self.assertIn(conf["blendFuncSource"], self.GL_BLEND)
                self.assertIn(conf["blendFuncDestination"], self.GL_BLEND)
                tex = os.path.join(os.path.dirname(path), conf["textureFileName"])
                w, h, _ = png_info(tex)
                self.assertLessEqual(max(w, h), 128)
                self.assertGreater(conf["particleLifespan"], 0)

    def test_sparkle_is_endless_and_bursts_emit_a_burst(self):
        _, potal = self.load("potal.plist")
        self.assertEqual(potal["duration"], -1)
        for name in ("particle_texture-2.plist", "particle_texture-4.plist"):
            with self.subTest(effect=name):
                _, conf = self.load(name)
                self.assertGreater(conf["duration"], 0)
                self.assertLess(conf["duration"], 1.0)
                # the format emits maxParticles / lifespan per second; a short burst must still
                # put out a visible number of particles
                emitted = conf["maxParticles"] / conf["particleLifespan"] * conf["duration"]
                self.assertGreaterEqual(emitted, 20)


class SoundTest(unittest.TestCase):
    def duration(self, name):
        frames, rates, bitrates = mp3_frames(os.path.join(RES, "snd", name))
        self.assertEqual(len(rates), 1)
        return frames * 1152.0 / rates.pop(), bitrates

    def test_lengths_and_bitrates(self):
        btn, _ = self.duration("btn.mp3")
        c3, _ = self.duration("c3.mp3")
        bgm, rates = self.duration("bgm.mp3")
        self.assertLess(btn, 0.3)
        self.assertTrue(0.3 < c3 < 2.0, c3)
        self.assertGreaterEqual(bgm, 60.0)
        self.assertLessEqual(rates, {64, 80, 96})

    @unittest.skipIf(shutil.which("lame") is None, "lame is not installed")
    def test_music_loops_without_a_click(self):
        with tempfile.TemporaryDirectory() as tmp:
            wav = os.path.join(tmp, "bgm.wav")
            subprocess.run(["lame", "--quiet", "--decode", os.path.join(RES, "snd", "bgm.mp3"), wav], check=True)
            with wave.open(wav, "rb") as w:
                ch, rate, n = w.getnchannels(), w.getframerate(), w.getnframes()
                raw = w.readframes(n)
        samples = struct.unpack("<%dh" % (len(raw) // 2), raw)
        win = rate // 50 * ch                    # 20 ms

        def rms(seq):
            return (sum(v * v for v in seq) / float(len(seq))) ** 0.5 / 32768.0

        head, tail = rms(samples[:win]), rms(samples[-win:])
        self.assertLess(head, 0.01)              # both ends quiet (below -40 dBFS) ...
        self.assertLess(tail, 0.01)
        self.assertLess(abs(head - tail), 0.004)  # ... and at the same level
        # the last sample of each channel leads into the first one without a step
        for c in range(ch):
            self.assertLess(abs(samples[c] - samples[-ch + c]) / 32768.0, 0.01)
        self.assertGreater(rms(samples[::97]), 0.03)   # and it is not silent in between


class IconTest(unittest.TestCase):
    def test_sizes(self):
        for path, size in ((os.path.join(ICONS, "icon-192.png"), 192), (os.path.join(ICONS, "icon-512.png"), 512),
                           (os.path.join(ICONS, "maskable-512.png"), 512), (os.path.join(RES, "icon.png"), 256)):
            with self.subTest(icon=path):
                w, h, _ = png_info(path)
                self.assertEqual((w, h), (size, size))

    @unittest.skipIf(Image is None, "Pillow is not installed")
    def test_maskable_is_full_bleed(self):
        im = Image.open(os.path.join(ICONS, "maskable-512.png")).convert("RGBA")
        self.assertEqual(min(im.getchannel("A").getdata()), 255)


# The pipeline's pictures go through floating point (resampling, blurs, gradients) whose last bit
# differs between machines and library builds, so a regenerated picture may differ from the
# committed one by a level or two on a few pixels. More than that is a real change.
PIXEL_LEVELS = 2            # largest difference allowed in any channel
PIXEL_SHARE = 0.001         # share of pixels allowed to differ at all


def picture_difference(made, committed):
    """None when the two pictures are the same within the tolerance above, else what differs."""
    if made.size != committed.size:
        return "size %s, committed %s" % (made.size, committed.size)
    a, b = made.convert("RGBA"), committed.convert("RGBA")
    bands = ImageChops.difference(a, b).split()
    worst = max(band.getextrema()[1] for band in bands)
    if worst == 0:
        return None
    # a pixel differs when any of its channels does
    any_band = bands[0]
    for band in bands[1:]:
        any_band = ImageChops.lighter(any_band, band)
    total = a.size[0] * a.size[1]
    differing = total - any_band.histogram()[0]
    if worst > PIXEL_LEVELS or differing > PIXEL_SHARE * total:
        return "%d of %d pixels differ, by up to %d levels (allowed: %d levels on %d pixels)" % (
            differing, total, worst, PIXEL_LEVELS, int(PIXEL_SHARE * total))
    return None


@unittest.skipIf(Image is None, "Pillow is not installed")
class PictureDifferenceTest(unittest.TestCase):
    """The tolerance of the regeneration check: a last-bit slip passes, a real change does not."""

    def test_cases(self):
        base = Image.new("RGBA", (100, 100), (120, 80, 40, 255))
        cases = [
            # (name, changed pixels, change per channel, size, same?)
            ("identical", 0, (0, 0, 0, 0), (100, 100), True),
            ("10 pixels by 2 levels", 10, (2, 0, 0, 0), (100, 100), True),
            ("one pixel by 2 in every channel", 1, (2, -2, 2, 0), (100, 100), True),
            ("one pixel by 3 levels", 1, (0, 3, 0, 0), (100, 100), False),
            ("one alpha by 3 levels", 1, (0, 0, 0, -3), (100, 100), False),
            ("11 pixels by 1 level", 11, (1, 0, 0, 0), (100, 100), False),
            ("another size", 0, (0, 0, 0, 0), (100, 99), False),
        ]
        for name, count, delta, size, same in cases:
            with self.subTest(case=name):
                other = base.copy() if size == base.size else base.resize(size)
                px = other.load()
                for i in range(count):
                    x, y = (i * 37) % 100, (i * 53) % size[1]
                    px[x, y] = tuple(c + d for c, d in zip(px[x, y], delta))
                fault = picture_difference(other, base)
                self.assertEqual(fault is None, same, fault)


TOOLS = ["rsvg-convert", "sox", "lame"]


@unittest.skipUnless(all(shutil.which(t) for t in TOOLS) and Image is not None and
                     os.path.exists("/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc"),
                     "the art pipeline's tools are not installed")
class RegenerateTest(unittest.TestCase):
    """The committed files are what the pipeline makes (no hand edits, no stale output): other
    files byte for byte, pictures within the tolerance of picture_difference."""

    def test_pipeline_reproduces_the_committed_files(self):
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, os.path.join(ROOT, "tools", "art", "make_art.py"),
                            "--out", out, "--no-review"], check=True, stdout=subprocess.DEVNULL)
            pairs = []
            for dirpath, _, files in os.walk(out):
                for f in files:
                    made = os.path.join(dirpath, f)
                    rel = os.path.relpath(made, out)
                    if rel.startswith("web-icons" + os.sep):
                        pairs.append((made, os.path.join(ICONS, os.path.basename(rel))))
                    elif rel.startswith("desktop-icons" + os.sep):
                        pairs.append((made, os.path.join(ROOT, "dist", "icons", os.path.relpath(rel, "desktop-icons"))))
                    else:
                        pairs.append((made, os.path.join(RES, rel)))
            self.assertGreaterEqual(len(pairs), 21)
            for made, committed in pairs:
                with self.subTest(file=os.path.relpath(committed, ROOT)):
                    self.assertTrue(os.path.exists(committed))
                    if made.endswith(".png"):
                        fault = picture_difference(Image.open(made), Image.open(committed))
                        self.assertIsNone(fault, fault)
                        self.assertEqual(png_info(made)[2], png_info(committed)[2])
                    else:
                        with open(made, "rb") as fa, open(committed, "rb") as fb:
                            self.assertEqual(fa.read(), fb.read())


if __name__ == "__main__":
    unittest.main()
