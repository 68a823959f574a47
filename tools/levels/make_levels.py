#!/usr/bin/python3
"""Makes the 432 level maps res/map/<round>_<stage>.map, their report and a contact sheet.

    make_levels.py                 write the maps, tools/levels/report.csv and the sheets
    make_levels.py --check         verify that the committed maps are what the generator makes
    make_levels.py --tool PATH     also run `mahjong-tool stats` on every map for the report

Each stage gets a tile count and a layer count from the difficulty curve (rounds start larger
and end higher than the one before; every round climbs from its first stage to its last) and a
shape from the library, taken in a seeded order per round. The shape is drawn at the size whose
tile count comes nearest the stage's count, trimmed to an even count, and kept only when it fits
the board rules: a grid of at most 36 x 36, a fit scale of at least 0.6 on a 1024 x 576 screen,
no pair split across passes in more than a small share of simulated deals, and no other stage
with the same tiles. Everything is seeded, so the output is the same on every run.
"""

import argparse
import csv
import hashlib
import io
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import board    # noqa: E402
import shapes   # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
MAP_DIR = os.path.join(ROOT, "res", "map")
REPORT = os.path.join(ROOT, "tools", "levels", "report.csv")
OUT = os.path.join(ROOT, "tools", "out")

ROUNDS, STAGES = 6, 72
SEED = 20261223
MIN_FIT = 0.6
SIM_DEALS = 400
MAX_SIM_SPLIT = 0.005          # keep a margin under the 1 % the game's own deal is held to

# Difficulty curve: tiles and layers at the first and the last stage of each round.
TILES_FIRST = [24, 40, 56, 72, 88, 104]
TILES_LAST = [84, 100, 116, 132, 144, 156]
LAYERS_FIRST = [1, 2, 2, 3, 3, 4]
LAYERS_LAST = [3, 4, 4, 5, 5, 6]
FLAT_STAGES = 10               # the first stages of the first round are one layer


def stage_goal(rnd, stage):
    """(tiles, layers) the stage aims at."""
    p = stage / (STAGES - 1)
    # A gentle sawtooth over the straight climb: every sixth stage is a breather.
    ease = p ** 0.9
    tiles = TILES_FIRST[rnd] + (TILES_LAST[rnd] - TILES_FIRST[rnd]) * ease
    if stage % 6 == 5:
        tiles -= 6
    tiles = max(TILES_FIRST[rnd], int(round(tiles / 2.0)) * 2)
    layers = int(round(LAYERS_FIRST[rnd] + (LAYERS_LAST[rnd] - LAYERS_FIRST[rnd]) * p))
    if rnd == 0 and stage < FLAT_STAGES:
        layers = 1
    return tiles, max(1, layers)


# ---------------------------------------------------------------------------------------------
# Candidates

class Design:
    """One way of making tiles: a silhouette or a word, with its variant settings."""

    def __init__(self, name, family, make):
        self.name = name
        self.family = family
        self.make = make          # make(size, layers) -> tiles
        self.cache = {}

    def tiles(self, size, layers):
        key = (size, layers)
        if key not in self.cache:
            self.cache[key] = board.normalise(self.make(size, layers))
        return self.cache[key]


def silhouette_designs():
    designs = []
    for sil in shapes.SILHOUETTES:
        for offset in (False, True):
            name = sil.name + (" (shifted)" if offset else "")
            designs.append(Design(name, sil.name,
                                  lambda size, layers, sil=sil, offset=offset:
                                  sil.build(size, layers, offset)))
    return designs


def word_designs():
    return [Design("word " + w, "word", lambda size, layers, w=w: shapes.build_word(w, layers))
            for w in shapes.WORDS]


SIZES = [round(0.8 + 0.1 * k, 2) for k in range(40)]     # 0.8 .. 4.7 tile heights


def even_count(tiles):
    """Trims one tile from an odd board: a tile nothing rests on, on the mirror axis when the
    board has one there, as high and as central as possible."""
    if len(tiles) % 2 == 0:
        return tiles
    occupied = set(tiles)
    base = [t for t in tiles if t[2] == 0]
    axis2 = min(t[0] for t in base) + max(t[0] for t in base)
    mid2 = min(t[1] for t in base) + max(t[1] for t in base)

    def bears(t):
        x, y, z = t
        return any((x + dx, y + dy, z + 1) in occupied for dx in (-1, 0, 1) for dy in (-1, 0, 1))

    free = [t for t in tiles if not bears(t)]
    free.sort(key=lambda t: (2 * t[0] != axis2, -t[2], abs(2 * t[0] - axis2), abs(2 * t[1] - mid2),
                             t))
    drop = free[0]
    return [t for t in tiles if t != drop]


