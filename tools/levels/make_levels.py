#!/usr/bin/python3
"""Makes the 432 level maps res/map/<round>_<stage>.map, their report and a contact sheet.

    make_levels.py --tool PATH     write the maps, tools/levels/report.md and the contact sheets
                                   (tools/out/levels_round<N>.png); PATH is mahjong-tool, whose
                                   deal of every candidate map decides whether it is kept
    make_levels.py --tool PATH --report
                                   measure the committed maps again: the report and the sheets
    make_levels.py --tool PATH --check
                                   verify that the committed maps are what the generator makes
    make_levels.py --tool PATH --reorder
                                   put the committed maps of each round in order of difficulty
                                   again (the generator's last step), then report as --report
    Without --tool only the generator's own deal simulation judges the maps.

Each stage gets a tile count and a layer count from the difficulty curve (rounds start larger
and end higher than the one before; every round climbs from its first stage to its last) and a
shape from the library, taken in a seeded order per round, no figure more than MAX_FAMILY times
in a round. The shape is drawn at the size whose tile count comes nearest the stage's count,
trimmed to an even count, and kept only when it fits the board rules: a grid of at most 36 x 36,
a fit scale of at least 0.6 on a 1024 x 576 screen, at most MAX_PARTLY of its tiles partly
covered by a tile above (the shapes stack whole tiles squarely, so only a crown tile does
that), and no other stage with the same tiles. A deal splits a pair across passes (and may
leave the board stuck) when a pass finds a single free tile; the simulation names that tile
and `repair` takes it away, and the map is kept only when the simulation and then the game's
own deal (mahjong-tool, seeds 1 to 200) split no more than the bound allows. When no design
comes near the stage's goal, the goal is widened step by step (TIERS). Finally each round is
put in order of difficulty. Everything is seeded, so the output is the same on every run. The
full run takes about an hour on four processes: twenty minutes side by side, the rest in the
single pass that replaces the maps two pieces of a round both made (the pieces of the last
rounds collide often; giving them disjoint designs would save most of it).

The sheets go to tools/out (not committed): one per round with every map drawn as the game
draws it, and levels_families.png with every figure of the library, flat and raised.
"""

import argparse
import collections
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import board    # noqa: E402
import shapes   # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
MAP_DIR = os.path.join(ROOT, "res", "map")
REPORT = os.path.join(ROOT, "tools", "levels", "report.md")
OUT = os.path.join(ROOT, "tools", "out")

ROUNDS, STAGES = 6, 72
SEED = 20261223
MIN_FIT = 0.6
SIM_DEALS = 1000
LOOK_DEALS = 250               # deals that name the tile a repair takes away
MAX_SIM_SPLIT = 0.004          # keep a margin under the 1 % the game's own deal is held to
REPAIR_STEPS = 4
SCREEN_DEALS = 200             # a quick first look that turns away the hopeless candidates
SCREEN_SPLIT = 0.02

# Difficulty curve: tiles and layers at the first and the last stage of each round.
TILES_FIRST = [24, 40, 56, 72, 88, 104]
TILES_LAST = [84, 100, 116, 132, 142, 152]
LAYERS_FIRST = [1, 2, 2, 3, 3, 4]
LAYERS_LAST = [3, 4, 4, 5, 5, 6]
FLAT_STAGES = 10               # the first stages of the first round are one layer
MAX_FAMILY = 6                 # maps of one figure in a round at most
MAX_PARTLY = 0.3               # share of faces a tile above may hide in part, in any map
MEDIAN_PARTLY = 0.1            # ... and in the median map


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

    def __init__(self, name, family, make, one_size=False):
        self.name = name
        self.family = family
        self.make = make          # make(size, layers) -> tiles
        self.one_size = one_size  # drawn at one size only (a word, a drawing)
        self.cache = {}

    def tiles(self, size, layers):
        key = (size, layers)
        if key not in self.cache:
            self.cache[key] = board.normalise(self.make(size, layers))
        return self.cache[key]


# Ways of raising a figure: the name's words, the stacking (None: the figure's own), the cut of
# the raised layers into short pieces and the crown tile (see shapes.Silhouette.build).
TREATMENTS = [("", None, None, False), ("walled", "wall", None, False),
              ("terraced", "terrace", None, False), ("towered", "tower", None, False),
              ("studded", None, "pairs", False), ("crowned", None, None, True)]


