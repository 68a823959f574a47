#!/usr/bin/env python3
"""Tests of tools/validate_csb.py: each case breaks one rule of a small layout and expects the line
that names the place and the reason, as the game's layout reader would log it.
    python3 tools/ui/test_validate_csb.py"""

import copy
import importlib.util
import io
import json
import os
import shutil
import tempfile
import unittest
from contextlib import redirect_stdout

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
_spec = importlib.util.spec_from_file_location("validate_csb", os.path.join(ROOT, "tools", "validate_csb.py"))
validate_csb = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(validate_csb)

GOOD = {
    "version": 1,
    "atlases": ["img/ui.plist"],
    "root": {
        "type": "Node", "name": "root", "size": [1024, 768],
        "children": [
            {"type": "Sprite", "name": "bg", "image": "img/panel.png", "imageType": "frame", "position": [512, 384]},
            {"type": "Button", "name": "btnStart", "position": [512, 200], "size": [300, 100],
             "normal": "img/btn.png", "imageType": "frame", "scale": 1,
             "title": {"text": "Start", "fontSize": 40, "color": [255, 255, 255]}},
            {"type": "Text", "position": [512, 700], "text": "120", "fontSize": 32, "hAlign": "center"},
            {"type": "ProjectNode", "name": "ndTheme", "file": "csb/inner.csb", "position": [300, 400]},
        ],
    },
    "timeline": {
        "duration": 3, "fps": 60,
        "tracks": [
            {"node": "bg", "property": "frame",
             "keys": [{"frame": 0, "value": "img/a.png"}, {"frame": 1, "value": "img/b.png"}]},
            {"node": "", "property": "scale",
             "keys": [{"frame": 0, "value": [0, 0], "tween": True}, {"frame": 3, "value": 1}]},
        ],
    },
}
INNER = {"root": {"type": "Node", "children": [{"type": "Sprite", "name": "pic", "image": "img/t.png"}]}}


def at(*path):
    """A change that sets doc[path...] = value (or deletes it when value is DELETE)."""
    def make(value):
        def change(doc):
            node = doc
            for p in path[:-1]:
                node = node[p]
            if value is DELETE:
                del node[path[-1]]
            else:
                node[path[-1]] = value
        return change
    return make


DELETE = object()
BTN = ("root", "children", 1)
TRACK0 = ("timeline", "tracks", 0)


