#!/usr/bin/env python3
"""Checks layout files (.csb) by the rules the game's layout reader applies (standard library only).

    tools/validate_csb.py [--res DIR] FILE...

The shape of a layout is tools/csb_schema.json (JSON Schema 2020-12; this script reads the part of it
that schema uses: $ref, type, properties, additionalProperties, required, enum, const, minimum,
maximum, exclusiveMinimum, minItems, maxItems, items, pattern, anyOf, allOf, if/then). On top of the
schema it checks what a schema cannot say: the file is UTF-8 JSON of at most 8 MiB, nodes nest at
most 64 deep, timeline keys come in increasing frame order within the duration, and every
ProjectNode names a layout under DIR (default: the folder above the file's own) that exists, is
valid itself, does not include itself and is at most 8 layouts deep.

One line per bad file, "FILE: where: reason", with the node path the reader would log
("root/ndPanel/btnOk", "#2" for an unnamed third child); the exit status is 1 when any file is bad.
"""

import argparse
import json
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MAX_BYTES = 8 << 20
MAX_DEPTH = 64
MAX_PROJECT_DEPTH = 8


class Invalid(Exception):
    def __init__(self, ptr, message, of_object=False):
        super().__init__(message)
        self.ptr, self.message = ptr, message
        self.of_object = of_object              # about the object at ptr (a key it lacks or has too many)


class Schema:
    def __init__(self, doc):
        self.doc = doc

    def resolve(self, ref):
        if not ref.startswith("#/"):
            raise ValueError("only local references are supported: %s" % ref)
        node = self.doc
        for part in ref[2:].split("/"):
            node = node[part]
        return node

    @staticmethod
    def is_type(value, kind):
        if kind == "object":
            return isinstance(value, dict)
        if kind == "array":
            return isinstance(value, list)
        if kind == "string":
            return isinstance(value, str)
        if kind == "boolean":
            return isinstance(value, bool)
        if kind == "integer":
            return isinstance(value, int) and not isinstance(value, bool)
        if kind == "number":
            return isinstance(value, (int, float)) and not isinstance(value, bool)
        raise ValueError("unknown schema type %s" % kind)

    def check(self, value, schema, ptr, message=None):
        """Raises Invalid for the first rule the value breaks. message: the reason to give for a
        rule of this schema itself (a referring schema's message wins over the referred one's)."""
        message = message or schema.get("message")
        if "$ref" in schema:
            self.check(value, self.resolve(schema["$ref"]), ptr, message)

        def fail(default):
            reason = message or default
            raise Invalid(ptr, reason.replace("{value}", json.dumps(value, ensure_ascii=False)))

        if "type" in schema and not self.is_type(value, schema["type"]):
            fail("must be of type %s" % schema["type"])
        if "const" in schema and not same(value, schema["const"]):
            fail("must be %s" % json.dumps(schema["const"]))
        if "enum" in schema and not any(same(value, v) for v in schema["enum"]):
            fail("must be one of %s" % ", ".join(json.dumps(v) for v in schema["enum"]))
        if self.is_type(value, "number"):
            if "minimum" in schema and value < schema["minimum"]:
                fail("must be at least %s" % schema["minimum"])
            if "maximum" in schema and value > schema["maximum"]:
                fail("must be at most %s" % schema["maximum"])
            if "exclusiveMinimum" in schema and value <= schema["exclusiveMinimum"]:
                fail("must be more than %s" % schema["exclusiveMinimum"])
        if isinstance(value, str) and "pattern" in schema and not re.search(schema["pattern"], value):
            fail("does not match %s" % schema["pattern"])
        if isinstance(value, list):
            if len(value) < schema.get("minItems", 0) or len(value) > schema.get("maxItems", len(value)):
                fail("has the wrong number of items")
            if "items" in schema:
                for i, item in enumerate(value):
                    self.check_part(item, schema["items"], ptr + [i], message)
        if isinstance(value, dict):
            for key in schema.get("required", []):
                if key not in value:
                    raise Invalid(ptr, 'no "%s"' % key, True)
            props = schema.get("properties", {})
            if schema.get("additionalProperties", True) is False:
                for key in value:
                    if key not in props:
                        title = schema.get("title")
                        raise Invalid(ptr, 'unknown key "%s"%s' % (key, " for a " + title if title else ""), True)
            for key, sub in props.items():
                if key in value:
                    self.check(value[key], sub, ptr + [key])
        if "anyOf" in schema:
            for option in schema["anyOf"]:
                try:
                    self.check(value, option, ptr)
                    break
                except Invalid:
                    pass
            else:
                fail("matches none of its forms")
        for part in schema.get("allOf", []):
            self.check(value, part, ptr)
        if "if" in schema:
            try:
                self.check(value, schema["if"], ptr)
                matched = True
            except Invalid:
                matched = False
            if matched and "then" in schema:
                self.check(value, schema["then"], ptr)

    def check_part(self, item, schema, ptr, outer_message):
        """An array item: a value item (a pair's number) is reported with the array's reason."""
        try:
            self.check(item, schema, ptr)
        except Invalid as e:
            if isinstance(item, (dict, list)) or not outer_message:
                raise
            raise Invalid(ptr[:-1], outer_message)


