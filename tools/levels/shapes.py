"""The library of designed board shapes.

Most shapes are drawn as a silhouette: a function telling whether a point of the board plane
(in units of one tile height, y up, centre at 0) lies inside the figure. `Silhouette.build`
lays the figure on the whole-tile grid: a tile goes wherever the figure covers at least half
its face, so the board reads as clean rows and columns, and a figure drawn symmetric comes out
symmetric tile for tile. Higher layers step back from the edges of the layer below by whole
tiles and sit squarely on it, so no face is left half hidden; a "crowned" board sets a single
tile across the middle of its top layer as an accent.

Words are drawn straight on the tile grid, in a blocky font.
"""

import math

# Plane units: one unit is a tile's height on screen (116 design units); the board plane is the
# tile grid scaled by these factors, so that circles come out round.
UNIT = 116.0
GX = 43.0 / UNIT              # plane width of one grid column
GY = 58.0 / UNIT              # plane height of one grid row

# ---------------------------------------------------------------------------------------------
# Primitives: each returns a predicate on plane points (x, y).


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    pts = list(points)

    def inside(x, y):
        hit = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def union(*parts):
    return lambda x, y: any(p(x, y) for p in parts)


def minus(a, *holes):
    return lambda x, y: a(x, y) and not any(h(x, y) for h in holes)


def mirror(points):
    """A polygon outline given for x >= 0 from top to bottom, completed by its mirror image."""
    right = list(points)
    left = [(-x, y) for x, y in reversed(right) if x != 0]
    return right + left


def star_points(n, r_out, r_in, cx=0.0, cy=0.0, turn=0.0):
    pts = []
    for k in range(2 * n):
        r = r_out if k % 2 == 0 else r_in
        a = math.pi / 2 + turn + k * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# ---------------------------------------------------------------------------------------------
# Silhouettes made into tiles

class Silhouette:
    """A figure, its natural half extents and how its layers stack.

    Every tile of every layer sits on the whole-tile grid of the figure: columns two grid
    units apart, rows two grid units apart, so a raised tile lies squarely on one tile of the
    layer below and covers its face fully. `stack` says how the layers step back: "nest" (a
    tile at each row end on every layer, a row at the top and bottom on every second layer),
    "wall" (a tile at each row end only), "terrace" (a tile on every side on every layer) or
    "tower" (a tile at each row end on every second layer, so the hills rise steeply).
    """

    def __init__(self, name, figure, half_w, half_h, stack="nest", wear=1.0, symmetric=True):
        self.name = name
        self.figure = figure
        self.half_w = half_w
        self.half_h = half_h
        self.stack = stack
        self.wear = wear
        self.symmetric = symmetric

    RES = 0.01                 # raster step of the figure, in figure units

    def _raster(self):
        """The figure sampled once on a fine grid; every size is read from it."""
        if getattr(self, "_cells", None) is None:
            self._x0 = -(self.half_w + 0.6)
            self._y0 = -(self.half_h + 0.6)
            self._nx = int(2 * (self.half_w + 0.6) / self.RES) + 1
            self._ny = int(2 * (self.half_h + 0.6) / self.RES) + 1
            fig = self.figure
            self._cells = [bytes(1 if fig(self._x0 + i * self.RES, self._y0 + j * self.RES) else 0
                                 for i in range(self._nx)) for j in range(self._ny)]
        return self._cells

    def _inside(self, x, y):
        cells = self._raster()
        i = int((x - self._x0) / self.RES + 0.5)
        j = int((y - self._y0) / self.RES + 0.5)
        return 0 <= j < self._ny and 0 <= i < self._nx and cells[j][i] == 1

    # Points of a tile's face, as fractions of its width and height from its centre.
    SAMPLES = [(-0.375 + 0.25 * a, -0.375 + 0.25 * b) for a in range(4) for b in range(4)]

    def base(self, scale, phase_x=0, phase_y=0, fill=0.5):
        """Tile centres (grid units, figure centre at 0) of the lowest layer: every tile of the
        whole-tile grid whose face the figure covers by at least `fill`. A phase of 1 moves the
        grid by half a tile, so the figure's axis falls between two columns (or rows)."""
        reach_x = int(self.half_w * scale / (2 * GX)) + 2
        reach_y = int(self.half_h * scale / (2 * GY)) + 2
        out = set()
        need = fill * len(self.SAMPLES)
        for i in range(-reach_x, reach_x + 1):
            gx = 2 * i + phase_x
            for j in range(-reach_y, reach_y + 1):
                gy = 2 * j + phase_y
                hits = sum(1 for fx, fy in self.SAMPLES
                           if self._inside((gx + 2 * fx) * GX / scale, (gy + 2 * fy) * GY / scale))
                if hits >= need:
                    out.add((gx, gy))
        return out

    def build(self, scale, layers, phase_x=0, stack=None, studs=None, crown=False):
        """Tiles of the figure drawn `scale` times its natural size, at most `layers` high.

        `stack` overrides the figure's own stacking; `studs` ("pairs") breaks the raised
        layers into pieces of two tiles and a gap, which lets a deal uncover the lower layers
        sooner; `crown` sets one tile across the middle of the top layer, half a tile off the
        grid: the board's one accent of a shifted tile.
        """
        return stack_layers(self.base(scale, phase_x), layers, stack or self.stack, studs, crown)