def signature(tiles):
    t = board.normalise(tiles)
    w = max(p[0] for p in t)
    mirrored = board.normalise([(w - x, y, z) for x, y, z in t])
    return min(tuple(t), tuple(mirrored))


def layer_count(tiles):
    return max(t[2] for t in tiles) + 1


def best_size(design, target, layers):
    """The design's tiles at the size whose count and height come nearest the goal."""
    best = None
    for size in SIZES:
        tiles = design.tiles(size, layers)
        if not tiles:
            continue
        w, h, _ = board.grid_size(tiles)
        if w > board.GRID_MAX or h > board.GRID_MAX or board.worst_fit(tiles) < MIN_FIT:
            break                                    # larger sizes only get wider
        score = abs(len(tiles) - target) + 8 * abs(layer_count(tiles) - layers)
        if best is None or score < best[0]:
            best = (score, size, tiles)
        if len(tiles) > target * 1.3:
            break
        if design.family == "word":
            break                                    # a word has one size
    return best


def make_stage(rnd, stage, designs, used, order):
    """Picks the stage's design and tiles; returns a dict describing the map."""
    target, layers = stage_goal(rnd, stage)
    tolerance = max(4, int(target * 0.12))
    tried = []
    for name in order:
        design = designs[name]
        found = best_size(design, target, layers)
        if not found:
            continue
        _, size, tiles = found
        tiles = even_count(tiles)
        if abs(len(tiles) - target) > tolerance or abs(layer_count(tiles) - layers) > 1:
            continue
        if board.problems(tiles):
            continue
        sig = signature(tiles)
        if sig in used:
            continue
        rate = board.split_rate(tiles, SIM_DEALS, seed=rnd * 1000 + stage)
        tried.append(name)
        if rate > MAX_SIM_SPLIT:
            continue
        used.add(sig)
        return {"round": rnd, "stage": stage, "design": name, "family": design.family,
                "size": size, "tiles": tiles, "target": target, "goal_layers": layers,
                "sim_split": rate}
    raise RuntimeError("no design fits round %d stage %d (goal %d tiles, %d layers; tried %s)"
                       % (rnd, stage, target, layers, ", ".join(tried) or "none"))


def all_designs():
    return {d.name: d for d in silhouette_designs() + word_designs()}


def round_order(rnd):
    """The round's seeded order of designs."""
    names = sorted(all_designs())
    random.Random(SEED + 7919 * rnd).shuffle(names)
    return names


def generate_round(rnd, used=None, log=False):
    """The 72 stages of one round; `used` holds the signatures taken by earlier rounds."""
    designs = all_designs()
    order = round_order(rnd)
    used = set(used or ())
    levels = []
    recent = []
    cursor = 0
    for stage in range(STAGES):
        # Walk the round's order from where the last stage stopped, putting the families of
        # the last few stages at the back, so that neighbours look different.
        rotated = order[cursor:] + order[:cursor]
        fresh = [n for n in rotated if designs[n].family not in recent[-8:]]
        stale = [n for n in rotated if designs[n].family in recent[-8:]]
        level = make_stage(rnd, stage, designs, used, fresh + stale)
        cursor = (order.index(level["design"]) + 1) % len(order)
        recent.append(level["family"])
        levels.append(level)
        if log:
            print("%d_%d %-22s %3d tiles (goal %3d) %d layers fit %.2f split %.3f"
                  % (rnd, stage, level["design"], len(level["tiles"]), level["target"],
                     layer_count(level["tiles"]), board.worst_fit(level["tiles"]),
                     level["sim_split"]), flush=True)
    return levels


def _round_job(rnd):
    return generate_round(rnd)