def silhouette_designs():
    designs = []
    for sil in shapes.SILHOUETTES:
        one_size = getattr(sil, "one_size", False)
        for phase in ((0,) if one_size else (0, 1)):
            for label, stack, studs, crown in TREATMENTS:
                words = [w for w in (label, "paired" if phase else "") if w]
                name = sil.name + (" (%s)" % ", ".join(words) if words else "")
                designs.append(Design(name, sil.name,
                                      lambda size, layers, sil=sil, phase=phase, stack=stack,
                                      studs=studs, crown=crown:
                                      sil.build(size, layers, phase, stack, studs, crown),
                                      one_size))
    return designs


def word_designs():
    return [Design("word " + w + (" (crowned)" if crown else ""), "word",
                   lambda size, layers, w=w, crown=crown: shapes.build_word(w, layers, crown),
                   True)
            for w in shapes.WORDS for crown in (False, True)]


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


def is_symmetric(tiles):
    t = board.normalise(tiles)
    occupied = set(t)
    return all(mirror_of(p, t) in occupied for p in t)


def layer_count(tiles):
    return max(t[2] for t in tiles) + 1


def mirror_of(tile, tiles):
    """The tile's mirror image across the board's vertical axis (normalised tiles)."""
    width = max(t[0] for t in tiles)
    return (width - tile[0], tile[1], tile[2])


def repair(tiles, symmetric, seed, steps=REPAIR_STEPS):
    """Takes away the tiles that leave a deal stuck with one free tile.

    The deal splits a pair when a pass finds a single free tile: a small stack left last, such
    as a tile straddling three tiles of the layer below. The simulation names the tile that
    stood alone; it goes (with its mirror image on a symmetric board, so the figure stays
    symmetric) and the board is tried again. Returns (tiles, split rate).
    """
    tiles = board.normalise(tiles)
    rate = 1.0
    for _ in range(steps):
        # a short run names the worst tile while the board splits often; the full run decides
        lone = collections.Counter()
        rate = board.split_rate(tiles, LOOK_DEALS, seed=seed, lone=lone)
        if rate <= 3 * MAX_SIM_SPLIT:
            lone = collections.Counter()
            rate = board.split_rate(tiles, SIM_DEALS, seed=seed, lone=lone)
        if rate <= MAX_SIM_SPLIT or not lone:
            return tiles, rate
        worst = lone.most_common(1)[0][0]
        drop = {worst}
        if symmetric:
            twin = mirror_of(worst, tiles)
            occupied = set(tiles)
            bears = any((twin[0] + dx, twin[1] + dy, twin[2] + 1) in occupied
                        for dx in (-1, 0, 1) for dy in (-1, 0, 1))
            if twin in occupied and not bears:
                drop.add(twin)
        tiles = board.normalise(even_count([t for t in tiles if t not in drop]))
    rate = board.split_rate(tiles, SIM_DEALS, seed=seed)
    return tiles, rate


# The same candidate comes up again and again (at later stages, in later tiers): its figures
# depend on its tiles alone, so they are worked out once. The deal simulation is seeded from
# the tiles for the same reason.
_CACHE = {}


def tiles_key(tiles):
    return board.encode(tiles)


def tiles_seed(tiles):
    import zlib
    return zlib.crc32(tiles_key(tiles))


def _cached(kind, tiles, make):
    key = (kind, tiles_key(tiles))
    if key not in _CACHE:
        _CACHE[key] = make()
    return _CACHE[key]


def screen_rate(tiles):
    return _cached("screen", tiles,
                   lambda: board.split_rate(tiles, SCREEN_DEALS, seed=tiles_seed(tiles)))


def cached_repair(tiles, steps):
    return _cached(("repair", steps), tiles,
                   lambda: repair(tiles, is_symmetric(tiles), tiles_seed(tiles), steps))


def cached_tool_accepts(tiles):
    return _cached("tool", tiles, lambda: tool_accepts(tiles))


def best_sizes(design, target, layers, count=1):
    """The design's tiles at the sizes whose count and height come nearest the goal, best
    first: a list of (score, size, tiles)."""
    found = []
    for size in SIZES:
        tiles = design.tiles(size, layers)
        if not tiles:
            continue
        w, h, _ = board.grid_size(tiles)
        if w > board.GRID_MAX or h > board.GRID_MAX or board.worst_fit(tiles) < MIN_FIT:
            break                                    # larger sizes only get wider
        score = abs(len(tiles) - target) + 8 * abs(layer_count(tiles) - layers)
        if not any(f[2] == tiles for f in found):
            found.append((score, size, tiles))
        if len(tiles) > target * 1.3:
            break
        if design.one_size:
            break
    found.sort(key=lambda f: (f[0], f[1]))
    return found[:count]


