"""The browser build on the service: a page opened with ?server= registers through fetch, sends
its cleared play, and the round's overlay draws the other player's name (markup) as text. Needs
the web build (scripts/web --build) and Debian's Chromium; scripts/test runs it after the
browser test."""
import json
import os
import subprocess
import sys
import unittest

from harness import SOURCE, Stack, replays

SITE = os.environ.get("MAHJONG_WEB_SITE", os.path.join(SOURCE, "build", "web", "site"))


@unittest.skipUnless(os.path.exists(os.path.join(SITE, "mahjong.wasm")), "no web build (scripts/web --build)")
class BrowserOnlineTest(unittest.TestCase):
    def test_the_browser_game_plays_online(self):
        with Stack() as stack:
            srv = stack.server
            other = srv.register("<i>Ann</i>")
            self.assertEqual(srv.request("POST", "/v1/plays", replays(1, first_deal=77, maps=("0_3",))[0], token=other["token"])[0], 200)
            shot = os.environ.get("MAHJONG_WEB_SHOT", os.path.join(stack.folder, "online.png"))
            env = dict(os.environ, SERVER_URL=srv.url, NODE_PATH=os.environ.get("NODE_PATH", "/usr/share/nodejs"))
            run = subprocess.run(["node", os.path.join(SOURCE, "tests", "web", "online.mjs"), "--site", SITE, "--shot", shot],
                                 capture_output=True, text=True, timeout=240, env=env,
                                 cwd=os.path.join(SOURCE, "tests", "web"))
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            result = json.loads(run.stdout.strip().splitlines()[-1])
            self.assertTrue(result["registered"], result)
            self.assertEqual(result["queue"], 0, result)
            status, board = srv.request("GET", "/v1/leaderboards/round/1")
            names = {e["name"]: e["score"] for e in board["entries"]}
            self.assertEqual(names.get("Player"), result["score"], board)
            self.assertIn("<i>Ann</i>", names)
            print("browser: score", result["score"], "on the board of", sorted(names), file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
