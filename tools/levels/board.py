"""Board geometry of a level map, as the game sees it.

A map is a set of tile centres (x, y, z) on the half-tile grid: a tile covers the two columns
x, x + 1 and the two rows y, y + 1 of its layer. This module holds what the pipeline needs to
judge a map before it is written: the binary file format, the overlap and support rules, the
board's fit on the screen and a simulation of the game's deal, which tells how often a deal has
to split a pair across two passes (the only way a dealt board can end stuck).
"""

import random
import struct

GRID_MAX = 36                 # the reader keeps one layer of 36 x 36 bytes
MAX_TILES = 400               # the deal handles at most 200 pairs

# Board geometry in design units.
UNIT_X, UNIT_Y = 43, 58       # one grid unit
LAYER_DX, LAYER_DY = -9, 8    # each layer is drawn 9 left and 8 up
TILE_W, TILE_H = 95, 124      # the tile box the fit adds to the extent


# ---------------------------------------------------------------------------------------------
# File format

def normalise(tiles):
    """Moves the tiles so that the smallest x, y and z are 0; returns a sorted list."""
    if not tiles:
        return []
    mx = min(t[0] for t in tiles)
    my = min(t[1] for t in tiles)
    mz = min(t[2] for t in tiles)
    return sorted((x - mx, y - my, z - mz) for x, y, z in tiles)


def grid_size(tiles):
    """(W, H, L) of the tightest grid holding normalised tiles."""
    return (max(t[0] for t in tiles) + 1, max(t[1] for t in tiles) + 1,
            max(t[2] for t in tiles) + 1)


def encode(tiles):
    """The bytes of a map file: header W, H, 0, L, then L layers of H rows of W bytes."""
    tiles = normalise(tiles)
    w, h, layers = grid_size(tiles)
    grid = bytearray(w * h * layers)
    for x, y, z in tiles:
        grid[(z * h + y) * w + x] = 1
    return struct.pack("<4i", w, h, 0, layers) + bytes(grid)


def decode(data):
    """Tiles of a map file; raises ValueError naming what is wrong."""
    if len(data) < 16:
        raise ValueError("file shorter than its 16-byte header")
    w, h, _unused, layers = struct.unpack_from("<4i", data, 0)
    if not (1 <= w <= GRID_MAX and 1 <= h <= GRID_MAX):
        raise ValueError("grid %d x %d outside 1..%d" % (w, h, GRID_MAX))
    if layers < 1:
        raise ValueError("layer count %d below 1" % layers)
    if len(data) < 16 + w * h * layers:
        raise ValueError("layers run past the end of the file")
    tiles = []
    for z in range(layers):
        for y in range(h):
            row = 16 + (z * h + y) * w
            for x in range(w):
                if data[row + x] == 1:
                    tiles.append((x, y, z))
    return tiles


# ---------------------------------------------------------------------------------------------
# Structure rules

def overlaps(a, b):
    """True when two tiles of one layer share a grid cell."""
    return a[2] == b[2] and abs(a[0] - b[0]) < 2 and abs(a[1] - b[1]) < 2


def supported(tile, occupied):
    """True when every grid cell under the tile is covered by a tile of the layer below."""
    x, y, z = tile
    if z == 0:
        return True
    for cx in (x, x + 1):
        for cy in (y, y + 1):
            if not any((cx - ox, cy - oy, z - 1) in occupied for ox in (0, 1) for oy in (0, 1)):
                return False
    return True


def problems(tiles):
    """Every reason the map is not a well-formed board, as short texts (empty when fine)."""
    out = []
    tiles = normalise(tiles)
    if not tiles:
        return ["no tiles"]
    occupied = set(tiles)
    if len(occupied) != len(tiles):
        out.append("a position is marked twice")
    w, h, layers = grid_size(tiles)
    if w > GRID_MAX or h > GRID_MAX:
        out.append("grid %d x %d exceeds %d" % (w, h, GRID_MAX))
    if len(tiles) % 2:
        out.append("odd tile count %d" % len(tiles))
    if len(tiles) > MAX_TILES:
        out.append("%d tiles exceed %d" % (len(tiles), MAX_TILES))
    for z in range(layers):
        if not any(t[2] == z for t in tiles):
            out.append("layer %d is empty" % z)
    for x, y, z in tiles:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if (dx, dy) > (0, 0) and (x + dx, y + dy, z) in occupied:
                    out.append("tiles at (%d,%d,%d) and (%d,%d,%d) overlap"
                               % (x, y, z, x + dx, y + dy, z))
        if not supported((x, y, z), occupied):
            out.append("tile at (%d,%d,%d) is not resting on the layer below" % (x, y, z))
    return out


# ---------------------------------------------------------------------------------------------
# Fit on the screen