# Tries made for a stage, each more lenient than the one before, used only when the earlier
# ones find nothing: (share of the tile goal the count may miss by, layers it may miss by,
# sizes of each design to try, repair steps).
TIERS = [(0.12, 1, 1, 8), (0.16, 1, 3, 12), (0.25, 2, 4, 16), (0.4, 3, 8, 20)]


def make_stage(rnd, stage, designs, used, order):
    """Picks the stage's design and tiles; returns a dict describing the map."""
    target, layers = stage_goal(rnd, stage)
    for share, layer_slack, sizes, steps in TIERS:
        level = _make_stage(rnd, stage, designs, used, order, target, layers,
                            max(4, int(target * share)), layer_slack, sizes, steps)
        if level:
            return level
    raise RuntimeError("no design fits round %d stage %d (goal %d tiles, %d layers)"
                       % (rnd, stage, target, layers))


def _make_stage(rnd, stage, designs, used, order, target, layers, tolerance, layer_slack,
                sizes, steps):
    def near(tiles):
        return (abs(len(tiles) - target) <= tolerance
                and abs(layer_count(tiles) - layers) <= layer_slack)

    def candidates():
        for name in order:
            for _, size, tiles in best_sizes(designs[name], target, layers, sizes):
                yield name, size, even_count(tiles)

    def accept(name, size, judged):
        tiles, rate = judged
        sig = signature(tiles)
        if sig in used:
            return None
        used.add(sig)
        return {"round": rnd, "stage": stage, "design": describe(name, tiles),
                "family": designs[name].family,
                "size": size, "tiles": tiles, "target": target, "goal_layers": layers,
                "sim_split": rate}

    # The cheap tests run here, in order; the costly ones (the deal simulations, the repair and
    # the game's own deal) run on a chunk of candidates side by side when a pool is open, and the
    # first candidate of the order that passes is taken, exactly as one by one.
    it = candidates()
    while True:
        chunk = []
        for name, size, tiles in it:
            if not near(tiles) or board.problems(tiles) or signature(tiles) in used:
                continue
            chunk.append((name, size, tiles))
            if len(chunk) >= (POOL_CHUNK if POOL else 1):
                break
        if not chunk:
            return None
        job = [(tiles, steps, target, tolerance, layers, layer_slack) for _, _, tiles in chunk]
        judged = POOL.map(_judge, job, chunksize=1) if POOL else [_judge(j) for j in job]
        for (name, size, _), result in zip(chunk, judged):
            if result:
                level = accept(name, size, result)
                if level:
                    return level


def _judge(job):
    """The costly tests of one candidate, which depend on its tiles alone: (tiles after the
    repair, simulated split rate) when it passes them, else None."""
    tiles, steps, target, tolerance, layers, layer_slack = job
    if screen_rate(tiles) > SCREEN_SPLIT:
        return None
    tiles, rate = cached_repair(tiles, steps)
    if rate > MAX_SIM_SPLIT:
        return None
    if abs(len(tiles) - target) > tolerance or abs(layer_count(tiles) - layers) > layer_slack:
        return None
    if board.problems(tiles) or board.partly_covered_share(tiles) > MAX_PARTLY:
        return None
    if TOOL and not cached_tool_accepts(tiles):
        return None
    return tiles, rate


POOL = None                    # worker processes that judge candidates in the single pass
POOL_CHUNK = 12


def describe(name, tiles):
    """The design's name without the treatments the map does not show: a flat map is neither
    walled, terraced nor studded, and a map whose crown tile was trimmed is not crowned."""
    base, _, rest = name.partition(" (")
    words = [w for w in rest.rstrip(")").split(", ") if w]
    if layer_count(tiles) == 1:
        words = [w for w in words if w not in ("walled", "terraced", "towered", "studded", "crowned")]
    if not board.partly_covered(tiles):
        words = [w for w in words if w != "crowned"]
    return base + (" (%s)" % ", ".join(words) if words else "")


