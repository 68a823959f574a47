"""Checks of the level pipeline and of the committed maps in res/map.

    /usr/bin/python3 -m unittest discover -s tools/levels/tests -v

Only the standard library is needed (the contact sheet is not exercised here).
"""

import os
import random
import struct
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
LEVELS = os.path.dirname(HERE)
ROOT = os.path.normpath(os.path.join(LEVELS, "..", ".."))
sys.path.insert(0, LEVELS)

import board         # noqa: E402
import make_levels   # noqa: E402
import shapes        # noqa: E402


def row(n, y=0, z=0, x0=0):
    return [(x0 + 2 * i, y, z) for i in range(n)]


class FormatTest(unittest.TestCase):
    def test_bytes_follow_the_map_layout(self):
        # layer 0: a tile at column 0 row 0 and one at column 2 row 1; layer 1: column 1 row 0
        tiles = [(0, 0, 0), (2, 1, 0), (1, 0, 1)]
        data = board.encode(tiles)
        w, h, unused, layers = struct.unpack_from("<4i", data)
        self.assertEqual((w, h, unused, layers), (3, 2, 0, 2))
        self.assertEqual(len(data), 16 + 3 * 2 * 2)
        body = data[16:]
        self.assertEqual([i for i, b in enumerate(body) if b == 1],
                         [0 * 6 + 0 * 3 + 0, 0 * 6 + 1 * 3 + 2, 1 * 6 + 0 * 3 + 1])
        self.assertEqual(sorted(board.decode(data)), sorted(tiles))

    def test_decode_refuses_broken_files(self):
        good = board.encode(row(2))
        cases = [("short header", good[:12]),
                 ("layers past the end", good[:-1]),
                 ("grid too wide", struct.pack("<4i", 37, 1, 0, 1) + bytes(37)),
                 ("no layers", struct.pack("<4i", 2, 1, 0, 0))]
        for why, data in cases:
            with self.subTest(why):
                with self.assertRaises(ValueError):
                    board.decode(data)

    def test_problems_name_overlap_support_and_parity(self):
        cases = [([(0, 0, 0), (1, 0, 0)], "overlap"),
                 ([(0, 0, 0), (2, 0, 0), (4, 0, 1), (6, 0, 0)], "not resting"),
                 (row(3), "odd tile count"),
                 ([(0, 0, 0), (2, 0, 0), (1, 0, 2), (4, 0, 0)], "layer 1 is empty")]
        for tiles, words in cases:
            with self.subTest(words):
                self.assertTrue(any(words in p for p in board.problems(tiles)),
                                board.problems(tiles))
        self.assertEqual(board.problems(row(2) + [(1, 0, 1), (5, 0, 0)]), [])


class FitTest(unittest.TestCase):
    def test_fit_follows_the_board_rule(self):
        # A row of 18 tiles: tile centres span 17 * 86 = 1462 across; the extent adds one
        # tile box (95) and the screen keeps 80 of its 1024 units as margin.
        self.assertAlmostEqual(board.fit_scale(row(18)), 944 / (1462 + 95), places=6)
        # Seven rows of one tile: 6 * 116 = 696 up, plus 124, against 576 - 80.
        column = [(0, 2 * i, 0) for i in range(7)]
        self.assertAlmostEqual(board.fit_scale(column), 496 / (696 + 124), places=6)
        # A small board is never drawn above its natural size.
        self.assertEqual(board.fit_scale(row(2)), 1.0)


class DealTest(unittest.TestCase):
    def test_a_single_layer_never_splits(self):
        tiles = row(7) + row(5, y=2, x0=1) + row(6, y=5)
        self.assertEqual(board.split_rate(tiles, deals=200, seed=3), 0.0)

    def test_a_lone_stack_always_splits_and_names_the_top_tile(self):
        import collections
        lone = collections.Counter()
        tiles = [(0, 0, 0), (0, 0, 1)]
        self.assertEqual(board.split_rate(tiles, deals=20, seed=1, lone=lone), 1.0)
        self.assertEqual(lone, collections.Counter({(0, 0, 1): 20}))

    def test_a_row_is_dealt_from_both_ends(self):
        links = board.Links(row(4))
        self.assertEqual(sorted(links.free_at_start()), [0, 3])
        self.assertEqual(board.simulate_deal(links, random.Random(5)), 0)