def same(a, b):
    return type(a) is type(b) and a == b if isinstance(a, bool) or isinstance(b, bool) else a == b


def node_label(node, index):
    name = node.get("name") if isinstance(node, dict) else None
    return name if isinstance(name, str) and name else "#%d" % index


def describe(doc, ptr):
    """The reader's way of naming a place: the node path or timeline/tracks[0]/keys[1], and the keys
    below it that lead to the value."""
    parts, rest = [], list(ptr)
    if rest[:1] == ["root"] and isinstance(doc.get("root"), dict):
        node = doc["root"]
        parts.append(node_label(node, 0))
        rest = rest[1:]
        while len(rest) >= 2 and rest[0] == "children" and isinstance(rest[1], int):
            node = node["children"][rest[1]]
            parts.append(node_label(node, rest[1]))
            rest = rest[2:]
    elif rest[:1] == ["timeline"]:
        parts.append("timeline")
        rest = rest[1:]
        while len(rest) >= 2 and rest[0] in ("tracks", "keys") and isinstance(rest[1], int):
            parts[-1] += "/%s[%d]" % (rest[0], rest[1])
            rest = rest[2:]
    return parts, [r for r in rest if isinstance(r, str)]


class Validator:
    def __init__(self, res_root, schema):
        self.res = res_root
        self.schema = schema

    def rel(self, path):
        full = os.path.abspath(path)
        root = os.path.abspath(self.res) + os.sep
        return full[len(root):].replace(os.sep, "/") if full.startswith(root) else path

    def load(self, path):
        with open(path, "rb") as f:
            data = f.read(MAX_BYTES + 1)
        if len(data) > MAX_BYTES:
            raise Invalid([], "larger than %d bytes" % MAX_BYTES)
        try:
            text = data.decode("utf-8")
        except UnicodeDecodeError as e:
            raise Invalid([], "not UTF-8 (byte %d)" % e.start)

        def no_constant(name):
            raise ValueError("%s is not JSON" % name)
        try:
            return json.loads(text, parse_constant=no_constant)
        except ValueError as e:
            raise Invalid([], "JSON syntax error: %s" % e)

    def validate(self, path, chain=()):
        """The reason the layout at path is bad, as "where: reason", or None."""
        doc = None
        try:
            doc = self.load(path)
            if not isinstance(doc, dict):
                raise Invalid([], "the file is not a JSON object")
            self.schema.check(doc, self.schema.doc, [])
            self.check_timeline(doc.get("timeline"))
            self.check_nodes(doc["root"], ["root"], 0, list(chain) + [self.rel(path)])
        except Invalid as e:
            parts, keys = describe(doc, e.ptr) if isinstance(doc, dict) else ([], [])
            reason = e.message
            if keys and not e.of_object:
                key = keys.pop()                          # a reason about one value names its key
                reason = reason if reason.startswith("unknown ") else '"%s" %s' % (key, reason)
            where = "/".join(parts + keys)
            return "%s: %s" % (where, reason) if where else reason
        except OSError as e:
            return "cannot be read (%s)" % (e.strerror or e)
        return None

    @staticmethod
    def check_timeline(timeline):
        if timeline is None:
            return
        duration = timeline["duration"]
        for t, track in enumerate(timeline.get("tracks", [])):
            last = -1
            for k, key in enumerate(track["keys"]):
                ptr = ["timeline", "tracks", t, "keys", k]
                if key["frame"] > duration:
                    raise Invalid(ptr + ["frame"], "must be a frame number from 0 to the duration")
                if key["frame"] <= last:
                    raise Invalid(ptr, "keys must come in increasing frame order")
                last = key["frame"]

    def check_nodes(self, node, ptr, depth, chain):
        if depth > MAX_DEPTH:
            raise Invalid(ptr, "nodes nested too deep")
        if node["type"] == "ProjectNode":
            rel = node["file"]
            if rel in chain:
                raise Invalid(ptr, "layout %s includes itself" % rel)
            if len(chain) >= MAX_PROJECT_DEPTH:
                raise Invalid(ptr, "layouts nested too deep")
            path = os.path.join(self.res, rel)
            if not os.path.isfile(path):
                raise Invalid(ptr, "layout %s not found" % rel)
            inner = self.validate(path, chain)
            if inner:
                raise Invalid(ptr, "in %s: %s" % (rel, inner))
        for i, child in enumerate(node.get("children", [])):
            self.check_nodes(child, ptr + ["children", i], depth + 1, chain)


def main(argv):
    ap = argparse.ArgumentParser(description="Checks layout files (.csb) by the layout reader's rules.")
    ap.add_argument("--res", help="the folder layout names are relative to (default: the folder above each file's)")
    ap.add_argument("--schema", default=os.path.join(HERE, "csb_schema.json"))
    ap.add_argument("files", nargs="+")
    args = ap.parse_args(argv)
    with open(args.schema, encoding="utf-8") as f:
        schema = Schema(json.load(f))
    bad = 0
    for path in args.files:
        res = args.res or os.path.dirname(os.path.dirname(os.path.abspath(path)))
        v = Validator(res, schema)
        reason = v.validate(path)
        if reason:
            bad += 1
            print("%s: %s" % (v.rel(path), reason))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