TOOL = None                    # mahjong-tool, when given: the game's own deal judges each map
TOOL_SEEDS = 200
TOOL_MAX_SPLIT = 1             # deals of TOOL_SEEDS that may split a pair (the bound is 1 %)


def parse_stats_line(line):
    """Figures of one `mahjong-tool stats` line: {"tiles": N, "split": S, ...}, or {"error": R}."""
    fields = line.rstrip("\n").split("\t")
    out = {}
    for f in fields[1:]:
        key, _, value = f.partition("=")
        if key == "error":
            return {"error": value}
        try:
            out[key] = float(value) if "." in value else int(value)
        except ValueError:
            out[key] = value
    return out


def tool_accepts(tiles):
    """Deals the map TOOL_SEEDS times with the game's own code, each deal as its number makes
    it (a play moves on from a deal it cannot prove to the next number; such deals are to be
    rare); true when at most TOOL_MAX_SPLIT deals split a pair across passes. Every other deal
    can be cleared by construction (it was placed as a clearing of the board), so the solver
    is not run here: the report runs it on the chosen maps."""
    import tempfile
    with tempfile.NamedTemporaryFile(suffix=".map", delete=False) as f:
        f.write(board.encode(tiles))
        path = f.name
    try:
        proc = subprocess.run([TOOL, "stats", path, "--raw", "--seeds", str(TOOL_SEEDS),
                               "--jobs", "1", "--limit", "1"],
                              capture_output=True, text=True, check=False)
    finally:
        os.unlink(path)
    fig = parse_stats_line(proc.stdout.strip().splitlines()[-1]) if proc.stdout.strip() else {}
    return proc.returncode == 0 and fig.get("split", TOOL_SEEDS) <= TOOL_MAX_SPLIT


def all_designs():
    return {d.name: d for d in silhouette_designs() + word_designs()}


def round_order(rnd):
    """The round's seeded order of designs."""
    names = sorted(all_designs())
    random.Random(SEED + 7919 * rnd).shuffle(names)
    return names


def open_designs(order, designs, counts, cap):
    """The designs of `order` whose figure has fewer than `cap` maps in `counts`."""
    return [n for n in order if counts[designs[n].family] < cap]


def generate_round(rnd, used=None, log=False, first=0, last=STAGES, cap=MAX_FAMILY):
    """Stages first..last-1 of one round, no figure more than `cap` times; `used` holds the
    signatures taken already."""
    designs = all_designs()
    order = round_order(rnd)
    used = set(used or ())
    levels = []
    recent = []
    counts = collections.Counter()
    cursor = (first * 7) % len(order)
    for stage in range(first, last):
        # Walk the round's order from where the last stage stopped, putting the families of
        # the last few stages at the back, so that neighbours look different; a figure with
        # its share of the round's maps already is left out.
        rotated = open_designs(order[cursor:] + order[:cursor], designs, counts, cap)
        fresh = [n for n in rotated if designs[n].family not in recent[-8:]]
        stale = [n for n in rotated if designs[n].family in recent[-8:]]
        level = make_stage(rnd, stage, designs, used, fresh + stale)
        counts[level["family"]] += 1
        cursor = (order.index(level["design"]) + 1) % len(order)
        recent.append(level["family"])
        levels.append(level)
        if log:
            print("%d_%d %-22s %3d tiles (goal %3d) %d layers fit %.2f split %.3f"
                  % (rnd, stage, level["design"], len(level["tiles"]), level["target"],
                     layer_count(level["tiles"]), board.worst_fit(level["tiles"]),
                     level["sim_split"]), flush=True)
    return levels


def _round_job(job):
    rnd, first, last, cap = job
    return generate_round(rnd, log=os.environ.get("LEVELS_PROGRESS") == "1", first=first,
                          last=last, cap=cap)


def round_jobs():
    """The work in pieces that can run side by side, (round, first stage, end, figure cap):
    the last rounds, whose maps are the slowest to find, in pieces, started first. The pieces
    of a round share its MAX_FAMILY maps a figure, the later stages getting the larger share:
    only the widest figures hold the tiles of the hardest stages."""
    half, quarter = STAGES // 2, 3 * STAGES // 4
    jobs = [(ROUNDS - 1, half, quarter, 2), (ROUNDS - 1, quarter, STAGES, 2),
            (ROUNDS - 1, 0, half, MAX_FAMILY - 4)]
    for rnd in (ROUNDS - 2, ROUNDS - 3):
        jobs += [(rnd, half, STAGES, 4), (rnd, 0, half, MAX_FAMILY - 4)]
    jobs += [(rnd, 0, STAGES, MAX_FAMILY) for rnd in reversed(range(ROUNDS - 3))]
    return jobs


