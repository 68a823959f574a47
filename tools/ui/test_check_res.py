#!/usr/bin/env python3
"""Tests of tools/check-res on a copy of the real layouts and atlas, with small stand-ins for the
files other parts of the pipeline make. Each case breaks one thing and expects the line that names
it.   python3 tools/ui/test_check_res.py"""

import importlib.machinery
import importlib.util
import io
import json
import os
import plistlib
import shutil
import struct
import tempfile
import unittest
from contextlib import redirect_stdout

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
_loader = importlib.machinery.SourceFileLoader("check_res", os.path.join(ROOT, "tools", "check-res"))
_spec = importlib.util.spec_from_loader("check_res", _loader)
check_res = importlib.util.module_from_spec(_spec)
_loader.exec_module(check_res)

PNG_1x1 = bytes.fromhex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
                        "0000000d49444154789c6360f8cfc0f01f0005000201a0e1d1a10000000049454e44ae426082")


def map_bytes(tiles=2):
    grid = bytearray(4 * 4)
    for i in range(tiles):
        grid[i * 2] = 1
    return struct.pack("<iiii", 4, 4, 0, 1) + bytes(grid)


class CheckResTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        res = os.path.join(self.tmp, "res")
        shutil.copytree(os.path.join(ROOT, "res", "csb"), os.path.join(res, "csb"))
        shutil.copytree(os.path.join(ROOT, "res", "img"), os.path.join(res, "img"))
        os.makedirs(os.path.join(self.tmp, "tools", "ui"))
        shutil.copy(os.path.join(ROOT, "tools", "ui", "contract.json"), os.path.join(self.tmp, "tools", "ui"))
        for name in ("validate_csb.py", "csb_schema.json"):
            shutil.copy(os.path.join(ROOT, "tools", name), os.path.join(self.tmp, "tools"))
        shutil.copytree(os.path.join(ROOT, "res", "font"), os.path.join(res, "font"))
        os.makedirs(os.path.join(self.tmp, "tools", "font"))
        shutil.copy(os.path.join(ROOT, "tools", "font", "make_font.py"), os.path.join(self.tmp, "tools", "font"))
        for d in ("card", "effect", "snd", "map"):
            os.makedirs(os.path.join(res, d))
        with open(os.path.join(ROOT, "tools", "ui", "contract.json"), encoding="utf-8") as f:
            counts = json.load(f)["counts"]
        for i in range(counts["themes"]):
            self.write("bg%d.png" % i, PNG_1x1)
        for s in range(counts["tileSets"]):
            self.write("card/card%d.png" % s, PNG_1x1)
            frames = {"card/%d/card%d.png" % (s, n): {"frame": "{{0,0},{1,1}}"} for n in range(43)}
            self.write("card/card%d.plist" % s, plistlib.dumps(
                {"frames": frames, "metadata": {"textureFileName": "card%d.png" % s, "scale": 1.0}}))
        for name in ("potal", "particle_texture-2", "particle_texture-4"):
            self.write("effect/%s.plist" % name, plistlib.dumps({"duration": -1}))
        for name in ("btn", "c3", "bgm"):
            self.write("snd/%s.mp3" % name, b"ID3\x03\x00")
        for r in range(6):
            for s in range(72):
                self.write("map/%d_%d.map" % (r, s), map_bytes())

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def write(self, rel, data):
        with open(os.path.join(self.tmp, "res", rel), "wb") as f:
            f.write(data)

    def edit_layout(self, rel, change):
        path = os.path.join(self.tmp, "res", rel)
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        change(doc)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(doc, f)

    def run_check(self):
        out = io.StringIO()
        with redirect_stdout(out):
            code = check_res.main(["--root", self.tmp, "--tool", ""])
        return code, out.getvalue()

    def test_the_made_files_pass(self):
        code, out = self.run_check()
        self.assertEqual(code, 0, out)

    def test_each_fault_is_named(self):
        def drop(parent_path, name):
            def change(doc):
                node = doc["root"]
                for part in parent_path:
                    node = next(c for c in node["children"] if c.get("name") == part)
                node["children"] = [c for c in node["children"] if c.get("name") != name]
            return change

        def retype(path, kind):
            def change(doc):
                node = doc["root"]
                for part in path:
                    node = next(c for c in node["children"] if c.get("name") == part)
                node["type"] = kind
            return change

        def set_key(key, value):
            return lambda doc: doc["timeline"].__setitem__(key, value)

        def unsize_stage(doc):
            stage = doc["root"]["children"][0]
            stage.pop("size", None)
            stage["image"] = "img/nothing.png"

        cases = [
            ("csb/main.csb", drop([], "btnHint"), "csb/main.csb: node btnHint missing"),
            ("csb/main.csb", drop(["timeback"], "star1"), "node timeback/star1 missing"),
            ("csb/popupPause.csb", retype(["node", "cbBgm"], "Button"), "node node/cbBgm is a Button"),
            ("csb/ndTheme.csb", set_key("duration", 2), "ends at frame 2, the code plays frame 3"),
            ("csb/ndStar.csb", set_key("duration", 0), "no frame after 0"),
            ("csb/ndStage3.csb", unsize_stage, "sprite frame img/nothing.png"),
            ("csb/ndStage3.csb", unsize_stage, "node stage has no size"),
            ("csb/ndTile.csb", lambda d: d["timeline"]["tracks"][0].__setitem__("node", "picture"),
             "track for 'picture' reaches no node"),
            ("csb/title.csb", lambda d: d["root"]["children"][0].__setitem__("image", "img/none.png"),
             "picture img/none.png (node 'bg') missing"),
            ("csb/title.csb", lambda d: d["root"]["children"][2].__setitem__("position", [512, 600]),
             "Button 'btnStart' spans y 546..654, outside the band 148..620"),
            ("csb/main.csb", lambda d: d["root"]["children"][3].__setitem__("position", [272, 300]),
             "Text 'txtTime' spans y 281..311, outside the band 295..768"),
            # a label's descenders reach below the middle of its size: this one's box alone would fit
            ("csb/world.csb", lambda d: next(c for c in d["root"]["children"] if c.get("name") == "txtTitle")
             .__setitem__("position", [512, 166]), "Text 'txtTitle' spans y 146..178, outside the band 148..620"),
            ("csb/popupHelp.csb", lambda d: d["root"]["children"][16].__setitem__("colour", [0, 0, 0]),
             "csb/popupHelp.csb: root/txtHelp5: unknown key \"colour\" for a Text"),
        ]
        for rel, change, expected in cases:
            with self.subTest(expected=expected):
                self.tearDown()
                self.setUp()
                self.edit_layout(rel, change)
                code, out = self.run_check()
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)

    def test_the_counts_of_themes_and_tile_sets_hold_everywhere(self):
        path = os.path.join(self.tmp, "tools", "ui", "contract.json")
        with open(path, encoding="utf-8") as f:
            contract = json.load(f)
        contract["counts"]["themes"] += 1
        contract["counts"]["tileSets"] -= 1
        with open(path, "w", encoding="utf-8") as f:
            json.dump(contract, f)
        code, out = self.run_check()
        self.assertEqual(code, 1, out)
        themes, tiles = contract["counts"]["themes"], contract["counts"]["tileSets"]
        self.assertIn("bg%%d.png:0-%d does not match the count of %d" % (themes - 2, themes), out)
        self.assertIn("card/card%%d.plist:0-%d does not match the count of %d" % (tiles, tiles), out)
        self.assertIn("csb/ndTile.csb in csb/popupPause.csb plays frames", out)

    def test_frames_the_code_shows_must_be_in_the_atlas(self):
        path = os.path.join(self.tmp, "res", "img", "ui.plist")
        with open(path, "rb") as f:
            atlas = plistlib.load(f)
        del atlas["frames"]["img/pt.png"]
        with open(path, "wb") as f:
            plistlib.dump(atlas, f)
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn("csb/world.csb: sprite frame img/pt.png that the code shows", out)

    def test_missing_and_broken_files(self):
        os.remove(os.path.join(self.tmp, "res", "snd", "c3.mp3"))
        self.write("snd/bgm.mp3", b"RIFF....")
        self.write("map/2_5.map", map_bytes(tiles=3))
        self.write("map/0_0.map", b"\x01\x00")
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn("snd/c3.mp3: missing", out)
        self.assertIn("snd/bgm.mp3: not an MP3 file", out)
        self.assertIn("map/2_5.map: 3 tiles", out)
        self.assertIn("map/0_0.map: too short", out)


    def test_font_must_hold_every_text_character(self):
        self.edit_layout("csb/popupHelp.csb", lambda d: d["root"]["children"][16].__setitem__("text", "Ωmega"))
        code, out = self.run_check()
        self.assertEqual(code, 1, out)
        self.assertIn("font/game.ttf: lacks 1 character(s) a text uses: U+03A9 Ω", out)
        self.write("font/game.ttf", b"OTTO\x00\x00" + bytes(10))
        code, out = self.run_check()
        self.assertIn("font/game.ttf: unreadable font (no character map)", out)


class MapHeaderTest(unittest.TestCase):
    def test_cases(self):
        good = map_bytes()
        cases = [
            (good, None),
            (good + b"extra bytes are ignored", None),
            (struct.pack("<iiii", 37, 4, 0, 1) + bytes(37 * 4), "outside 1..36"),
            (struct.pack("<iiii", 4, 4, 0, 2) + bytes(16), "need 48 bytes"),
            (struct.pack("<iiii", 4, 4, 0, 1) + bytes(16), "0 tiles"),
        ]
        for data, expected in cases:
            got = check_res.map_problem(data)
            if expected is None:
                self.assertIsNone(got)
            else:
                self.assertIn(expected, got)


if __name__ == "__main__":
    unittest.main()