def generate(log=True, jobs=6):
    """All 432 stages, in round and stage order.

    The rounds are made side by side, each blind to the others; a later round that happens to
    repeat an earlier round's map is then made again knowing every map before it, so the
    result is the same whatever the number of processes.
    """
    from multiprocessing import Pool
    if jobs > 1:
        with Pool(min(jobs, ROUNDS)) as pool:
            rounds = pool.map(_round_job, range(ROUNDS))
    else:
        rounds = [generate_round(r) for r in range(ROUNDS)]
    used = set()
    levels = []
    for rnd, these in enumerate(rounds):
        sigs = [signature(lv["tiles"]) for lv in these]
        if any(sig in used for sig in sigs):
            these = generate_round(rnd, used)
            sigs = [signature(lv["tiles"]) for lv in these]
        used.update(sigs)
        levels.extend(these)
    if log:
        for lv in levels:
            print("%d_%d %-22s %3d tiles (goal %3d) %d layers fit %.2f split %.3f"
                  % (lv["round"], lv["stage"], lv["design"], len(lv["tiles"]), lv["target"],
                     layer_count(lv["tiles"]), board.worst_fit(lv["tiles"]), lv["sim_split"]))
    return levels


# ---------------------------------------------------------------------------------------------
# Output

def map_path(rnd, stage):
    return os.path.join(MAP_DIR, "%d_%d.map" % (rnd, stage))


def write_maps(levels):
    os.makedirs(MAP_DIR, exist_ok=True)
    for lv in levels:
        with open(map_path(lv["round"], lv["stage"]), "wb") as f:
            f.write(board.encode(lv["tiles"]))


def check_maps(levels):
    """Compares the committed maps with the generator's; returns the number of differences."""
    bad = 0
    for lv in levels:
        path = map_path(lv["round"], lv["stage"])
        want = board.encode(lv["tiles"])
        try:
            with open(path, "rb") as f:
                have = f.read()
        except OSError as err:
            print("%s: cannot read (%s)" % (path, err.strerror))
            bad += 1
            continue
        if have != want:
            print("%s: differs from the generator's output" % path)
            bad += 1
    return bad


def tool_stats(tool, levels, seeds):
    """Runs `mahjong-tool stats` over every map (8 processes at most); returns its figures per
    file name, as the tool prints them (one JSON object a line)."""
    import json
    from concurrent.futures import ThreadPoolExecutor

    def run(lv):
        path = map_path(lv["round"], lv["stage"])
        proc = subprocess.run([tool, "stats", path, "--seeds", str(seeds)],
                              capture_output=True, text=True, check=False)
        return lv, proc

    figures = {}
    with ThreadPoolExecutor(max_workers=8) as pool:
        for lv, proc in pool.map(run, levels):
            key = "%d_%d" % (lv["round"], lv["stage"])
            line = proc.stdout.strip().splitlines()[-1] if proc.stdout.strip() else ""
            try:
                figures[key] = json.loads(line)
            except ValueError:
                figures[key] = {"error": (proc.stderr.strip() or line or "no output")[:200]}
    return figures


def write_report(levels, figures):
    fields = ["map", "design", "tiles", "goal_tiles", "layers", "goal_layers", "width",
              "height", "fit_scale", "sim_split_rate", "tool_split_rate", "tool_solvable_rate"]
    buf = io.StringIO()
    out = csv.writer(buf, lineterminator="\n")
    out.writerow(fields)
    for lv in levels:
        key = "%d_%d" % (lv["round"], lv["stage"])
        t = lv["tiles"]
        w, h, layers = board.grid_size(t)
        fig = figures.get(key, {})
        out.writerow([key + ".map", lv["design"], len(t), lv["target"], layers, lv["goal_layers"],
                      w, h, "%.3f" % board.worst_fit(t), "%.4f" % lv["sim_split"],
                      fig.get("split_rate", ""), fig.get("solvable_rate", "")])
    with open(REPORT, "w") as f:
        f.write(buf.getvalue())


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="verify the committed maps")
    ap.add_argument("--tool", help="path of mahjong-tool, for the per-map deal figures")
    ap.add_argument("--seeds", type=int, default=200, help="deals per map for the tool")
    ap.add_argument("--no-sheet", action="store_true", help="skip the contact sheets")
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args()

    levels = generate(log=not args.quiet)
    if args.check:
        bad = check_maps(levels)
        print("%d of %d maps differ" % (bad, len(levels)) if bad else
              "all %d maps match the generator" % len(levels))
        return 1 if bad else 0

    write_maps(levels)
    figures = tool_stats(args.tool, levels, args.seeds) if args.tool else {}
    write_report(levels, figures)
    if not args.no_sheet:
        import sheet
        sheet.write_sheets(levels, OUT)
    return 0


if __name__ == "__main__":
    sys.exit(main())