LAYER_WEIGHT = 0.25            # a layer more plays about as hard as a quarter more tiles
PART_SPAN = 0.08               # neighbours of one figure are parted within this much difficulty


def difficulty(lv):
    """How hard a map plays: its tiles, weighted up for every layer above the first (each
    layer hides more of the board and orders more of the play)."""
    return len(lv["tiles"]) * (1 + LAYER_WEIGHT * (layer_count(lv["tiles"]) - 1))


def by_difficulty(levels):
    """The stages of one round renumbered from the easiest map to the hardest, so the round
    climbs steadily; two maps of the same figure next to each other are parted by moving the
    next different one forward, when it plays about as hard (within PART_SPAN). The easiest
    map stays first and the hardest last."""
    order = sorted(levels, key=lambda lv: (difficulty(lv), lv["design"], signature(lv["tiles"])))
    for i in range(1, len(order) - 1):
        if order[i]["family"] != order[i - 1]["family"]:
            continue
        for j in range(i + 1, min(i + 4, len(order) - 1)):
            if difficulty(order[j]) > (1 + PART_SPAN) * difficulty(order[i]):
                break
            if order[j]["family"] != order[i - 1]["family"]:
                order.insert(i, order.pop(j))
                break
    out = []
    for stage, lv in enumerate(order):
        lv = dict(lv)
        lv["stage"] = stage
        out.append(lv)
    return out


def variant(tiles, taken, tries=12):
    """The map less one pair of tiles from its top (a tile and its mirror image on a symmetric
    board), when that passes every test a new map passes and its signature is not in `taken`:
    (tiles, simulated split rate), or None."""
    tiles = board.normalise(tiles)
    occupied = set(tiles)

    def bears(t):
        x, y, z = t
        return any((x + dx, y + dy, z + 1) in occupied for dx in (-1, 0, 1) for dy in (-1, 0, 1))

    top = sorted((t for t in tiles if not bears(t)), key=lambda t: (-t[2], t))
    symmetric = is_symmetric(tiles)
    pairs = []
    for i, t in enumerate(top):
        twin = mirror_of(t, tiles) if symmetric else None
        if twin is None or twin == t or twin not in top:
            twin = top[i + 1] if i + 1 < len(top) else None
        if twin is None:
            continue
        pair = tuple(sorted((t, twin)))
        if pair not in pairs:
            pairs.append(pair)
    others = []
    for pair in pairs[:tries]:
        other = board.normalise([t for t in tiles if t not in pair])
        if board.problems(other) or board.partly_covered_share(other) > MAX_PARTLY:
            continue
        if signature(other) not in taken:
            others.append(other)
    judged = POOL.map(_judge_variant, others, chunksize=1) if POOL else map(_judge_variant, others)
    for other, rate in zip(others, judged):
        if rate is not None:
            return other, rate
    return None


def _judge_variant(tiles):
    """The simulated split rate of a variant that passes the deal tests, else None."""
    rate = board.split_rate(tiles, SIM_DEALS, seed=tiles_seed(tiles))
    if rate > MAX_SIM_SPLIT or (TOOL and not tool_accepts(tiles)):
        return None
    return rate


MAX_JOBS = 6                   # worker processes at most: the machine is shared


def generate(log=True, jobs=MAX_JOBS):
    """All 432 stages, in round and stage order.

    The rounds are made side by side, each blind to the others; a stage of a later round that
    happens to repeat an earlier round's map then takes a variant of it (or is made again)
    knowing every map before it, so the result is the same whatever the number of processes.
    That single pass has the same workers judge its candidates, a chunk at a time, and takes
    the first of the order that passes, as one process would. Each round is finally put in
    order of difficulty.
    """
    global POOL
    import multiprocessing
    pieces = round_jobs()
    jobs = max(1, min(jobs, MAX_JOBS))
    # forked, so that the workers see TOOL as the command line set it
    pool = multiprocessing.get_context("fork").Pool(jobs) if jobs > 1 else None
    try:
        done = (pool.map(_round_job, pieces, chunksize=1) if pool
                else [_round_job(p) for p in pieces])
        POOL = pool
        return _settle(done, pieces, log)
    finally:
        POOL = None
        if pool:
            pool.close()
            pool.join()


