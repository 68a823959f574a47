"""The service's own behaviour on one Redis and on a three-node Redis Cluster: registration,
verified plays, round totals from stage bests, idempotence, leaderboards around a player, daily
results and the rate limits across two servers."""
import copy
import datetime
import os
import time
import unittest

from harness import Redis, Server, Stack, replays


class ServiceTest(unittest.TestCase):
    cluster = False

    @classmethod
    def setUpClass(cls):
        cls.stack = Stack(cluster=cls.cluster, servers=2,
                          server_args=["--plays-per-minute", "1000", "--requests-per-minute", "100000",
                                       "--players-per-hour", "1000"]).__enter__()
        cls.a, cls.b = cls.stack.servers
        # three stages of round 2 and two deals of one stage
        cls.plays = replays(2, first_deal=5, maps=("1_0", "1_1", "1_2"))

    @classmethod
    def tearDownClass(cls):
        cls.stack.__exit__(None, None, None)

    def stage_play(self, map_name, nth=0):
        return [p for p in self.plays if p["map"] == map_name][nth]

    def test_round_total_is_the_sum_of_verified_stage_bests(self):
        me = self.a.register("Summer")
        t = me["token"]
        p0, p0b, p1 = self.stage_play("1_0", 0), self.stage_play("1_0", 1), self.stage_play("1_1", 0)
        status, r = self.a.request("POST", "/v1/plays", p0, token=t)
        self.assertEqual(status, 200, r)
        self.assertEqual((r["valid"], r["score"], r["stageBest"], r["round"], r["roundTotal"]), (True, p0["score"], p0["score"], 2, p0["score"]))
        # another deal of the same stage: the stage keeps the better of the two
        status, r = self.b.request("POST", "/v1/plays", p0b, token=t)
        best0 = max(p0["score"], p0b["score"])
        self.assertEqual((r["stageBest"], r["roundTotal"]), (best0, best0))
        status, r = self.a.request("POST", "/v1/plays", p1, token=t)
        self.assertEqual(r["roundTotal"], best0 + p1["score"])
        # the same replay again, on the other server: counted once
        status, again = self.b.request("POST", "/v1/plays", p1, token=t)
        self.assertEqual(status, 200)
        self.assertEqual(again["roundTotal"], best0 + p1["score"])
        self.assertTrue(again["repeat"])
        # the same play written with its keys in another order and spaces, and in the first version
        # of the format (no shuffle record), is the same play
        text = '{ "score": %d, "elapsed": %s, "events": %s, "deal": %d, "map": "%s", "version": 1 }' % (
            p1["score"], repr(p1["elapsed"]), __import__("json").dumps(p1["events"]), p1["deal"], p1["map"])
        status, again = self.a.request("POST", "/v1/plays", text, token=t)
        self.assertTrue(again["repeat"], again)
        status, board = self.a.request("GET", "/v1/leaderboards/round/2?around=me", token=t)
        self.assertEqual(board["me"]["score"], best0 + p1["score"])
        self.assertEqual(board["me"]["name"], "Summer")

    def test_another_players_replay_is_not_theirs(self):
        owner, thief = self.a.register("Owner"), self.a.register("Thief")
        p = self.stage_play("1_2", 0)
        self.assertEqual(self.a.request("POST", "/v1/plays", p, token=owner["token"])[0], 200)
        status, body = self.b.request("POST", "/v1/plays", p, token=thief["token"])
        self.assertEqual(status, 409, body)
        status, board = self.a.request("GET", "/v1/leaderboards/round/2?around=me", token=thief["token"])
        self.assertIsNone(board["me"])

    def test_leaderboard_pages_and_rows_around_the_player(self):
        rows = replays(14, first_deal=50, maps=("1_3",))
        players = []
        for i, p in enumerate(rows):
            player = self.a.register(f"Row{i:02d}")
            players.append((player, p["score"]))
            status, r = (self.a if i % 2 else self.b).request("POST", "/v1/plays", p, token=player["token"])
            self.assertEqual(status, 200, r)
        status, board = self.a.request("GET", "/v1/leaderboards/round/2?limit=3")
        self.assertEqual(status, 200)
        self.assertEqual(len(board["entries"]), 3)
        scores = [e["score"] for e in board["entries"]]
        self.assertEqual(scores, sorted(scores, reverse=True))
        self.assertEqual([e["rank"] for e in board["entries"]], [1, 2, 3])
        # the lowest of them: the rows around are the two above it and itself (none is below it
        # among these players, though players of other tests may be)
        lowest, low_score = min(players, key=lambda ps: ps[1])
        status, mine = self.b.request("GET", "/v1/leaderboards/round/2?limit=1&around=me", token=lowest["token"])
        me = mine["me"]
        self.assertEqual((me["name"], me["score"]), (lowest["name"], low_score))
        self.assertIn(me, mine["around"])
        ranks = [e["rank"] for e in mine["around"]]
        self.assertEqual(ranks, list(range(ranks[0], ranks[0] + len(ranks))))
        self.assertEqual(ranks.index(me["rank"]), 2)
        self.assertGreaterEqual(mine["count"], 14)
        around_scores = [e["score"] for e in mine["around"]]
        self.assertEqual(around_scores, sorted(around_scores, reverse=True))
        self.assertIsNone(self.a.request("GET", "/v1/leaderboards/round/3?around=me", token=lowest["token"])[1]["me"])

    def test_daily_results_take_the_days_deal_only(self):
        today = datetime.datetime.now(datetime.timezone.utc).date()
        day = today.isoformat()
        me = self.a.register("Daily")
        p = replays(daily=day)[0]
        status, r = self.a.request("POST", f"/v1/plays?daily={day}", p, token=me["token"])
        self.assertEqual(status, 200, r)
        self.assertEqual((r["daily"], r["dailyBest"], r["rank"]), (day, p["score"], 1))
        status, board = self.b.request("GET", f"/v1/leaderboards/daily/{day}?around=me", token=me["token"])
        self.assertEqual(board["me"]["score"], p["score"])
        # a verified play of another deal is no daily play
        other = self.stage_play("1_1", 1)
        status, r = self.a.request("POST", f"/v1/plays?daily={day}", other, token=me["token"])
        self.assertEqual((status, r["reason"]), (422, "not that day's daily deal"))
        # a day long past is closed, even for its own deal; a date that is none is refused
        old = (today - datetime.timedelta(days=5)).isoformat()
        self.assertEqual(self.a.request("POST", f"/v1/plays?daily={old}", replays(daily=old)[0], token=me["token"])[0], 422)
        self.assertEqual(self.a.request("POST", "/v1/plays?daily=2026-13-01", p, token=me["token"])[0], 400)
        status, board = self.a.request("GET", f"/v1/leaderboards/daily/{old}")
        self.assertEqual((status, board["entries"]), (200, []))