def fit_scale(tiles, screen_w=1024, screen_h=576, integer_origin=False):
    """The scale the board gets when it is fitted to a screen, by the board's layout rule.

    The extent runs between the tile centres (truncated toward zero) and starts from
    min = (1472, 1032), max = (0, 0), so it always reaches the board centre; one tile box is
    added and 40 units of margin are kept on each side. Never above 1.
    """
    tiles = normalise(tiles)
    w, h, _ = grid_size(tiles)
    if integer_origin:
        ox, oy = -((UNIT_X * w - UNIT_X) // 2), -((UNIT_Y * h - UNIT_Y) // 2)
    else:
        ox, oy = -(UNIT_X * w - UNIT_X) / 2.0, -(UNIT_Y * h - UNIT_Y) / 2.0
    min_x, max_x, min_y, max_y = 1472, 0, 1032, 0
    for x, y, z in tiles:
        vx = int(ox + UNIT_X * x + LAYER_DX * z)
        vy = int(oy + UNIT_Y * y + LAYER_DY * z)
        min_x, max_x = min(min_x, vx), max(max_x, vx)
        min_y, max_y = min(min_y, vy), max(max_y, vy)
    sx = (screen_w - 80) / (max_x - min_x + TILE_W)
    sy = (screen_h - 80) / (max_y - min_y + TILE_H)
    return min(1.0, sx, sy)


def worst_fit(tiles):
    """The smaller fit of the two readings of the origin (float or integer halving)."""
    return min(fit_scale(tiles), fit_scale(tiles, integer_origin=True))


# ---------------------------------------------------------------------------------------------
# Neighbours and the deal

class Links:
    """Neighbour lists of every tile, in the game's order of tiles (layer, column, row down)."""

    def __init__(self, tiles):
        tiles = normalise(tiles)
        _, h, _ = grid_size(tiles)
        # The board appends layer by layer, column by column, rows from the top down.
        self.tiles = sorted(tiles, key=lambda t: (t[2], t[0], h - 1 - t[1]))
        index = {t: i for i, t in enumerate(self.tiles)}
        n = len(self.tiles)
        self.left = [[] for _ in range(n)]
        self.right = [[] for _ in range(n)]
        self.top = [[] for _ in range(n)]
        self.under = [[] for _ in range(n)]
        for i, (x, y, z) in enumerate(self.tiles):
            for dy in (-1, 0, 1):
                j = index.get((x - 2, y + dy, z))
                if j is not None:
                    self.left[i].append(j)
                j = index.get((x + 2, y + dy, z))
                if j is not None:
                    self.right[i].append(j)
                for dx in (-1, 0, 1):
                    j = index.get((x + dx, y + dy, z + 1))
                    if j is not None:
                        self.top[i].append(j)
                    j = index.get((x + dx, y + dy, z - 1))
                    if j is not None:
                        self.under[i].append(j)

    def free_at_start(self):
        return [i for i in range(len(self.tiles))
                if not self.top[i] and (not self.left[i] or not self.right[i])]


def simulate_deal(links, rng, lone=None):
    """Runs the game's placement passes once; returns the number of passes that found fewer
    than two free tiles while tiles were still waiting for a kind. When `lone` is a Counter,
    the tile that stood alone in such a pass is counted in it."""
    n = len(links.tiles)
    n_top = [len(v) for v in links.top]
    n_left = [len(v) for v in links.left]
    n_right = [len(v) for v in links.right]
    placed = [False] * n
    free = set(links.free_at_start())
    remaining = n
    short_passes = 0

    def recheck(j):
        if not placed[j] and n_top[j] == 0 and (n_left[j] == 0 or n_right[j] == 0):
            free.add(j)

    while remaining > 0:
        pool = sorted(free)
        k = len(pool)
        if k < 2:
            short_passes += 1
            if lone is not None and k == 1 and short_passes == 1:
                lone[links.tiles[pool[0]]] += 1
            if k == 0:
                # Nothing can be placed by the rules; the game then fills the rest anywhere.
                break
        rand = rng.random
        for m in range(k):
            r = int(rand() * k)
            pool[m], pool[r] = pool[r], pool[m]
        for i in pool[:2]:
            placed[i] = True
            free.discard(i)
            remaining -= 1
            for j in links.left[i]:
                n_right[j] -= 1
                recheck(j)
            for j in links.right[i]:
                n_left[j] -= 1
                recheck(j)
            for j in links.under[i]:
                n_top[j] -= 1
                recheck(j)
    return short_passes


def split_rate(tiles, deals=200, seed=1, lone=None):
    """Fraction of simulated deals that split at least one pair across passes; `lone`, when
    given, counts the tile that first stood alone in each such deal."""
    links = Links(tiles)
    rng = random.Random(seed)
    bad = sum(1 for _ in range(deals) if simulate_deal(links, rng, lone) > 0)
    return bad / deals


# ---------------------------------------------------------------------------------------------
# Reading the board

def covered_cells(tile, occupied):
    """How many of the tile's four grid cells a tile of the next layer up lies on (0 to 4)."""
    x, y, z = tile
    n = 0
    for cx in (x, x + 1):
        for cy in (y, y + 1):
            if any((cx - ox, cy - oy, z + 1) in occupied for ox in (0, 1) for oy in (0, 1)):
                n += 1
    return n


def partly_covered(tiles):
    """The tiles whose face a tile above hides in part (a quarter, a half or three quarters)
    at the start of a play. A cell covered two layers up is covered one layer up as well, as
    every tile rests fully on the layer below, so the next layer alone decides."""
    occupied = set(tiles)
    return [t for t in tiles if 0 < covered_cells(t, occupied) < 4]


def partly_covered_share(tiles):
    return len(partly_covered(tiles)) / len(tiles) if tiles else 0.0
