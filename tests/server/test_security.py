"""What an attacker can send the service, and what it must answer: forged and borrowed tokens,
tampered replays, paths and huge numbers in fields, deep and oversized bodies, slow clients,
names with markup."""
import copy
import json
import secrets
import socket
import time
import unittest

from harness import Stack, replays


class SecurityTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.stack = Stack(server_args=["--read-timeout", "1000", "--idle-timeout", "1000"]).__enter__()
        cls.srv = cls.stack.server
        cls.plays = replays(3, first_deal=11, maps=("0_0",))

    @classmethod
    def tearDownClass(cls):
        cls.stack.__exit__(None, None, None)

    def play(self, replay, token):
        return self.srv.request("POST", "/v1/plays", replay, token=token)

    def test_tokens_that_are_not_the_players(self):
        ann, bob = self.srv.register("Ann"), self.srv.register("Bob")
        forged = [
            None,                                                    # no token
            "",                                                      # empty
            secrets.token_hex(16) + "." + secrets.token_urlsafe(32),  # well formed, no such player
            ann["id"] + "." + bob["token"].split(".")[1],            # Ann's id, Bob's secret
            ann["token"][:-1] + ("A" if ann["token"][-1] != "A" else "B"),   # one character changed
            ann["token"] + "x",                                      # longer
            "../" + ann["token"],
        ]
        for token in forged:
            with self.subTest(token=token):
                status, body = self.play(self.plays[0], token)
                self.assertEqual(status, 401)
                self.assertIn("error", body)
        status, body = self.srv.request("POST", "/v1/plays", self.plays[0], headers={"Authorization": "Basic " + ann["token"]})
        self.assertEqual(status, 401)
        status, body = self.srv.request("GET", "/v1/leaderboards/round/1?around=me", token=ann["id"] + "." + bob["token"].split(".")[1])
        self.assertEqual(status, 401)
        # the real token still works, and the score goes to its own player only
        status, body = self.play(self.plays[0], ann["token"])
        self.assertEqual(status, 200, body)
        status, board = self.srv.request("GET", "/v1/leaderboards/round/1?around=me", token=bob["token"])
        self.assertEqual(board["me"], None)
        self.assertEqual([e["name"] for e in board["entries"]].count("Ann"), 1)

    def test_tampered_replays_are_refused(self):
        token = self.srv.register("Tamper")["token"]
        good = self.plays[1]
        pair_index = next(i for i, e in enumerate(good["events"]) if "pair" in e)

        def changed(fn):
            r = copy.deepcopy(good)
            fn(r)
            return r

        def swap_move(r):
            e = r["events"][pair_index]
            e["pair"] = [e["pair"][0], (e["pair"][1] + 1) % 144]

        cases = {
            "a tampered move": changed(swap_move),
            "a changed score": changed(lambda r: r.update(score=min(10000, r["score"] + 100))),
            "a lower claimed score": changed(lambda r: r.update(score=max(0, r["score"] - 1))),
            "a map path": changed(lambda r: r.update(map="../0_0")),
            "an absolute map path": changed(lambda r: r.update(map="/etc/passwd")),
            "a map out of range": changed(lambda r: r.update(map="6_0")),
            "a tile index out of range": changed(lambda r: r["events"][pair_index].update(pair=[0, 100000])),
            "a negative tile index": changed(lambda r: r["events"][pair_index].update(pair=[-1, 0])),
            "a huge deal": changed(lambda r: r.update(deal=10 ** 30)),
            "a negative deal": changed(lambda r: r.update(deal=-1)),
            "a huge score": changed(lambda r: r.update(score=2 ** 63)),
            "a huge time": changed(lambda r: r["events"][pair_index].update(t=1e300)),
            "a huge elapsed": changed(lambda r: r.update(elapsed=1e300)),
            "a wrong version": changed(lambda r: r.update(version=3)),
            "a shuffle the events do not make": changed(lambda r: r["shuffles"].append(1)),
            "no shuffle record": changed(lambda r: r.pop("shuffles")),
            "another version of the map": changed(lambda r: r.update(mapDigest="0" * 16)),
            "no events": changed(lambda r: r.update(events=[])),
            "the moves cut short": changed(lambda r: r.update(events=r["events"][: len(r["events"]) // 2])),
        }
        for what, replay in cases.items():
            with self.subTest(what):
                status, body = self.play(replay, token)
                self.assertEqual(status, 422, (what, body))
                self.assertFalse(body["valid"])
                self.assertTrue(body["reason"])
        # numbers past what JSON parsers hold, written out by hand: refused as JSON or as a replay
        for huge in ['"deal": 1e400', '"deal": ' + "9" * 400, '"deal": -' + "9" * 400]:
            text = json.dumps(good).replace('"deal": %d' % good["deal"], huge)
            status, body = self.srv.request("POST", "/v1/plays", text, token=token)
            self.assertIn(status, (400, 422), (huge[:20], body))
        status, board = self.srv.request("GET", "/v1/leaderboards/round/1?around=me", token=token)
        self.assertIsNone(board["me"], "a refused play must leave no score")

    def test_malformed_deep_and_oversized_bodies(self):
        token = self.srv.register("Bodies")["token"]
        for body in ["{", "not json", '{"version":1,', "[" * 10000 + "]" * 10000, '{"a":' * 5000 + "1" + "}" * 5000]:
            with self.subTest(body=body[:20]):
                status, answer = self.srv.request("POST", "/v1/plays", body, token=token)
                self.assertEqual(status, 400)
                self.assertIn("error", answer)
        status, answer = self.srv.request("POST", "/v1/players", "[" * 100000)
        self.assertEqual(status, 413)   # 100 KB: over the limit before it is even parsed
        big = json.dumps({"name": "x" * (65 * 1024)})
        status, answer = self.srv.request("POST", "/v1/players", big)
        self.assertEqual(status, 413)
        self.assertIn("error", answer)
        status, answer = self.srv.request("GET", "/v1/health", headers={"X-Filler": "y" * 20000})
        self.assertEqual(status, 431)
        # and the server still answers
        self.assertEqual(self.srv.request("GET", "/v1/health")[0], 200)

    def test_slow_and_idle_clients_are_cut_off(self):
        # a client that trickles its headers is closed at the read deadline (1 s here)
        start = time.monotonic()
        with socket.create_connection(("127.0.0.1", self.srv.port)) as s:
            s.sendall(b"GET /v1/health HTTP/1.1\r\nHost: x\r\n")
            closed = False
            for _ in range(100):
                try:
                    s.sendall(b"X-Slow: a\r\n")
                    s.settimeout(0.1)
                    if s.recv(1) == b"":
                        closed = True
                        break
                except socket.timeout:
                    continue
                except OSError:
                    closed = True
                    break
            self.assertTrue(closed, "a slow client was not cut off")
        self.assertLess(time.monotonic() - start, 5)
        # one that sends nothing at all
        with socket.create_connection(("127.0.0.1", self.srv.port)) as s:
            s.settimeout(5)
            start = time.monotonic()
            self.assertEqual(s.recv(1), b"")
            self.assertLess(time.monotonic() - start, 4)

    def test_names_with_markup_are_kept_as_text(self):
        name = '<img src=x onerror="alert(1)">'[:20]
        player = self.srv.register(name)
        self.assertEqual(player["name"], name)
        self.assertEqual(self.play(self.plays[2], player["token"])[0], 200)
        status, board = self.srv.request("GET", "/v1/leaderboards/round/1?limit=100")
        self.assertIn(name, [e["name"] for e in board["entries"]])
        bad = ["", " ", "a" * 21, "tab\there", "new\nline", "\u202eevil", "nul\u0000", "\ud800".encode("utf-8", "surrogatepass")]
        for n in bad:
            with self.subTest(name=n):
                body = b'{"name":"' + n + b'"}' if isinstance(n, bytes) else {"name": n}
                self.assertEqual(self.srv.request("POST", "/v1/players", body)[0], 400)
        for n in ["\u5f20\u4f1f", "Zo\u00eb", "a" * 20, "\U0001f004 tiles"]:
            with self.subTest(name=n):
                self.assertEqual(self.srv.register(n)["name"], n)

    def test_unknown_paths_and_leaderboards(self):
        for path in ["/", "/v1", "/v1/leaderboards/round/0", "/v1/leaderboards/round/7", "/v1/leaderboards/round/../1",
                     "/v1/leaderboards/daily/2026-02-30", "/v1/leaderboards/daily/../../etc", "/etc/passwd"]:
            with self.subTest(path=path):
                status, body = self.srv.request("GET", path)
                self.assertEqual(status, 404)
                self.assertIn("error", body)
        self.assertEqual(self.srv.request("GET", "/v1/leaderboards/round/1?limit=100000")[0], 400)


if __name__ == "__main__":
    unittest.main()