class ValidateCsbTest(unittest.TestCase):
    def setUp(self):
        self.res = tempfile.mkdtemp()
        os.makedirs(os.path.join(self.res, "csb"))
        self.write("csb/inner.csb", INNER)

    def tearDown(self):
        shutil.rmtree(self.res)

    def write(self, rel, doc):
        path = os.path.join(self.res, rel)
        with open(path, "w", encoding="utf-8") as f:
            f.write(doc if isinstance(doc, str) else json.dumps(doc))
        return path

    def run_tool(self, *paths):
        out = io.StringIO()
        with redirect_stdout(out):
            code = validate_csb.main(list(paths))
        return code, out.getvalue()

    def test_good_layouts_pass(self):
        code, out = self.run_tool(self.write("csb/good.csb", GOOD), self.write("csb/inner2.csb", INNER))
        self.assertEqual((code, out), (0, ""))

    def test_the_shipped_layouts_pass(self):
        files = sorted(os.path.join(ROOT, "res", "csb", f) for f in os.listdir(os.path.join(ROOT, "res", "csb")))
        code, out = self.run_tool(*files)
        self.assertEqual(code, 0, out)

    def test_each_broken_rule_is_named(self):
        def rename_key(doc):
            doc["root"]["children"][1]["positon"] = doc["root"]["children"][1].pop("position")

        cases = [
            (rename_key, 'root/btnStart: unknown key "positon" for a Button'),
            (at("root", "children", 0, "type")("Sprit"), 'root/bg: unknown node type "Sprit"'),
            (at("root", "children", 0, "type")(DELETE), 'root/bg: no "type"'),
            (at("root", "children", 0, "text")("hi"), 'root/bg: unknown key "text" for a Sprite'),
            (at(*BTN, "opacity")(300), 'root/btnStart: "opacity" must be 0..255'),
            (at(*BTN, "opacity")(2.5), 'root/btnStart: "opacity" must be 0..255'),
            (at(*BTN, "z")(True), 'root/btnStart: "z" must be an integer'),
            (at(*BTN, "position")([1]), 'root/btnStart: "position" must be [x, y]'),
            (at(*BTN, "position")([1, "2"]), 'root/btnStart: "position" must be [x, y]'),
            (at(*BTN, "size")([-1, 5]), 'root/btnStart: "size" must be [width, height], not negative'),
            (at(*BTN, "scale")("big"), 'root/btnStart: "scale" must be a number or [sx, sy]'),
            (at(*BTN, "imageType")("atlas"), 'root/btnStart: "imageType" must be "frame" or "file"'),
            (at(*BTN, "title", "fontSize")(0), 'root/btnStart/title: "fontSize" must be a positive number'),
            (at(*BTN, "title", "colour")([1, 2, 3]), 'root/btnStart/title: unknown key "colour"'),
            (at("root", "children", 2, "hAlign")("middle"), 'root/#2: "hAlign" must be left, center or right'),
            (at("root", "children", 3, "file")("../secret.csb"),
             'root/ndTheme: "file" must be a plain relative layout name'),
            (at("root", "children", 3, "file")("csb/none.csb"), "root/ndTheme: layout csb/none.csb not found"),
            (at("root", "children", 3, "file")("csb/good.csb"), "root/ndTheme: layout csb/good.csb includes itself"),
            (at("root", "children")({}), 'root: "children" must be an array'),
            (at("atlases")(["/etc/x.plist"]), '"atlases" must hold plain relative file names'),
            (at("version")(2), '"version" must be 1'),
            (at("root")(DELETE), 'no "root"'),
            (at("extra")(1), 'unknown key "extra"'),
            (at(*TRACK0, "keys", 1, "frame")(0), "timeline/tracks[0]/keys[1]: keys must come in increasing frame order"),
            (at(*TRACK0, "keys", 1, "frame")(4),
             'timeline/tracks[0]/keys[1]: "frame" must be a frame number from 0 to the duration'),
            (at(*TRACK0, "keys", 1, "value")(5), 'timeline/tracks[0]/keys[1]: "value" must be a string'),
            (at(*TRACK0, "property")("alpha"), 'timeline/tracks[0]: "property" must be one of visible'),
            (at(*TRACK0, "node")("a//b"), 'timeline/tracks[0]: "node" must be a path of names'),
            (at("timeline", "duration")(DELETE), 'timeline: no "duration"'),
            (at("timeline", "fps")(0), 'timeline: "fps" must be a positive number'),
        ]
        for change, expected in cases:
            with self.subTest(expected=expected):
                doc = copy.deepcopy(GOOD)
                change(doc)
                code, out = self.run_tool(self.write("csb/good.csb", doc))
                self.assertEqual(code, 1, out)
                self.assertTrue(out.startswith("csb/good.csb: " + expected), out)

    def test_broken_files_and_nesting(self):
        deep = {"type": "Node"}
        for _ in range(66):
            deep = {"type": "Node", "children": [deep]}
        cases = [
            ('{"root": {"type": "Node"', "JSON syntax error"),
            ('{"root": {"type": "Node", "opacity": NaN}}', "NaN is not JSON"),
            ("[1, 2]", "the file is not a JSON object"),
            (json.dumps({"root": deep}), "nodes nested too deep"),
            (json.dumps({"root": {"type": "Node", "children": [{"type": "ProjectNode", "name": "p",
                                                                 "file": "csb/bad_inner.csb"}]}}),
             '#0/p: in csb/bad_inner.csb: #0/pic: "image" must be a string'),
        ]
        self.write("csb/bad_inner.csb", {"root": {"type": "Node", "children": [{"type": "Sprite", "name": "pic", "image": 3}]}})
        for text, expected in cases:
            with self.subTest(expected=expected):
                code, out = self.run_tool(self.write("csb/bad.csb", text))
                self.assertEqual(code, 1, out)
                self.assertIn("csb/bad.csb: ", out)
                self.assertIn(expected, out)
        with open(os.path.join(self.res, "csb", "latin1.csb"), "wb") as f:
            f.write(b'{"root": {"type": "Text", "text": "caf\xe9"}}')
        code, out = self.run_tool(os.path.join(self.res, "csb", "latin1.csb"))
        self.assertEqual(code, 1)
        self.assertIn("not UTF-8", out)

    def test_layouts_nested_too_deep(self):
        for i in range(9):
            child = [{"type": "ProjectNode", "file": "csb/n%d.csb" % (i + 1)}] if i < 8 else []
            self.write("csb/n%d.csb" % i, {"root": {"type": "Node", "children": child}})
        code, out = self.run_tool(os.path.join(self.res, "csb", "n1.csb"))
        self.assertEqual(code, 0, out)
        code, out = self.run_tool(os.path.join(self.res, "csb", "n0.csb"))
        self.assertEqual(code, 1)
        self.assertIn("layouts nested too deep", out)


if __name__ == "__main__":
    unittest.main()
