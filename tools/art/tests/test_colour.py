"""The high-contrast tile set stays readable for colour-blind players: its suits and its coloured
dragons keep apart under simulated protanopia, deuteranopia and tritanopia (colour_check.py)."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.normpath(os.path.join(HERE, "..")))

try:
    import colour_check
except ImportError as e:     # Pillow missing
    colour_check = None
    MISSING = str(e)


@unittest.skipIf(colour_check is None, "colour check needs Pillow")
class ColourCheck(unittest.TestCase):
    def test_difference_matches_published_values(self):
        # pairs from Sharma, Wu and Dalal's CIEDE2000 test data
        cases = [((50.0, 2.6772, -79.7751), (50.0, 0.0, -82.7485), 2.0425),
                 ((50.0, 2.5, 0.0), (73.0, 25.0, -18.0), 27.1492),
                 ((60.2574, -34.0099, 36.2677), (60.4626, -34.1751, 39.4387), 1.2644),
                 ((2.0776, 0.0795, -1.1350), (0.9033, -0.0636, -0.5514), 0.9082)]
        for a, b, want in cases:
            self.assertAlmostEqual(colour_check.ciede2000(a, b), want, places=3)

    def test_a_red_green_pair_collapses_for_protanopes(self):
        # the check must be able to fail: a red and a green of one lightness look alike to a protanope
        red = tuple(colour_check.to_linear(v) for v in (0xc0, 0x50, 0x30))
        green = tuple(colour_check.to_linear(v) for v in (0x50, 0x88, 0x30))
        m = colour_check.VISIONS["protanopia"]
        normal = colour_check.ciede2000(colour_check.lab(red), colour_check.lab(green))
        simulated = colour_check.ciede2000(colour_check.lab(colour_check.simulate(red, m)),
                                           colour_check.lab(colour_check.simulate(green, m)))
        self.assertGreater(normal, 40)
        self.assertLess(simulated, 20.0)   # below the bound the set is held to

    def test_high_contrast_set_keeps_suits_and_dragons_apart(self):
        for vision, pairs in colour_check.measure(2).items():
            for difference, a, b in pairs:
                self.assertGreaterEqual(difference, 20.0, "%s: %s and %s too close" % (vision, a, b))


if __name__ == "__main__":
    unittest.main()