def _settle(done, pieces, log):
    """The pieces' maps put together: repeats of an earlier map replaced, rounds ordered."""
    rounds = [[] for _ in range(ROUNDS)]
    for (rnd, _, _, _), these in zip(pieces, done):
        rounds[rnd].extend(these)
    for these in rounds:
        these.sort(key=lambda lv: lv["stage"])
    used = set()
    levels = []
    designs = all_designs()
    for rnd, these in enumerate(rounds):
        mine = {signature(lv["tiles"]) for lv in these}
        counts = collections.Counter(lv["family"] for lv in these)
        kept = []
        for lv in these:
            sig = signature(lv["tiles"])
            if sig in used:
                # an earlier round has this map: the stage takes it less a pair of top tiles,
                # or failing that is made again, knowing every map of the earlier rounds and
                # of this one
                other = variant(lv["tiles"], used | mine)
                if other:
                    lv = dict(lv, tiles=other[0], sim_split=other[1],
                              design=describe(lv["design"], other[0]))
                else:
                    counts[lv["family"]] -= 1
                    lv = make_stage(rnd, lv["stage"], designs, used | mine,
                                    open_designs(round_order(rnd), designs, counts, MAX_FAMILY))
                    counts[lv["family"]] += 1
                if log:
                    print("%d_%d repeated an earlier round's map: now %s, %d tiles"
                          % (rnd, lv["stage"], lv["design"], len(lv["tiles"])), flush=True)
                sig = signature(lv["tiles"])
                mine.add(sig)
            used.add(sig)
            kept.append(lv)
        levels.extend(by_difficulty(kept))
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


MANIFEST = os.path.join(ROOT, "tools", "levels", "levels.tsv")


def write_maps(levels):
    os.makedirs(MAP_DIR, exist_ok=True)
    for lv in levels:
        with open(map_path(lv["round"], lv["stage"]), "wb") as f:
            f.write(board.encode(lv["tiles"]))
    with open(MANIFEST, "w") as f:
        f.write("".join("%d_%d\t%s\t%s\n" % (lv["round"], lv["stage"], lv["design"],
                                                lv["family"]) for lv in levels))


def read_maps():
    """The maps in res/map, named by the manifest the generator wrote beside them."""
    names = {}
    if os.path.exists(MANIFEST):
        with open(MANIFEST) as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if len(parts) == 3:
                    names[parts[0]] = (parts[1], parts[2])
    levels = []
    for rnd in range(ROUNDS):
        for stage in range(STAGES):
            key = "%d_%d" % (rnd, stage)
            with open(map_path(rnd, stage), "rb") as f:
                tiles = board.normalise(board.decode(f.read()))
            design, family = names.get(key, ("(not recorded)", "?"))
            levels.append({"round": rnd, "stage": stage, "design": design, "family": family,
                           "tiles": tiles, "sim_split": board.split_rate(tiles, SIM_DEALS,
                                                                           seed=tiles_seed(tiles))})
    return levels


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


def tool_stats(tool, levels, seeds, jobs=4):
    """Runs `mahjong-tool stats` over every map in one call; returns its figures per map."""
    paths = [map_path(lv["round"], lv["stage"]) for lv in levels]
    proc = subprocess.run([tool, "stats", "--raw"] + paths + ["--seeds", str(seeds),
                                                            "--jobs", str(jobs)],
                          capture_output=True, text=True, check=False)
    figures = {}
    for line in proc.stdout.splitlines():
        name = os.path.basename(line.split("\t", 1)[0])
        if name.endswith(".map"):
            figures[name[:-4]] = parse_stats_line(line)
    return figures


def out_of_bounds(lv, fig):
    """Every way the map misses the level bounds, as short texts."""
    t = lv["tiles"]
    w, h, _ = board.grid_size(t)
    out = []
    if w > board.GRID_MAX or h > board.GRID_MAX:
        out.append("grid %d x %d" % (w, h))
    if board.worst_fit(t) < MIN_FIT:
        out.append("fit %.3f" % board.worst_fit(t))
    if board.partly_covered_share(t) > MAX_PARTLY:
        out.append("partly covered %.0f %%" % (100 * board.partly_covered_share(t)))
    if "error" in fig:
        out.append("tool: " + fig["error"])
    elif fig:
        seeds = fig.get("seeds", 1)
        if fig.get("split", 0) > 0.01 * seeds:
            out.append("split %d/%d" % (fig["split"], seeds))
        if fig.get("solvable", 0) < 0.99 * seeds:
            out.append("solvable %d/%d" % (fig["solvable"], seeds))
    return out


