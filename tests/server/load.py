"""The load benchmark of the service: a Redis (append-only file, fsync on every write) and one
mahjong-server on loopback, then mahjong-load sends verified plays from many players and prints
throughput and latency. Figures only: nothing here is a timed assertion; it fails only when a
play is not verified or a request fails.
    /usr/bin/python3 tests/server/load.py [--plays 50000] [--players 1000] [--connections 64] [--threads N]
"""
import argparse
import os
import subprocess
import sys

from harness import SOURCE, Redis, Stack, tool


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--plays", type=int, default=50000)
    ap.add_argument("--players", type=int, default=1000)
    ap.add_argument("--connections", type=int, default=64)
    ap.add_argument("--threads", type=int, default=64)
    ap.add_argument("--limits-apart", action="store_true",
                    help="rate counters in a second Redis without an append-only file (mahjong-server --limits-redis)")
    args = ap.parse_args()
    limits = ["--plays-per-minute", "1000000", "--requests-per-minute", "100000000", "--players-per-hour", "1000000"]
    with Stack(server_args=limits) as stack:
        srv = stack.server
        # this benchmark's server gets more threads than the tests' two
        srv.stop()
        srv.args[srv.args.index("--threads") + 1] = str(args.threads)
        if args.limits_apart:
            limits_redis = Redis(os.path.join(stack.folder, "limits"), durable=False).start()
            stack.redises.append(limits_redis)
            srv.args += ["--limits-redis", f"127.0.0.1:{limits_redis.port}"]
        srv.start()
        print(f"load: server with {args.threads} threads; plays in a Redis with appendfsync always; rate counters in "
              + ("a second Redis without an append-only file" if args.limits_apart else "the same Redis"), flush=True)
        run = subprocess.run([tool("mahjong-load"), "--port", str(srv.port), "--maps", os.path.join(SOURCE, "res", "map"),
                              "--players", str(args.players), "--plays", str(args.plays),
                              "--connections", str(args.connections)], timeout=1200)
        return run.returncode


if __name__ == "__main__":
    sys.exit(main())
