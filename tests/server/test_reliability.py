"""Failures while plays stream in: Redis killed with SIGKILL loses no play it acknowledged, a
server killed and started again loses nothing, and the game's own queue of unsent plays lands
once when the server is back."""
import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

from harness import Server, Stack, replays, wait_for

ARGS = ["--plays-per-minute", "100000", "--requests-per-minute", "1000000", "--players-per-hour", "100000"]


class Stream:
    """Sends each (player, replay) until the server acknowledges it, from a few threads, and
    remembers which were acknowledged and when."""

    def __init__(self, server_of, work, threads=4):
        self.server_of, self.work = server_of, list(work)
        self.acked = {}          # index -> (answer, time)
        self.failures = 0
        self.lock = threading.Lock()
        self.threads = [threading.Thread(target=self.run, args=(i, threads)) for i in range(threads)]

    def start(self):
        for t in self.threads:
            t.start()
        return self

    def run(self, first, step):
        for i in range(first, len(self.work), step):
            token, replay = self.work[i]
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                try:
                    status, body = self.server_of().request("POST", "/v1/plays", replay, token=token, timeout=5)
                except OSError:
                    status, body = 0, None
                if status == 200:
                    with self.lock:
                        self.acked[i] = (body, time.monotonic())
                    break
                if status not in (0, 503):
                    raise AssertionError(f"play {i}: {status} {body}")
                with self.lock:
                    self.failures += 1
                time.sleep(0.05)

    def join(self):
        for t in self.threads:
            t.join()


def expected_totals(work, players):
    best = {}
    for token, replay in work:
        key = (token, replay["map"])
        best[key] = max(best.get(key, -1), replay["score"])
    totals = {}
    for (token, m), score in best.items():
        round_ = int(m.split("_")[0]) + 1
        totals[(token, round_)] = totals.get((token, round_), 0) + score
    return totals


class RedisKillTest(unittest.TestCase):
    def test_sigkill_of_redis_loses_no_acknowledged_play(self):
        plays = replays(8, first_deal=100, maps=("0_1", "0_2", "0_3", "2_0", "2_1"))
        with Stack(server_args=ARGS) as stack:
            srv = stack.server
            players = [srv.register(f"Kill{i}")["token"] for i in range(8)]
            work = [(players[i % len(players)], p) for i, p in enumerate(plays)]
            stream = Stream(lambda: srv, work).start()
            wait_for(lambda: len(stream.acked) >= len(work) // 3, 60, "a third of the plays")
            with stream.lock:
                stack.redis.kill()
                before = dict(stream.acked)   # everything acknowledged up to the kill
            time.sleep(0.5)                   # the stream meets a server without storage
            self.assertEqual(srv.request("GET", "/v1/health")[0], 503)
            stack.redis.start()               # the same folder and port: the append-only file is read back
            stream.join()
            self.assertEqual(len(stream.acked), len(work))
            self.assertGreater(stream.failures, 0, "the kill did not meet the stream")
            for i in before:
                token, replay = work[i]
                status, body = srv.request("POST", "/v1/plays", replay, token=token)
                self.assertEqual(status, 200)
                self.assertTrue(body["repeat"], f"acknowledged play {i} was lost with Redis")
            for (token, round_), total in expected_totals(work, players).items():
                status, board = srv.request("GET", f"/v1/leaderboards/round/{round_}?around=me", token=token)
                self.assertEqual(board["me"]["score"], total)


class ServerKillTest(unittest.TestCase):
    def test_killed_server_loses_nothing_and_retried_plays_count_once(self):
        plays = replays(20, first_deal=300, maps=("3_0", "3_1", "3_2"))
        with Stack(server_args=ARGS) as stack:
            srv = stack.server
            players = [srv.register(f"Crash{i}")["token"] for i in range(5)]
            work = [(players[i % len(players)], p) for i, p in enumerate(plays)]
            current = {"server": srv}
            stream = Stream(lambda: current["server"], work).start()
            wait_for(lambda: len(stream.acked) >= len(work) // 3, 60, "a third of the plays")
            port = srv.port
            srv.kill()
            time.sleep(0.3)
            # the restarted server takes the same address, as a load balancer would see it
            again = Server(stack.redis.port, *ARGS, port=port).start()
            stack.servers.append(again)
            current["server"] = again
            stream.join()
            self.assertEqual(len(stream.acked), len(work))
            self.assertGreater(stream.failures, 0, "the kill did not meet the stream")
            for (token, round_), total in expected_totals(work, players).items():
                status, board = again.request("GET", f"/v1/leaderboards/round/{round_}?around=me", token=token)
                self.assertEqual(board["me"]["score"], total)


GAME = os.environ.get("MAHJONG_GAME", "")


def play_script(stages):
    s = "wait 1.2\ntapnode btnStart\nwait 0.5\ntapnode sprRound0/round\nwait 0.5\ntapnode stage0/stage\nwait 0.5\nwait 3\n"
    for n in range(stages):
        if n:
            s += "tapnode btnNext\nwait 0.5\nwait 3\n"
        s += "pair\nwait 0.05\n" * 110 + "wait 1.5\ndump\n"
    return s


@unittest.skipUnless(GAME and os.access(GAME, os.X_OK), "the game is not built (MAHJONG_GAME)")
class GameQueueTest(unittest.TestCase):
    def run_game(self, data, url, script):
        path = os.path.join(data, "script.txt")
        with open(path, "w") as f:
            f.write(script)
        out = subprocess.run([GAME, "--headless", "--data-dir", data, "--seed", "7", "--script", path,
                              "--server", url, "--player-name", "Queued"],
                             capture_output=True, text=True, timeout=120)
        import json
        return [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")], out.stderr

    def test_plays_made_while_the_server_is_down_land_once(self):
        data = tempfile.mkdtemp(prefix="mahjong-client-test-")
        try:
            with Stack(server_args=ARGS) as stack:
                srv = stack.server
                port = srv.port
                srv.kill()   # the game plays while its server is down
                lines, err = self.run_game(data, srv.url, play_script(2))
                self.assertEqual(len(lines), 2, err)
                if not os.path.exists(os.path.join(data, "replays", "last.json")):
                    self.skipTest("this build of the game writes no replays/last.json at a clear")
                scores = [l["score"] for l in lines]
                queue = os.path.join(data, "online-queue")
                self.assertEqual(len([f for f in os.listdir(queue) if f.endswith(".json")]), 2, err)
                again = Server(stack.redis.port, *ARGS, port=port).start()
                stack.servers.append(again)
                for _ in range(2):   # the second start finds nothing left to send
                    lines, err = self.run_game(data, again.url, "wait 1\n")
                    self.assertEqual([f for f in os.listdir(queue) if f.endswith(".json")], [], err)
                status, board = again.request("GET", "/v1/leaderboards/round/1")
                mine = [e for e in board["entries"] if e["name"] == "Queued"]
                self.assertEqual(len(mine), 1, board)
                self.assertEqual(mine[0]["score"], sum(scores))
                mode = os.stat(os.path.join(data, "online.json")).st_mode & 0o777
                self.assertEqual(mode, 0o600)
        finally:
            shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