def median(values):
    v = sorted(values)
    n = len(v)
    return (v[n // 2] + v[(n - 1) // 2]) / 2.0 if v else 0.0


def write_report(levels, figures):
    """tools/levels/report.md: the bounds, a summary and one line per map."""
    rows = []
    shares = sorted(board.partly_covered_share(lv["tiles"]) for lv in levels)
    worst_fit, worst_split, worst_solvable = 9.0, 0.0, 1.0
    failing = []
    for lv in levels:
        key = "%d_%d" % (lv["round"], lv["stage"])
        t = lv["tiles"]
        w, h, layers = board.grid_size(t)
        fig = figures.get(key, {})
        fit = board.worst_fit(t)
        worst_fit = min(worst_fit, fit)
        split = solvable = ""
        if "seeds" in fig:
            sr = fig["split"] / fig["seeds"]
            so = fig["solvable"] / fig["seeds"]
            worst_split, worst_solvable = max(worst_split, sr), min(worst_solvable, so)
            split, solvable = "%.1f %%" % (100 * sr), "%.1f %%" % (100 * so)
        bad = out_of_bounds(lv, fig)
        if bad:
            failing.append("%s: %s" % (key, ", ".join(bad)))
        rows.append("| %s | %s | %d | %d | %d x %d | %.3f | %.0f %% | %.1f %% | %s | %s | %s |"
                    % (key, lv["design"], len(t), layers, w, h, fit,
                       100 * board.partly_covered_share(t), 100 * lv["sim_split"],
                       split, solvable, "; ".join(bad) or "ok"))
    if median(shares) > MEDIAN_PARTLY:
        failing.append("all maps: median partly covered %.1f %%" % (100 * median(shares)))
    seeds = next((f["seeds"] for f in figures.values() if "seeds" in f), 0)
    head = ["# Level maps", "",
            "Made by `tools/levels/make_levels.py`; do not edit by hand.", "",
            "Bounds for every map: grid at most %d x %d, fit scale at least %.1f on a 1024 x 576 "
            "screen, at most 1 %% of deals splitting a pair across passes and at least 99 %% of "
            "deals clearable by the solver." % (board.GRID_MAX, board.GRID_MAX, MIN_FIT), "",
            "Partly covered: the share of tiles whose face a tile above hides in part (a "
            "quarter, a half or three quarters) at the start of a play; at most %.0f %% in any "
            "map and %.0f %% in the median map." % (100 * MAX_PARTLY, 100 * MEDIAN_PARTLY), "",
            "Partly covered over the %d maps: median %.1f %%, 90th percentile %.1f %%, worst "
            "%.1f %%; %d maps have none." % (len(shares), 100 * median(shares),
                                            100 * shares[min(len(shares) - 1,
                                                             int(0.9 * len(shares)))],
                                            100 * shares[-1], sum(1 for v in shares if v == 0)),
            ""]
    if seeds:
        head += ["Deal figures: `mahjong-tool stats --raw --seeds %d` (the game's own deal of the "
                 "numbers 1 to %d, each as its number makes it; a play moves on from a deal it "
                 "cannot prove clearable to the next number, so every deal shown clears). "
                 "Simulated split: the generator's own estimate over %d deals." %
                 (seeds, seeds, SIM_DEALS), "",
                 "Summary: %d maps, smallest fit %.3f, highest split rate %.1f %%, lowest "
                 "solvable rate %.1f %%, %d maps out of bounds." %
                 (len(levels), worst_fit, 100 * worst_split, 100 * worst_solvable, len(failing)),
                 ""]
    else:
        head += ["No deal figures: the report was made without `--tool`.", ""]
    head += round_summary(levels, figures)
    head += ["| map | design | tiles | layers | grid | fit | partly covered | sim. split | split | "
             "solvable | bounds |", "|---|---|---|---|---|---|---|---|---|---|---|"]
    with open(REPORT, "w") as f:
        f.write("\n".join(head + rows) + "\n")
    return failing


def round_summary(levels, figures):
    """One line per round: its tiles, layers and difficulty from the first map to the last,
    the figure it uses most, its partly covered faces and its deal figures."""
    out = ["By round (difficulty: tiles weighted by %.2f for every layer above the first; a "
           "round climbs from its first map to its last):" % LAYER_WEIGHT, "",
           "| round | maps | tiles | layers | difficulty first, median, last | figures | "
           "most used figure | partly covered median, worst | lowest solvable |",
           "|---|---|---|---|---|---|---|---|---|"]
    for rnd in range(ROUNDS):
        these = sorted((lv for lv in levels if lv["round"] == rnd), key=lambda lv: lv["stage"])
        if not these:
            continue
        tiles = [len(lv["tiles"]) for lv in these]
        layers = [layer_count(lv["tiles"]) for lv in these]
        hard = [difficulty(lv) for lv in these]
        fams = collections.Counter(lv["family"] for lv in these)
        family, most = fams.most_common(1)[0]
        shares = [board.partly_covered_share(lv["tiles"]) for lv in these]
        solv = [f["solvable"] / f["seeds"] for f in
                (figures.get("%d_%d" % (rnd, lv["stage"]), {}) for lv in these) if "seeds" in f]
        out.append("| %d | %d | %d to %d | %d to %d | %.0f, %.0f, %.0f | %d | %s x %d | "
                   "%.1f %%, %.1f %% | %s |"
                   % (rnd + 1, len(these), min(tiles), max(tiles), min(layers), max(layers),
                      hard[0], median(hard), hard[-1], len(fams), family, most,
                      100 * median(shares), 100 * max(shares),
                      "%.1f %%" % (100 * min(solv)) if solv else "-"))
    return out + [""]


def family_figures(tiles=50):
    """Every figure once, for the family sheet: flat at the size nearest `tiles` tiles, and
    the same size raised four layers high."""
    figures = []
    for sil in shapes.SILHOUETTES:
        sizes = [None] if getattr(sil, "one_size", False) else SIZES
        flat = min((sil.build(s, 1) for s in sizes), key=lambda t: (abs(len(t) - tiles), len(t)))
        size = next(s for s in sizes if sil.build(s, 1) == flat)
        figures.append((sil.name, flat, sil.build(size, 4, crown=True)))
    for w in shapes.WORDS:
        figures.append(("word " + w, shapes.build_word(w, 1), shapes.build_word(w, 3, True)))
    return figures


def write_sheets(levels):
    import sheet
    sheet.write_sheets(levels, OUT)
    sheet.write_family_sheet(family_figures(), OUT)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="verify the committed maps")
    ap.add_argument("--report", action="store_true",
                    help="only measure the committed maps: the report and the sheets")
    ap.add_argument("--reorder", action="store_true",
                    help="renumber the committed maps of each round by difficulty, then report")
    ap.add_argument("--tool", help="path of mahjong-tool, for the per-map deal figures")
    ap.add_argument("--seeds", type=int, default=200, help="deals per map for the tool")
    ap.add_argument("--jobs", type=int, default=MAX_JOBS,
                    help="worker processes (at most %d); the maps do not depend on it" % MAX_JOBS)
    ap.add_argument("--no-sheet", action="store_true", help="skip the contact sheets")
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args()

    global TOOL
    TOOL = os.path.abspath(args.tool) if args.tool else None
    if args.report or args.reorder:
        levels = read_maps()
        if args.reorder:
            levels = [lv for rnd in range(ROUNDS)
                      for lv in by_difficulty([m for m in levels if m["round"] == rnd])]
            write_maps(levels)
        figures = tool_stats(TOOL, levels, args.seeds) if TOOL else {}
        failing = write_report(levels, figures)
        if not args.no_sheet:
            write_sheets(levels)
        for line in failing:
            print("out of bounds: " + line)
        return 1 if failing else 0
    levels = generate(log=not args.quiet, jobs=args.jobs)
    if args.check:
        bad = check_maps(levels)
        print("%d of %d maps differ" % (bad, len(levels)) if bad else
              "all %d maps match the generator" % len(levels))
        return 1 if bad else 0

    write_maps(levels)
    figures = tool_stats(TOOL, levels, args.seeds) if TOOL else {}
    failing = write_report(levels, figures)
    if not args.no_sheet:
        write_sheets(levels)
    for line in failing:
        print("out of bounds: " + line)
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main())