class Drawing(Silhouette):
    """A figure drawn tile by tile on the grid ("#" a tile, "." none, the top row first): a
    creature whose look rests on a few tiles (a trunk, two ears, a tail) is drawn rather than
    traced from curves, and is laid out at its drawn size only."""

    def __init__(self, name, rows, stack="nest", symmetric=None):
        self.rows = rows
        if symmetric is None:
            symmetric = all(r == r[::-1] for r in rows)
        Silhouette.__init__(self, name, None, len(rows[0]) * GX, len(rows) * GY, stack,
                            symmetric=symmetric)
        self.one_size = True

    def base(self, scale=None, phase_x=0, phase_y=0, fill=0.5):
        h = len(self.rows)
        return {(2 * c, 2 * (h - 1 - r)) for r, line in enumerate(self.rows)
                for c, mark in enumerate(line) if mark == "#"}


# Tiles from the middle of each row of the lowest layer that stay bare. A deal takes a row from
# its two ends, so the middle of a row goes last; a tile raised there is what a deal ends on,
# alone on its stack, when it has to split a pair.
VALLEY = 2


def from_middle(cells):
    """Each tile's distance in tiles from the middle of its run of side-by-side tiles."""
    rows = {}
    for x, y in cells:
        rows.setdefault(y, []).append(x)
    out = {}
    for y, xs in rows.items():
        xs.sort()
        start = 0
        for i in range(1, len(xs) + 1):
            if i == len(xs) or xs[i] - xs[i - 1] != 2:
                middle = (xs[start] + xs[i - 1]) / 2.0
                for x in xs[start:i]:
                    out[x, y] = abs(x - middle) / 2.0
                start = i
    return out


def stack_layers(cells, layers, stack, studs=None, crown=False, valley=VALLEY):
    """Raises a layer of grid-aligned tile centres (a set of (x, y)) into a board."""
    tiles = [(x, y, 0) for x, y in cells]
    current = set(cells)
    middle = from_middle(cells)
    for z in range(1, layers):
        rows = stack == "terrace" or (stack == "nest" and z % 2 == 1)
        ends = stack != "tower" or z % 2 == 1
        up = {(x, y) for x, y in current
              if middle[x, y] >= valley
              and (not ends or ((x - 2, y) in current and (x + 2, y) in current))
              and (not rows or ((x, y - 2) in current and (x, y + 2) in current))}
        if studs and up:
            up = _studded_rows(up, studs)
        if not up:
            break
        tiles.extend((x, y, z) for x, y in up)
        current = up
    if crown and len(tiles) > 2:
        cap = _crown_tile(current, max(t[2] for t in tiles))
        if cap:
            tiles.append(cap)
    return tiles