class ClusterServiceTest(ServiceTest):
    cluster = True


class RateLimitTest(unittest.TestCase):
    def test_per_player_and_per_address_limits_hold_across_servers(self):
        with Stack(servers=2, server_args=["--plays-per-minute", "3", "--requests-per-minute", "12",
                                           "--players-per-hour", "2"]) as stack:
            a, b = stack.servers
            wait_for_minute_start()
            t = a.register("Limited")["token"]
            b.register("Second")
            status, body = a.request("POST", "/v1/players", {"name": "Third"})
            self.assertEqual(status, 429, body)
            codes = [(a if i % 2 else b).request("POST", "/v1/plays", "{}", token=t)[0] for i in range(4)]
            self.assertEqual(codes[:3], [422, 422, 422])
            self.assertEqual(codes[3], 429)
            statuses = [(a if i % 2 else b).request("GET", "/v1/leaderboards/round/1")[0] for i in range(8)]
            self.assertIn(429, statuses)
            self.assertEqual(statuses[statuses.index(429):], [429] * (8 - statuses.index(429)))
            self.assertEqual(a.request("GET", "/v1/health")[0], 200)   # health is never limited


class ForwardedForTest(unittest.TestCase):
    def test_only_the_trusted_proxy_names_the_client(self):
        with Stack(server_args=["--requests-per-minute", "3"]) as stack:
            direct = stack.server
            proxied = Server(stack.redis.port, "--requests-per-minute", "3", "--trusted-proxy", "127.0.0.1").start()
            stack.servers.append(proxied)
            wait_for_minute_start()
            # a client cannot pick its own address: without a trusted proxy the header is ignored
            codes = [direct.request("GET", "/v1/leaderboards/round/1", headers={"X-Forwarded-For": f"10.0.0.{i}"})[0] for i in range(5)]
            self.assertEqual(codes, [200, 200, 200, 429, 429])
            # behind the proxy each client is counted apart, by the entry the proxy added (the last)
            for i in range(5):
                status, _ = proxied.request("GET", "/v1/leaderboards/round/1", headers={"X-Forwarded-For": f"6.6.6.6, 10.1.0.{i}"})
                self.assertEqual(status, 200)
            codes = [proxied.request("GET", "/v1/leaderboards/round/1", headers={"X-Forwarded-For": "10.1.0.0"})[0] for i in range(3)]
            self.assertEqual(codes, [200, 200, 429])


class RedisPasswordTest(unittest.TestCase):
    def test_a_redis_with_a_password(self):
        with Stack() as stack:
            locked = Redis(os.path.join(stack.folder, "locked"), password="s3cret pass").start()
            stack.redises.append(locked)
            secret = os.path.join(stack.folder, "redis-password")
            with open(secret, "w") as f:
                f.write("s3cret pass\n")
            good = Server(locked.port, "--redis-password-file", secret).start()
            stack.servers.append(good)
            self.assertEqual(good.request("GET", "/v1/health")[0], 200)
            self.assertEqual(good.request("POST", "/v1/players", {"name": "Locked"})[0], 201)
            without = Server(locked.port).start()
            stack.servers.append(without)
            self.assertEqual(without.request("GET", "/v1/health")[0], 503)


def wait_for_minute_start():
    """Rate windows are whole minutes: a test that counts to a limit starts well inside one."""
    if time.time() % 60 > 50:
        time.sleep(61 - time.time() % 60)


if __name__ == "__main__":
    unittest.main()