class CoverTest(unittest.TestCase):
    def test_covered_cells_count_the_quarters_a_tile_above_hides(self):
        base = (0, 0, 0)
        cases = [("nothing above", [], 0),
                 ("a tile two layers up only", [(0, 0, 2)], 0),
                 ("a corner", [(1, 1, 1)], 1),
                 ("a half", [(1, 0, 1)], 2),
                 ("three quarters", [(1, 0, 1), (-1, 1, 1)], 3),
                 ("squarely on top", [(0, 0, 1)], 4),
                 ("two halves", [(-1, 0, 1), (1, 0, 1)], 4)]
        for why, above, want in cases:
            with self.subTest(why):
                self.assertEqual(board.covered_cells(base, set([base] + above)), want)

    def test_a_crown_on_four_tiles_leaves_four_faces_partly_covered(self):
        block = [(0, 0, 0), (2, 0, 0), (0, 2, 0), (2, 2, 0)]
        self.assertEqual(board.partly_covered(block + [(0, 0, 1)]), [])
        crowned = block + [(1, 1, 1)]
        self.assertEqual(sorted(board.partly_covered(crowned)), sorted(block))
        self.assertAlmostEqual(board.partly_covered_share(crowned), 0.8)


class ShapeTest(unittest.TestCase):
    def test_raised_layers_sit_squarely_and_keep_the_row_middles_bare(self):
        cells = {(2 * i, 2 * j) for i in range(13) for j in range(5)}
        for stack in ("nest", "wall", "terrace", "tower"):
            with self.subTest(stack):
                tiles = shapes.stack_layers(cells, 4, stack)
                self.assertEqual(board.problems(make_levels.even_count(tiles)), [])
                self.assertGreater(make_levels.layer_count(tiles), 1)
                self.assertEqual(board.partly_covered(tiles), [])
                # the middle column of the 13-tile rows and its two neighbours stay flat
                self.assertFalse([t for t in tiles if t[2] > 0 and abs(t[0] - 12) < 2 * shapes.VALLEY])

    def test_the_crown_is_the_one_tile_off_the_grid(self):
        cells = {(2 * i, 2 * j) for i in range(13) for j in range(5)}
        plain = shapes.stack_layers(cells, 3, "wall")
        crowned = shapes.stack_layers(cells, 3, "wall", crown=True)
        self.assertEqual(len(crowned), len(plain) + 1)
        cap = (set(crowned) - set(plain)).pop()
        self.assertEqual(cap[2], make_levels.layer_count(plain))
        self.assertIn(len(board.partly_covered(crowned)), (2, 4))
        self.assertEqual([p for p in board.problems(crowned) if "odd tile count" not in p], [])

    def test_every_drawing_lies_flat_on_a_board_that_fits(self):
        for name, rows in shapes.DRAWINGS.items():
            with self.subTest(name):
                self.assertEqual(len({len(r) for r in rows}), 1, "rows of unequal width")
                self.assertLessEqual(len(rows), 7)
                tiles = make_levels.even_count(shapes.Drawing(name, rows).build(1, 1))
                self.assertEqual(board.problems(tiles), [])
                self.assertGreaterEqual(board.worst_fit(tiles), make_levels.MIN_FIT)


class GeneratorTest(unittest.TestCase):
    def test_even_count_keeps_a_symmetric_board_symmetric(self):
        # a plus of nine tiles: the tile dropped must lie on the mirror axis
        tiles = row(5, y=4) + [(4, 0, 0), (4, 2, 0), (4, 6, 0), (4, 8, 0)]
        self.assertTrue(make_levels.is_symmetric(tiles))
        even = make_levels.even_count(tiles)
        self.assertEqual(len(even), 8)
        self.assertTrue(make_levels.is_symmetric(even))
        self.assertEqual(board.problems(even), [])

    def test_a_repeated_map_gives_way_to_a_variant_less_a_pair(self):
        tiles = row(6) + row(6, y=2) + row(4, y=4, x0=2)
        first, _ = make_levels.variant(tiles, set())
        self.assertEqual(sorted(set(tiles) - set(first)), [(0, 0, 0), (10, 0, 0)])
        self.assertTrue(make_levels.is_symmetric(first))
        second, _ = make_levels.variant(tiles, {make_levels.signature(first)})
        self.assertNotEqual(make_levels.signature(second), make_levels.signature(first))
        self.assertEqual(len(second), len(tiles) - 2)
        self.assertEqual(board.problems(second), [])

    def test_repair_clears_a_board_that_ends_on_a_lone_stack(self):
        # two rows with a tile straddling three base tiles in the middle: the classic way a
        # deal is left with one free tile
        tiles = row(6) + row(5, y=2, x0=1) + [(5, 1, 1)]
        tiles = make_levels.even_count(tiles)
        before = board.split_rate(tiles, 400, seed=2)
        fixed, rate = make_levels.repair(tiles, make_levels.is_symmetric(tiles), seed=2)
        self.assertGreater(before, make_levels.MAX_SIM_SPLIT)
        self.assertLessEqual(rate, make_levels.MAX_SIM_SPLIT)
        self.assertEqual(board.problems(fixed), [])


MAP_DIR = os.path.join(ROOT, "res", "map")