def _crown_tile(top, z):
    """A tile resting across the middle of the top layer: on four tiles in a square when the
    layer has such a square, else on two side by side, else on two one above the other; the
    one nearest the figure's centre. None when the top layer has no such place."""
    cx = sum(x for x, _ in top) / len(top)
    cy = sum(y for _, y in top) / len(top)
    for shape in ([(0, 0), (2, 0), (0, 2), (2, 2)], [(0, 0), (2, 0)], [(0, 0), (0, 2)]):
        w = max(dx for dx, _ in shape)
        h = max(dy for _, dy in shape)
        spots = [(x + w // 2, y + h // 2) for x, y in top
                 if all((x + dx, y + dy) in top for dx, dy in shape)]
        if spots:
            x, y = min(spots, key=lambda p: ((p[0] - cx) ** 2 + (p[1] - cy) ** 2, p))
            return (x, y, z + 1)
    return None


def _studded_rows(cells, studs):
    rows = {}
    for x, y in cells:
        rows.setdefault(y, []).append(x)
    out = set()
    for y, xs in rows.items():
        out.update((x, y) for x in _studded(sorted(xs), studs))
    return out


def _studded(row, studs):
    """Every run of side-by-side tiles cut into pieces, symmetric about the run's middle."""
    out = []
    runs = []
    for tx in row:
        if runs and tx - runs[-1][-1] == 2:
            runs[-1].append(tx)
        else:
            runs.append([tx])
    for run in runs:
        n = len(run)
        for i, tx in enumerate(run):
            j = abs(2 * i - (n - 1))       # distance from the middle in half tiles
            if studs == "single":
                keep = (j % 4 == 0) if n % 2 else (j % 4 == 1 and j > 0) or n == 2
            else:
                keep = (j // 2) % 3 != 1 if n % 2 else ((j + 1) // 2) % 3 != 2
            if keep:
                out.append(tx)
    return out


# ---------------------------------------------------------------------------------------------
# Figures. Plane units: a tile is about 0.74 wide and 1 high; the board's widest fitting
# figure is about 12.6 wide and 6 high.

def _heart():
    return union(circle(-0.5, 0.28, 0.56), circle(0.5, 0.28, 0.56),
                 polygon([(-1.03, 0.12), (1.03, 0.12), (0, -1.0)]))


def _turtle():
    shell = ellipse(0, 0, 1.0, 0.72)
    head = ellipse(1.3, 0, 0.38, 0.3)
    legs = union(ellipse(0.62, 0.72, 0.3, 0.3), ellipse(-0.62, 0.72, 0.3, 0.3),
                 ellipse(0.62, -0.72, 0.3, 0.3), ellipse(-0.62, -0.72, 0.3, 0.3))
    tail = polygon([(-0.9, 0.12), (-1.45, 0), (-0.9, -0.12)])
    return union(shell, head, legs, tail)


def _bird():
    body = ellipse(0, -0.1, 0.8, 0.42)
    wing = polygon([(-0.45, 0.1), (0.15, 1.0), (0.4, 0.1)])
    head = circle(0.85, 0.25, 0.3)
    beak = polygon([(1.05, 0.35), (1.45, 0.22), (1.05, 0.12)])
    tail = polygon([(-0.6, 0.0), (-1.35, 0.3), (-1.25, -0.35)])
    return union(body, wing, head, beak, tail)


def _crab():
    body = ellipse(0, -0.1, 0.8, 0.5)
    claws = union(circle(-1.05, 0.5, 0.33), circle(1.05, 0.5, 0.33),
                  rect(-0.95, 0.0, -0.75, 0.4), rect(0.75, 0.0, 0.95, 0.4))
    legs = union(rect(-1.3, -0.5, -0.6, -0.35), rect(0.6, -0.5, 1.3, -0.35))
    return union(body, claws, legs)


def _pine():
    tiers = union(polygon([(-1.0, -0.55), (1.0, -0.55), (0, 0.25)]),
                  polygon([(-0.78, -0.05), (0.78, -0.05), (0, 0.7)]),
                  polygon([(-0.55, 0.4), (0.55, 0.4), (0, 1.05)]))
    trunk = rect(-0.17, -1.0, 0.17, -0.5)
    return union(tiers, trunk)


def _temple():
    roof = polygon([(-1.2, 0.25), (1.2, 0.25), (0, 1.0)])
    hall = rect(-0.85, -0.75, 0.85, 0.25)
    steps = rect(-1.1, -1.0, 1.1, -0.75)
    return minus(union(roof, hall, steps), rect(-0.2, -0.75, 0.2, -0.1))


def _pagoda():
    return union(rect(-1.0, -1.0, 1.0, -0.45), rect(-0.75, -0.45, 0.75, 0.1),
                 rect(-0.52, 0.1, 0.52, 0.6), rect(-0.3, 0.6, 0.3, 1.0))


def _ship():
    hull = polygon([(-1.3, -0.35), (1.3, -0.35), (0.95, -0.95), (-0.95, -0.95)])
    sails = union(polygon([(0.1, -0.25), (0.1, 1.0), (0.95, -0.25)]),
                  polygon([(-0.1, -0.25), (-0.1, 0.75), (-0.75, -0.25)]))
    return union(hull, sails)


def _mountains():
    return union(polygon([(-1.45, -0.9), (-0.45, 0.5), (0.3, -0.9)]),
                 polygon([(-0.6, -0.9), (0.2, 0.95), (1.0, -0.9)]),
                 polygon([(0.2, -0.9), (0.95, 0.3), (1.5, -0.9)]))


def _wave():
    return lambda x, y: abs(y - 0.55 * math.sin(x * 2.2)) <= 0.45 and abs(x) <= 1.6


def _arrow():
    return polygon([(1.4, 0), (0.5, 0.95), (0.5, 0.38), (-1.4, 0.38), (-1.4, -0.38),
                    (0.5, -0.38), (0.5, -0.95)])


def _crown():
    base = rect(-1.1, -0.9, 1.1, -0.2)
    spikes = polygon([(-1.1, -0.2), (-1.1, 0.95), (-0.55, 0.25), (0, 0.95), (0.55, 0.25),
                      (1.1, 0.95), (1.1, -0.2)])
    return union(base, spikes)


def _trophy():
    cup = polygon(mirror([(0, 1.0), (0.85, 1.0), (0.55, 0.1), (0.15, -0.2), (0, -0.2)]))
    handles = union(ellipse(-0.9, 0.55, 0.3, 0.3), ellipse(0.9, 0.55, 0.3, 0.3))
    stem = rect(-0.15, -0.75, 0.15, -0.2)
    foot = rect(-0.6, -1.0, 0.6, -0.75)
    return minus(union(cup, handles, stem, foot), ellipse(-0.92, 0.55, 0.12, 0.12),
                 ellipse(0.92, 0.55, 0.12, 0.12))


def _cloud():
    return union(circle(-0.75, -0.2, 0.5), circle(0, 0.2, 0.7), circle(0.8, -0.15, 0.55),
                 rect(-0.75, -0.7, 0.8, -0.2))


def _sun():
    rays = union(*[circle(1.05 * math.cos(k * math.pi / 4), 1.05 * math.sin(k * math.pi / 4) * 0.9,
                          0.2) for k in range(8)])
    return union(circle(0, 0, 0.7), rays)


def _flower(petals):
    parts = [circle(0, 0, 0.36)]
    for k in range(petals):
        a = math.pi / 2 + 2 * math.pi * k / petals
        parts.append(ellipse(0.62 * math.cos(a), 0.62 * math.sin(a), 0.38, 0.38))
    return union(*parts)


def _clover():
    return union(circle(-0.45, 0.4, 0.45), circle(0.45, 0.4, 0.45), circle(-0.45, -0.4, 0.45),
                 circle(0.45, -0.4, 0.45), circle(0, 0, 0.35))


def _moon():
    return minus(circle(0, 0, 1.0), circle(0.55, 0.25, 0.8))


def _ring():
    return minus(ellipse(0, 0, 1.0, 1.0), ellipse(0, 0, 0.45, 0.35))


def _infinity():
    def lemniscate(x, y):
        # (x^2 + y^2)^2 = 2 a^2 (x^2 - y^2), thickened into a band
        a = 1.0
        f = (x * x + y * y) ** 2 - 2 * a * a * (x * x - y * y)
        return abs(f) <= 0.75 and abs(x) <= 1.55
    return lemniscate


def _hexagon():
    return polygon([(math.cos(k * math.pi / 3), math.sin(k * math.pi / 3) * 1.0)
                    for k in range(6)])


def _hourglass():
    return lambda x, y: abs(y) <= 1.0 and abs(x) <= 1.0 and abs(x) >= 0.55 * (1 - abs(y)) - 0.25


def _bowtie():
    return lambda x, y: abs(x) <= 1.0 and abs(y) <= 0.2 + 0.8 * abs(x)


def _cross():
    return union(rect(-1.0, -0.3, 1.0, 0.3), rect(-0.3, -1.0, 0.3, 1.0))


def _saltire():
    return lambda x, y: (abs(x) <= 1.0 and abs(y) <= 1.0
                         and min(abs(y - x * 0.9), abs(y + x * 0.9)) <= 0.34)


def _twin_peaks():
    return union(polygon([(-1.5, -1.0), (-0.75, 0.9), (0.0, -1.0)]),
                 polygon([(0.0, -1.0), (0.75, 0.9), (1.5, -1.0)]))


def _three_islands():
    return union(ellipse(-1.05, 0.15, 0.42, 0.7), ellipse(0, -0.15, 0.42, 0.7),
                 ellipse(1.05, 0.15, 0.42, 0.7))


def _bridge():
    towers = union(rect(-1.5, -1.0, -0.95, 1.0), rect(0.95, -1.0, 1.5, 1.0))
    deck = rect(-1.5, -0.3, 1.5, 0.3)
    return union(towers, deck)


def _fortress():
    walls = minus(rect(-1.2, -1.0, 1.2, 1.0), rect(-0.8, -0.6, 0.8, 0.6))
    towers = union(*[circle(sx * 1.2, sy * 0.95, 0.38) for sx in (-1, 1) for sy in (-1, 1)])
    keep = rect(-0.35, -0.3, 0.35, 0.3)
    gate = rect(-0.18, -1.2, 0.18, -0.55)
    return minus(union(walls, towers, keep), gate)


def _spiral():
    def inside(x, y):
        r = math.hypot(x, y)
        if r > 1.05 or r < 0.12:
            return r < 0.12
        a = math.atan2(y, x)
        # distance to the arm r = 0.16 * (a + 2 pi k)
        turn = 0.16 * 2 * math.pi
        k = round((r - 0.16 * (a % (2 * math.pi))) / turn)
        arm = 0.16 * (a % (2 * math.pi)) + k * turn
        return abs(r - arm) <= 0.26 * turn
    return inside


def _steps():
    return polygon([(-1.5, -1.0), (1.5, -1.0), (1.5, 1.0), (0.75, 1.0), (0.75, 0.35),
                    (0.0, 0.35), (0.0, -0.3), (-0.75, -0.3), (-0.75, -0.6), (-1.5, -0.6)])


def _lantern():
    body = ellipse(0, 0, 0.85, 0.75)
    caps = union(rect(-0.45, 0.65, 0.45, 1.0), rect(-0.45, -1.0, 0.45, -0.65))
    return union(body, caps)


def _anchor():
    ring = minus(circle(0, 0.8, 0.25), circle(0, 0.8, 0.08))
    shaft = rect(-0.12, -0.8, 0.12, 0.6)
    bar = rect(-0.6, 0.3, 0.6, 0.48)
    arc = minus(ellipse(0, -0.45, 1.0, 0.55), ellipse(0, -0.3, 0.75, 0.5), rect(-2, -0.2, 2, 2))
    return union(ring, shaft, bar, arc)


def _diamond():
    return lambda x, y: abs(x) + abs(y) <= 1.0


def _oval():
    return ellipse(0, 0, 1.0, 1.0)


def _block():
    return lambda x, y: abs(x) <= 1.0 and abs(y) <= 1.0 and (abs(x) - 0.7) ** 2 + (abs(y) - 0.7) ** 2 <= 0.1 or (abs(x) <= 0.7 and abs(y) <= 1.0) or (abs(x) <= 1.0 and abs(y) <= 0.7)


def _star():
    return polygon(star_points(5, 1.0, 0.48))


def _star6():
    return polygon(star_points(6, 1.0, 0.6, turn=math.pi / 6))


def _duck():
    body = ellipse(-0.15, -0.35, 1.0, 0.55)
    head = circle(0.75, 0.45, 0.38)
    bill = polygon([(1.05, 0.5), (1.5, 0.38), (1.05, 0.25)])
    tail = polygon([(-1.0, -0.2), (-1.4, 0.25), (-0.9, 0.05)])
    return union(body, head, bill, tail)


def _rocket():
    body = ellipse(0.1, 0, 1.05, 0.42)
    fins = union(polygon([(-0.8, 0.2), (-1.35, 0.85), (-0.4, 0.3)]),
                 polygon([(-0.8, -0.2), (-1.35, -0.85), (-0.4, -0.3)]))
    return union(body, fins)


def _house():
    roof = polygon([(-1.25, 0.2), (1.25, 0.2), (0.0, 1.0)])
    walls = rect(-1.0, -1.0, 1.0, 0.2)
    chimney = rect(0.55, 0.3, 0.85, 1.0)
    return minus(union(roof, walls, chimney), rect(-0.25, -1.1, 0.25, -0.3))


def _mushroom():
    cap = minus(ellipse(0, 0.1, 1.2, 0.85), rect(-2, -2, 2, 0.05))
    stem = rect(-0.38, -1.0, 0.38, 0.1)
    return union(cap, stem)


def _bell():
    body = polygon(mirror([(0, 1.0), (0.3, 1.0), (0.55, 0.5), (0.65, -0.4), (1.0, -0.75), (0, -0.75)]))
    clapper = circle(0, -0.85, 0.2)
    return union(body, clapper)


def _leaf():
    blade = lambda x, y: abs(y) <= 0.7 * (1 - (x / 1.2) ** 2) and abs(x) <= 1.2
    stem = rect(-1.55, -0.08, -1.0, 0.08)
    return union(blade, stem)


def _dragonfly():
    body = rect(-1.4, -0.1, 1.0, 0.1)
    head = circle(1.1, 0, 0.22)
    wings = union(ellipse(0.35, 0.45, 0.3, 0.5), ellipse(0.35, -0.45, 0.3, 0.5),
                  ellipse(-0.25, 0.4, 0.25, 0.45), ellipse(-0.25, -0.4, 0.25, 0.45))
    return union(body, head, wings)


# Wide figures, about two and a half times as wide as high: the shape of the screen, so they
# hold the most tiles at a given fit.

def _capsule():
    return union(rect(-1.15, -1.0, 1.15, 1.0), circle(-1.15, 0, 1.0), circle(1.15, 0, 1.0))


def _eye():
    lens = lambda x, y: abs(y) <= 1.0 * (1 - (x / 2.15) ** 2)
    return minus(lens, circle(0, 0, 0.32))


def _dragon():
    wave = lambda x: 0.3 * math.sin(x * 2.0)
    body = lambda x, y: -1.8 <= x <= 1.3 and abs(y + 0.15 - wave(x)) <= 0.5
    head = ellipse(1.6, 0.3, 0.5, 0.5)
    snout = rect(1.9, -0.05, 2.15, 0.4)
    horns = union(polygon([(1.3, 0.55), (1.15, 1.0), (1.55, 0.7)]),
                  polygon([(1.65, 0.7), (1.75, 1.0), (1.95, 0.6)]))
    crest = union(*[polygon([(x0 - 0.22, 0.25 + wave(x0)), (x0, 0.7 + wave(x0)),
                             (x0 + 0.22, 0.25 + wave(x0))]) for x0 in (-1.3, -0.45, 0.4)])
    legs = union(rect(-1.1, -1.0, -0.8, -0.4), rect(0.45, -1.0, 0.75, -0.4))
    return union(body, head, snout, horns, crest, legs)


def _caterpillar():
    beads = [circle(-1.7 + 0.5 * k, 0.2 * math.sin(k * 1.1) - 0.2, 0.5) for k in range(7)]
    head = circle(1.7, 0.25, 0.55)
    feelers = union(rect(1.45, 0.7, 1.6, 1.0), rect(1.85, 0.7, 2.0, 1.0))
    return union(head, feelers, *beads)


def _train():
    engine = union(rect(0.7, -0.6, 2.1, 0.35), rect(1.4, 0.35, 2.1, 0.95),
                   rect(0.85, 0.35, 1.1, 0.85))
    cars = union(rect(-0.75, -0.6, 0.55, 0.55), rect(-2.1, -0.6, -0.9, 0.55))
    wheels = union(*[circle(x0, -0.75, 0.25) for x0 in (-1.8, -1.2, -0.45, 0.25, 1.0, 1.75)])
    return union(engine, cars, wheels)


def _skyline():
    heights = [0.2, 0.8, 0.35, 1.0, 0.55, 0.15, 0.7, 0.45]
    parts = [rect(-2.1 + 0.525 * k, -1.0, -2.1 + 0.525 * (k + 1), h) for k, h in enumerate(heights)]
    return union(*parts)


def _great_wall():
    wall = rect(-2.1, -1.0, 2.1, 0.1)
    merlons = union(*[rect(-2.1 + 0.6 * k, 0.1, -1.8 + 0.6 * k, 0.45) for k in range(8)])
    towers = union(rect(-2.1, -1.0, -1.5, 1.0), rect(-0.3, -1.0, 0.3, 1.0),
                   rect(1.5, -1.0, 2.1, 1.0))
    return union(wall, merlons, towers)


def _castle():
    keep = rect(-0.55, -1.0, 0.55, 0.7)
    roof = polygon([(-0.7, 0.7), (0.7, 0.7), (0, 1.0)])
    walls = rect(-1.7, -1.0, 1.7, 0.0)
    towers = union(rect(-2.1, -1.0, -1.5, 0.6), rect(1.5, -1.0, 2.1, 0.6))
    gate = ellipse(0, -1.0, 0.3, 0.45)
    return minus(union(keep, roof, walls, towers), gate)


def _crocodile():
    body = ellipse(-0.2, -0.05, 1.35, 0.45)
    snout = polygon([(0.9, 0.25), (2.15, 0.05), (2.15, -0.2), (0.9, -0.35)])
    eye = circle(0.95, 0.35, 0.2)
    tail = polygon([(-1.3, 0.25), (-2.15, -0.1), (-1.3, -0.35)])
    legs = union(rect(-1.0, -0.9, -0.7, -0.3), rect(0.25, -0.9, 0.55, -0.3))
    return union(body, snout, eye, tail, legs)


def _range():
    peaks = [(-1.6, 0.35, 0.55), (-0.8, 0.8, 0.6), (0.0, 1.0, 0.7), (0.8, 0.8, 0.6),
             (1.6, 0.35, 0.55)]
    return union(rect(-2.1, -1.0, 2.1, -0.55),
                 *[polygon([(x0 - w, -0.55), (x0, top), (x0 + w, -0.55)]) for x0, top, w in peaks])


def _arch_bridge():
    deck = rect(-2.1, 0.2, 2.1, 0.65)
    rail = union(*[rect(-2.1 + 0.6 * k, 0.65, -1.9 + 0.6 * k, 1.0) for k in range(8)])
    piers = minus(rect(-2.1, -1.0, 2.1, 0.2), *[ellipse(x0, -1.0, 0.5, 0.85)
                                                for x0 in (-1.4, 0.0, 1.4)])
    return union(deck, rail, piers)


def _dragon_boat():
    hull = polygon([(-1.8, -0.2), (1.8, -0.2), (1.4, -0.8), (-1.4, -0.8)])
    head = union(rect(1.6, -0.2, 1.85, 0.6), ellipse(1.95, 0.6, 0.25, 0.2))
    tail = polygon([(-1.8, -0.2), (-2.1, 0.55), (-1.55, -0.2)])
    rowers = union(*[circle(-1.0 + 0.5 * k, 0.05, 0.17) for k in range(5)])
    return union(hull, head, tail, rowers)


# Creatures drawn tile by tile: seven rows at most, the height a board keeps on the screen.
DRAWINGS = {
"elephant": [
    "...#######..###..",
    ".##########.####.",
    "#################",
    ".##############.#",
    ".#############..#",
    ".###.###..###...#",
    ".###.###..###..##",
],
"rabbit": [
    "...#.#...",
    "...#.#...",
    "..#####..",
    "..#####..",
    ".#######.",
    "#########",
    ".###.###.",
],
"cat": [
    "#...#........",
    "#####........",
    "#####......#.",
    ".###.......#.",
    ".##########..",
    ".##########..",
    ".#.#....#.#..",
],
"owl": [
    ".#.......#.",
    ".##.....##.",
    ".#########.",
    "##..###..##",
    "###########",
    ".#########.",
    "...#...#...",
],
"butterfly": [
    "####.....####",
    "#####.#.#####",
    ".#####.#####.",
    "...#######...",
    ".#####.#####.",
    "#####...#####",
    ".###.....###.",
],
"fish": [
    ".......#.......",
    "#....######....",
    "##..######.##..",
    "###############",
    "##..#########..",
    "#....######....",
    ".......#.......",
],
"whale": [
    "..#.#............",
    "...#.............",
    "..#######........",
    ".##########.....#",
    "#############..##",
    "###############..",
    ".###########.....",
],
"frog": [
    ".###.....###.",
    "##.##...##.##",
    ".###########.",
    "#############",
    ".###########.",
    "..#########..",
    "###.......###",
],
}


# name: (figure, half width, half height, stacking, wear, symmetric)
SILHOUETTES = [
    Silhouette("pyramid", lambda x, y: abs(x) <= 1.0 and abs(y) <= 1.0, 1.9, 1.0),
    Silhouette("ziggurat", lambda x, y: abs(x) <= 1.0 and abs(y) <= 1.0, 1.6, 1.0, "terrace"),
    Silhouette("diamond", _diamond(), 1.7, 1.0),
    Silhouette("oval", _oval(), 1.7, 1.0),
    Silhouette("round", _oval(), 1.0, 1.0),
    Silhouette("block", _block(), 1.5, 1.0, "wall"),
    Silhouette("heart", _heart(), 1.1, 1.0),
    Silhouette("cross", _cross(), 1.3, 1.0),
    Silhouette("saltire", _saltire(), 1.5, 1.0, "wall"),
    Silhouette("hourglass", _hourglass(), 1.3, 1.0),
    Silhouette("bowtie", _bowtie(), 1.6, 1.0),
    Silhouette("ring", _ring(), 1.5, 1.0, "wall"),
    Silhouette("moon", _moon(), 1.0, 1.0, symmetric=False),
    Silhouette("star", _star(), 1.1, 1.0),
    Silhouette("snowstar", _star6(), 1.1, 1.0),
    Silhouette("flower", _flower(5), 1.0, 1.0),
    Silhouette("lotus", _flower(6), 1.3, 1.0, "wall"),
    Silhouette("clover", _clover(), 1.1, 1.0),
    Silhouette("sun", _sun(), 1.2, 1.0),
    Silhouette("turtle", _turtle(), 1.75, 1.0, "nest", 1.0, False),
    Silhouette("bird", _bird(), 1.45, 1.0, symmetric=False),
    Silhouette("crab", _crab(), 1.4, 1.0),
    Silhouette("duck", _duck(), 1.5, 1.0, symmetric=False),
    Silhouette("dragonfly", _dragonfly(), 1.4, 1.0, "wall", 1.0, False),
    Silhouette("pine", _pine(), 1.0, 1.0),
    Silhouette("temple", _temple(), 1.25, 1.0),
    Silhouette("pagoda", _pagoda(), 1.0, 1.0, "wall"),
    Silhouette("house", _house(), 1.25, 1.0, "wall", 1.0, False),
    Silhouette("ship", _ship(), 1.3, 1.0, symmetric=False),
    Silhouette("mountains", _mountains(), 1.5, 1.0, symmetric=False),
    Silhouette("twin peaks", _twin_peaks(), 1.5, 1.0),
    Silhouette("islands", _three_islands(), 1.5, 1.0),
    Silhouette("wave", _wave(), 1.6, 1.0, "wall", 1.0, False),
    Silhouette("arrow", _arrow(), 1.4, 1.0, symmetric=False),
    Silhouette("crown", _crown(), 1.1, 1.0, "wall"),
    Silhouette("trophy", _trophy(), 1.2, 1.0),
    Silhouette("cloud", _cloud(), 1.35, 1.0, symmetric=False),
    Silhouette("infinity", _infinity(), 1.55, 1.0, "wall"),
    Silhouette("hexagon", _hexagon(), 1.0, 1.0),
    Silhouette("bridge", _bridge(), 1.5, 1.0, "wall"),
    Silhouette("fortress", _fortress(), 1.5, 1.0, "wall"),
    Silhouette("spiral", _spiral(), 1.05, 1.05, "wall", 1.0, False),
    Silhouette("stairs", _steps(), 1.5, 1.0, "terrace", 1.0, False),
    Silhouette("lantern", _lantern(), 0.9, 1.0),
    Silhouette("anchor", _anchor(), 1.0, 1.0, "wall"),
    Silhouette("rocket", _rocket(), 1.35, 1.0, symmetric=False),
    Silhouette("mushroom", _mushroom(), 1.2, 1.0),
    Silhouette("bell", _bell(), 1.0, 1.0),
    Silhouette("leaf", _leaf(), 1.55, 1.0, symmetric=False),
    Silhouette("capsule", _capsule(), 2.15, 1.0),
    Silhouette("eye", _eye(), 2.15, 1.0),
    Silhouette("dragon", _dragon(), 2.15, 1.0, symmetric=False),
    Silhouette("caterpillar", _caterpillar(), 2.25, 1.0, symmetric=False),
    Silhouette("train", _train(), 2.1, 1.0, "wall", 1.0, False),
    Silhouette("skyline", _skyline(), 2.1, 1.0, "wall", 1.0, False),
    Silhouette("great wall", _great_wall(), 2.1, 1.0, "wall"),
    Silhouette("castle", _castle(), 2.1, 1.0, "wall"),
    Silhouette("crocodile", _crocodile(), 2.15, 1.0, symmetric=False),
    Silhouette("mountain range", _range(), 2.1, 1.0),
    Silhouette("arch bridge", _arch_bridge(), 2.1, 1.0, "wall"),
    Silhouette("dragon boat", _dragon_boat(), 2.1, 1.0, symmetric=False),
] + [Drawing(name, rows) for name, rows in sorted(DRAWINGS.items())]


# ---------------------------------------------------------------------------------------------
# Shapes drawn on the tile grid

FONT = {
    "A": ["###", "#.#", "###", "#.#", "#.#"], "B": ["##.", "#.#", "##.", "#.#", "##."],
    "C": ["###", "#..", "#..", "#..", "###"], "D": ["##.", "#.#", "#.#", "#.#", "##."],
    "E": ["###", "#..", "##.", "#..", "###"], "F": ["###", "#..", "##.", "#..", "#.."],
    "G": ["###", "#..", "#.#", "#.#", "###"], "H": ["#.#", "#.#", "###", "#.#", "#.#"],
    "I": ["###", ".#.", ".#.", ".#.", "###"], "J": ["..#", "..#", "..#", "#.#", "###"],
    "K": ["#.#", "#.#", "##.", "#.#", "#.#"], "L": ["#..", "#..", "#..", "#..", "###"],
    "M": ["#...#", "##.##", "#.#.#", "#...#", "#...#"], "N": ["#..#", "##.#", "#.##", "#..#", "#..#"],
    "O": ["###", "#.#", "#.#", "#.#", "###"], "P": ["###", "#.#", "###", "#..", "#.."],
    "R": ["###", "#.#", "##.", "#.#", "#.#"], "S": ["###", "#..", "###", "..#", "###"],
    "T": ["###", ".#.", ".#.", ".#.", ".#."], "U": ["#.#", "#.#", "#.#", "#.#", "###"],
    "V": ["#.#", "#.#", "#.#", "#.#", ".#."], "W": ["#...#", "#...#", "#.#.#", "##.##", "#...#"],
    "Y": ["#.#", "#.#", ".#.", ".#.", ".#."], "Z": ["###", "..#", ".#.", "#..", "###"],
}

# Words of up to four letters: five letters would not fit the 36 columns of a map.
WORDS = ["ZEN", "TAO", "SUN", "SKY", "JOY", "TEA", "KOI", "YIN", "JADE", "LUCK", "WIND",
         "FIRE", "MOON", "RAIN", "SEA", "OWL", "FAN", "GO", "SILK", "PLUM", "STAR", "WAVE",
         "GOLD", "OAK", "ELM", "FOG", "DEW", "ICE", "GEM", "KITE", "LILY", "NORI", "FUJI"]


def word_layer(word):
    """Cells (column, row from the bottom) of a word in the blocky font, a blank column apart."""
    cells = []
    col = 0
    for ch in word:
        glyph = FONT[ch]
        for r, line in enumerate(glyph):
            for c, mark in enumerate(line):
                if mark == "#":
                    cells.append((col + c, len(glyph) - 1 - r))
        col += len(glyph[0]) + 1
    return cells, col - 1


def build_word(word, layers, crown=False):
    """A word: one tile per font cell; each raised layer keeps the tiles of the layer below
    that have a neighbour on both sides, so long strokes rise into ridges."""
    cells, _ = word_layer(word)
    return stack_layers({(2 * c, 2 * r) for c, r in cells}, layers, "wall", crown=crown)
