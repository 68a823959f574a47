#!/usr/bin/python3
"""Regenerates the game's tile sets, backgrounds, particle effects, sounds and icons.

    tools/art/make_art.py                 everything, into res/, web/icons/ and dist/icons/
    tools/art/make_art.py tiles effects   only those parts
    tools/art/make_art.py --out DIR       write into DIR instead of res/ (icons go to DIR/web-icons)
    tools/art/make_art.py --no-review     skip the review pictures in tools/out/

Needs Debian's python3-pil, python3-numpy, python3-fonttools, librsvg2-bin, sox, lame and the
Noto fonts (fonts-noto-core, fonts-noto-cjk). The output is deterministic and committed, so the
game and its tests need none of these. The inputs and their licences are listed by hand in
res/LICENSES.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from common import RES, ROOT  # noqa: E402

PARTS = ["tiles", "backgrounds", "effects", "sounds", "icons"]


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("parts", nargs="*", help="parts to build: %s (default: all)" % ", ".join(PARTS))
    ap.add_argument("--out", default=None, help="resource folder to write (default: res/)")
    ap.add_argument("--no-review", action="store_true", help="skip the contact sheets in tools/out/")
    args = ap.parse_args(argv)
    parts = args.parts or PARTS
    unknown = [p for p in parts if p not in PARTS]
    if unknown:
        ap.error("unknown part: %s" % ", ".join(unknown))
    res = os.path.abspath(args.out) if args.out else RES
    icons = os.path.join(res, "web-icons") if args.out else os.path.join(ROOT, "web", "icons")
    desktop_icons = os.path.join(res, "desktop-icons") if args.out else os.path.join(ROOT, "dist", "icons")
    review = not args.no_review

    for part in parts:
        print("make_art:", part, flush=True)
        if part == "tiles":
            import tiles
            tiles.build(res, review)
        elif part == "backgrounds":
            import backgrounds
            backgrounds.build(res, review)
        elif part == "effects":
            import effects
            effects.build(res, review)
        elif part == "sounds":
            import sounds
            sounds.build(res)
        elif part == "icons":
            import icons as icon_mod
            icon_mod.build(res, icons, desktop_icons)
    return 0


if __name__ == "__main__":
    sys.exit(main())