@unittest.skipUnless(os.path.isdir(MAP_DIR), "res/map not made yet")
class CommittedMapsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.maps = {}
        for r in range(make_levels.ROUNDS):
            for s in range(make_levels.STAGES):
                path = os.path.join(MAP_DIR, "%d_%d.map" % (r, s))
                with open(path, "rb") as f:
                    cls.maps[r, s] = board.decode(f.read())

    def test_every_map_is_a_sound_board_that_fits(self):
        for key, tiles in self.maps.items():
            with self.subTest(map="%d_%d" % key):
                self.assertEqual(board.problems(tiles), [])
                w, h, _ = board.grid_size(board.normalise(tiles))
                self.assertLessEqual(max(w, h), board.GRID_MAX)
                self.assertGreaterEqual(board.worst_fit(tiles), make_levels.MIN_FIT)

    def test_few_faces_are_partly_hidden(self):
        shares = {key: board.partly_covered_share(t) for key, t in self.maps.items()}
        worst = max(shares, key=shares.get)
        self.assertLessEqual(shares[worst], make_levels.MAX_PARTLY, "%d_%d" % worst)
        self.assertLessEqual(make_levels.median(shares.values()), make_levels.MEDIAN_PARTLY)

    def test_no_figure_fills_a_round(self):
        import collections
        with open(make_levels.MANIFEST) as f:
            rows = [line.rstrip("\n").split("\t") for line in f]
        self.assertEqual(len(rows), make_levels.ROUNDS * make_levels.STAGES)
        for r in range(make_levels.ROUNDS):
            counts = collections.Counter(fam for key, _, fam in rows
                                         if key.startswith("%d_" % r))
            family, most = counts.most_common(1)[0]
            self.assertLessEqual(most, make_levels.MAX_FAMILY, "round %d: %s" % (r, family))

    def test_no_two_maps_alike(self):
        seen = {}
        for key, tiles in self.maps.items():
            sig = make_levels.signature(tiles)
            self.assertNotIn(sig, seen, "%s repeats %s" % (key, seen.get(sig)))
            seen[sig] = key

    def test_difficulty_climbs(self):
        first = self.maps[0, 0]
        # the game opens on a small flat board of about 24 to 40 tiles
        self.assertTrue(20 <= len(first) <= 40, len(first))
        self.assertEqual(make_levels.layer_count(first), 1)
        last = self.maps[make_levels.ROUNDS - 1, make_levels.STAGES - 1]
        self.assertGreaterEqual(len(last), 144)
        self.assertGreaterEqual(make_levels.layer_count(last), 5)
        for r in range(make_levels.ROUNDS):
            counts = [len(self.maps[r, s]) for s in range(make_levels.STAGES)]
            early, late = sum(counts[:12]) / 12, sum(counts[-12:]) / 12
            self.assertGreater(late, early, "round %d does not climb" % r)
            if r:
                prev = [len(self.maps[r - 1, s]) for s in range(make_levels.STAGES)]
                self.assertGreater(sum(counts), sum(prev), "round %d is not harder" % r)

    def test_every_round_runs_from_its_easiest_map_to_its_hardest(self):
        for r in range(make_levels.ROUNDS):
            hard = [make_levels.difficulty({"tiles": board.normalise(self.maps[r, s])})
                    for s in range(make_levels.STAGES)]
            with self.subTest(round=r):
                self.assertEqual(hard[0], min(hard))
                self.assertEqual(hard[-1], max(hard))
                # by sixths the round only climbs, and no map plays much easier than the one
                # before it (neighbours of one figure are parted, a little out of order)
                sixths = [sum(hard[k:k + 12]) / 12 for k in range(0, make_levels.STAGES, 12)]
                self.assertEqual(sixths, sorted(sixths))
                self.assertLess(sixths[0], sixths[-1])
                for s in range(1, make_levels.STAGES):
                    self.assertGreaterEqual(hard[s] * (1 + make_levels.PART_SPAN), hard[s - 1],
                                            "%d_%d" % (r, s))

    def test_order_by_difficulty_keeps_the_ends_and_parts_neighbours(self):
        def lv(n, layers, family):
            tiles = row(n) + [(2, 0, z) for z in range(1, layers)]
            return {"tiles": tiles, "family": family, "design": family}
        # a row of 30 with a stack of three plays as hard as 48 flat tiles
        levels = [lv(40, 1, "a"), lv(60, 1, "c"), lv(20, 1, "a"), lv(22, 1, "b"),
                  lv(30, 3, "a"), lv(22, 1, "a")]
        out = make_levels.by_difficulty(levels)
        self.assertEqual([x["stage"] for x in out], list(range(6)))
        self.assertEqual([len(x["tiles"]) for x in out], [20, 22, 22, 40, 32, 60])
        # the second 22 is parted from the 20 of its figure; 60, the hardest, is not moved
        # forward to part 40 and 48, though it is of another figure
        self.assertEqual([x["family"] for x in out], ["a", "b", "a", "a", "a", "c"])

if __name__ == "__main__":
    unittest.main()
