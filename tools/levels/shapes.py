"""The library of designed board shapes.

Most shapes are drawn as a silhouette: a function telling whether a point of the board plane
(in units of one tile height, y up, centre at 0) lies inside the figure. `Silhouette.build`
turns a silhouette into tiles: each tile row of the lowest layer holds as many tiles as fit
into the figure's span on that row, centred on the span, so a figure drawn symmetric comes out
symmetric tile for tile. Higher layers take the same silhouette worn away at its edges (one
half tile per layer by default), laid either on the same rows (walls and terraces) or half a
row up (nested pyramids), and keep only tiles that rest fully on the layer below.

A few shapes are drawn straight on the tile grid instead: words in a blocky font, square
spirals, fortresses with corner towers and rows of pillars.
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

    `stack` is "nest" (each layer half a row up and worn by half a tile all round), "wall"
    (same rows, worn only at the row ends) or "terrace" (same rows, worn a whole tile all
    round, so layers step back in both directions).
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
        """The figure sampled once on a fine grid; every size and wear is read from it."""
        if getattr(self, "_cells", None) is None:
            self._x0 = -(self.half_w + 0.6)
            self._y0 = -(self.half_h + 0.6)
            self._nx = int(2 * (self.half_w + 0.6) / self.RES) + 1
            self._ny = int(2 * (self.half_h + 0.6) / self.RES) + 1
            fig = self.figure
            self._cells = [bytes(1 if fig(self._x0 + i * self.RES, self._y0 + j * self.RES) else 0
                                 for i in range(self._nx)) for j in range(self._ny)]
        return self._cells

    def _row_runs(self):
        """Spans of every raster row, in figure units."""
        if getattr(self, "_runs_by_row", None) is None:
            out = []
            for row in self._raster():
                runs = []
                start = None
                for i, c in enumerate(row):
                    if c and start is None:
                        start = i
                    elif not c and start is not None:
                        runs.append((self._x0 + start * self.RES, self._x0 + (i - 1) * self.RES))
                        start = None
                if start is not None:
                    runs.append((self._x0 + start * self.RES, self._x0 + (len(row) - 1) * self.RES))
                out.append(runs)
            self._runs_by_row = out
        return self._runs_by_row

    def _spans(self, scale, y, depth_x, depth_y):
        """Spans of the figure at `scale` on the plane line y, worn by the given depths."""
        rows = self._row_runs()
        probes = [(0.0, 0.0)]
        if depth_x > 0 or depth_y > 0:
            for k in range(8):
                a = k * math.pi / 4
                probes.append((depth_x * math.cos(a), depth_y * math.sin(a)))
        spans = None
        for dx, dy in probes:
            j = int(((y + dy) / scale - self._y0) / self.RES + 0.5)
            if not 0 <= j < len(rows):
                return []
            shifted = [(a * scale - dx, b * scale - dx) for a, b in rows[j]]
            spans = shifted if spans is None else _intersect(spans, shifted)
            if not spans:
                return []
        return spans

    def build(self, scale, layers, offset_rows=False, wear=None, studs=None):
        """Tiles of the figure drawn `scale` times its natural size, at most `layers` high.

        `wear` overrides the figure's own wear; `studs` breaks the raised layers into short
        pieces ("pairs": two tiles and a gap, "single": one tile and a gap), which lets a deal
        uncover the lower layers sooner and keeps tall boards from ending on a lone stack.
        """
        wear = self.wear if wear is None else wear
        tiles = []
        occupied = set()
        rows_reach = int((self.half_h * scale + 1.0) / GY) + 2
        for z in range(layers):
            if self.stack == "nest":
                wx, wy, shift = 0.5 * wear * 86 / UNIT, 0.5 * wear, z % 2
            elif self.stack == "wall":
                wx, wy, shift = 0.5 * wear * 86 / UNIT, 0.0, 0
            else:
                wx, wy, shift = wear * 86 / UNIT, wear, 0
            base = 1 if offset_rows else 0
            layer = []
            for row in range(-rows_reach, rows_reach + 1):
                gy = 2 * row + base + shift        # grid row, 0 at the figure's centre line
                row_tiles = []
                for a, b in _merged(self._spans(scale, gy * GY, wx * z, wy * z)):
                    n = int((b - a) / (2 * GX) + 0.5)
                    if n < 1:
                        continue
                    centre = (a + b) / 2 / GX
                    first = int(round(centre - (n - 1)))
                    for k in range(n):
                        tx = first + 2 * k
                        # a tile from a neighbouring span may reach into this one
                        if not row_tiles or tx - row_tiles[-1] >= 2:
                            row_tiles.append(tx)
                if z > 0 and studs:
                    row_tiles = _studded(row_tiles, studs)
                layer.extend((tx, gy, z) for tx in row_tiles)
            if z > 0:
                layer = [t for t in layer if _rests_on(t, occupied)]
            if not layer:
                break
            for t in layer:
                occupied.add(t)
            tiles.extend(layer)
        return tiles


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


def _intersect(p, q):
    out = []
    i = j = 0
    while i < len(p) and j < len(q):
        a = max(p[i][0], q[j][0])
        b = min(p[i][1], q[j][1])
        if a <= b:
            out.append((a, b))
        if p[i][1] < q[j][1]:
            i += 1
        else:
            j += 1
    return out


def _merged(runs):
    """Joins spans parted by less than a tile: a tile could not fit into the gap anyway."""
    out = []
    for a, b in runs:
        if out and a - out[-1][1] < 2 * GX:
            out[-1] = (out[-1][0], b)
        else:
            out.append((a, b))
    return out


def _rests_on(tile, occupied):
    x, y, z = tile
    for cx in (x, x + 1):
        for cy in (y, y + 1):
            if not any((cx - ox, cy - oy, z - 1) in occupied for ox in (0, 1) for oy in (0, 1)):
                return False
    return True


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


def _fish():
    body = ellipse(0.15, 0, 0.95, 0.62)
    tail = polygon([(-0.6, 0), (-1.4, 0.62), (-1.4, -0.62)])
    fin = polygon([(-0.2, 0.45), (0.35, 0.95), (0.5, 0.45)])
    return minus(union(body, tail, fin), circle(0.72, 0.16, 0.1))


def _butterfly():
    wings = union(ellipse(-0.58, 0.36, 0.55, 0.58), ellipse(0.58, 0.36, 0.55, 0.58),
                  ellipse(-0.45, -0.5, 0.42, 0.45), ellipse(0.45, -0.5, 0.42, 0.45))
    body = rect(-0.09, -0.9, 0.09, 0.8)
    return union(wings, body)


def _bird():
    body = ellipse(0, -0.1, 0.8, 0.42)
    wing = polygon([(-0.45, 0.1), (0.15, 1.0), (0.4, 0.1)])
    head = circle(0.85, 0.25, 0.3)
    beak = polygon([(1.05, 0.35), (1.45, 0.22), (1.05, 0.12)])
    tail = polygon([(-0.6, 0.0), (-1.35, 0.3), (-1.25, -0.35)])
    return union(body, wing, head, beak, tail)


def _cat():
    head = ellipse(0, -0.1, 1.0, 0.78)
    ears = union(polygon([(-0.95, 0.2), (-0.75, 1.0), (-0.25, 0.55)]),
                 polygon([(0.95, 0.2), (0.75, 1.0), (0.25, 0.55)]))
    return union(head, ears)


def _crab():
    body = ellipse(0, -0.1, 0.8, 0.5)
    claws = union(circle(-1.05, 0.5, 0.33), circle(1.05, 0.5, 0.33),
                  rect(-0.95, 0.0, -0.75, 0.4), rect(0.75, 0.0, 0.95, 0.4))
    legs = union(rect(-1.3, -0.5, -0.6, -0.35), rect(0.6, -0.5, 1.3, -0.35))
    return union(body, claws, legs)


def _snail():
    shell = circle(-0.2, 0.2, 0.7)
    foot = ellipse(0.1, -0.55, 1.3, 0.24)
    neck = ellipse(1.05, -0.2, 0.22, 0.45)
    horns = union(rect(0.95, 0.1, 1.05, 0.7), rect(1.2, 0.1, 1.3, 0.6))
    return union(shell, foot, neck, horns)


def _elephant():
    body = ellipse(0, 0, 1.0, 0.62)
    head = circle(1.05, 0.3, 0.45)
    ear = ellipse(0.72, 0.3, 0.3, 0.45)
    trunk = rect(1.32, -0.85, 1.52, 0.2)
    legs = union(rect(-0.8, -1.0, -0.45, -0.2), rect(0.35, -1.0, 0.7, -0.2))
    return union(body, head, ear, trunk, legs)


def _rabbit():
    body = ellipse(0, -0.35, 0.8, 0.55)
    head = circle(0, 0.3, 0.42)
    ears = union(ellipse(-0.22, 0.85, 0.15, 0.45), ellipse(0.22, 0.85, 0.15, 0.45))
    return union(body, head, ears)


def _owl():
    body = ellipse(0, -0.1, 0.75, 0.85)
    tufts = union(polygon([(-0.7, 0.4), (-0.6, 1.0), (-0.25, 0.7)]),
                  polygon([(0.7, 0.4), (0.6, 1.0), (0.25, 0.7)]))
    wings = union(ellipse(-0.8, -0.2, 0.25, 0.5), ellipse(0.8, -0.2, 0.25, 0.5))
    return union(body, tufts, wings)


def _whale():
    body = ellipse(0.2, -0.1, 1.0, 0.55)
    flukes = polygon([(-0.65, -0.05), (-1.35, 0.6), (-1.1, -0.05), (-1.35, -0.55)])
    spout = rect(0.45, 0.4, 0.6, 0.95)
    return union(body, flukes, spout)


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


def _frog():
    body = ellipse(0, -0.15, 0.95, 0.6)
    eyes = union(circle(-0.45, 0.5, 0.3), circle(0.45, 0.5, 0.3))
    feet = union(ellipse(-1.05, -0.65, 0.35, 0.22), ellipse(1.05, -0.65, 0.35, 0.22))
    return union(body, eyes, feet)


def _bee():
    body = ellipse(0, -0.15, 1.0, 0.55)
    wings = union(ellipse(-0.35, 0.55, 0.32, 0.42), ellipse(0.35, 0.55, 0.32, 0.42))
    sting = polygon([(-0.95, -0.05), (-1.4, -0.15), (-0.95, -0.3)])
    return union(body, wings, sting)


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
    Silhouette("fish", _fish(), 1.4, 1.0, symmetric=False),
    Silhouette("butterfly", _butterfly(), 1.15, 1.0),
    Silhouette("bird", _bird(), 1.45, 1.0, symmetric=False),
    Silhouette("cat", _cat(), 1.0, 1.0),
    Silhouette("crab", _crab(), 1.4, 1.0),
    Silhouette("snail", _snail(), 1.4, 1.0, symmetric=False),
    Silhouette("elephant", _elephant(), 1.55, 1.0, symmetric=False),
    Silhouette("rabbit", _rabbit(), 0.8, 1.0),
    Silhouette("owl", _owl(), 1.05, 1.0),
    Silhouette("whale", _whale(), 1.35, 1.0, symmetric=False),
    Silhouette("frog", _frog(), 1.4, 1.0),
    Silhouette("bee", _bee(), 1.4, 1.0, symmetric=False),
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
]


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


def build_word(word, layers):
    """A word: one tile per font cell; each raised layer lays a tile across every two
    side-by-side tiles of the layer below, so long strokes rise into ridges."""
    cells, _ = word_layer(word)
    current = {(2 * c, 2 * r) for c, r in cells}
    tiles = [(x, y, 0) for x, y in current]
    for z in range(1, layers):
        up = {(x + 1, y) for x, y in current if (x + 2, y) in current}
        if not up:
            break
        tiles.extend((x, y, z) for x, y in up)
        current = up
    return tiles


def build_square_spiral(turns, layers, width=1):
    """A square spiral walked inward, one tile wide, with its corners raised."""
    w = 4 * turns + 1
    h = max(3, 2 * turns + 1)
    h = min(h, 6)
    grid = set()
    x0, y0, x1, y1 = 0, 0, w - 1, h - 1
    x, y = 0, 0
    # walk the boundary of shrinking rectangles, leaving a gap of one tile between arms
    path = []
    while x0 <= x1 and y0 <= y1:
        for x in range(x0, x1 + 1):
            path.append((x, y0))
        for y in range(y0 + 1, y1 + 1):
            path.append((x1, y))
        if y1 > y0:
            for x in range(x1 - 1, x0 - 1, -1):
                path.append((x, y1))
        if x1 > x0:
            for y in range(y1 - 1, y0 + 1, -1):
                path.append((x0, y))
        x0, y0, x1, y1 = x0 + 2, y0 + 2, x1 - 2, y1 - 2
        if x0 <= x1 and y0 <= y1:
            path.append((x0 - 1, y0))
    for p in path:
        grid.add(p)
    tiles = [(2 * cx, 2 * cy, 0) for cx, cy in sorted(grid)]
    current = {(2 * cx, 2 * cy) for cx, cy in grid}
    for z in range(1, layers):
        up = {(x, y) for x, y in current if (x - 2, y) in current and (x + 2, y) in current}
        if not up:
            break
        tiles.extend((x, y, z) for x, y in up)
        current = up
    return tiles


def build_pillars(columns, rows, height, gap=1):
    """A field of small stepped pillars: 2 x 2 bases with nested tops, `height` layers."""
    tiles = []
    for i in range(columns):
        for j in range(rows):
            bx, by = i * (4 + 2 * gap), j * 4 + (2 if i % 2 else 0) * (rows > 1 and False)
            base = [(bx, by), (bx + 2, by), (bx, by + 2), (bx + 2, by + 2)]
            tiles.extend((x, y, 0) for x, y in base)
            if height > 1:
                tiles.append((bx + 1, by + 1, 1))
    return tiles
