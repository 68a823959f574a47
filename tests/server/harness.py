"""Starts what a server test needs on loopback and stops it again: a Redis of its own (or a
three-node Redis Cluster) in a temporary folder, and mahjong-server processes on free ports.
Everything is ended and the folder removed when the `with` block ends, whatever happens in it."""
import http.client
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

BUILD = os.environ.get("MAHJONG_BUILD_DIR", "")


def _die_with_parent():
    """Run in each child before it starts: the kernel ends it when this test process ends, however
    that happens (a ctest timeout kills the test, not what it started)."""
    import ctypes
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)   # PR_SET_PDEATHSIG
SOURCE = os.environ.get("MAHJONG_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))


def tool(name):
    """Path of a built program of the server folder (mahjong-server, mahjong-replays, ...)."""
    path = os.path.join(BUILD, "server", name)
    if not os.access(path, os.X_OK):
        raise SystemExit(f"{path}: not built (set MAHJONG_BUILD_DIR to the build folder)")
    return path


def free_port(cluster_bus=False):
    """A port free now; for a cluster node, one whose bus port (port + 10000) is free too."""
    while True:
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        if not cluster_bus:
            return port
        if port + 10000 > 65535:
            continue
        try:
            with socket.socket() as s:
                s.bind(("127.0.0.1", port + 10000))
            return port
        except OSError:
            continue


def wait_for(predicate, seconds=10.0, what="a condition"):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return
        time.sleep(0.02)
    raise AssertionError(f"timed out waiting for {what}")


class Redis:
    def __init__(self, folder, port=None, cluster=False, durable=True, password=None):
        self.folder, self.cluster, self.durable, self.password = folder, cluster, durable, password
        self.fixed = port is not None
        self.port = port or free_port(cluster)
        os.makedirs(folder, exist_ok=True)
        self.proc = None

    def start(self):
        """Starts Redis; a port another program took meanwhile is exchanged for a new one
        (unless the port is fixed: a restart keeps its address)."""
        for attempt in range(5):
            try:
                return self.start_once()
            except AssertionError:
                if self.fixed or attempt == 4:
                    raise
                self.port = free_port(self.cluster)

    def start_once(self):
        args = ["redis-server", "--bind", "127.0.0.1", "--port", str(self.port), "--dir", self.folder,
                "--appendonly", "yes" if self.durable else "no", "--appendfsync", os.environ.get("MAHJONG_TEST_FSYNC", "always"),
                "--save", "", "--daemonize", "no",
                "--logfile", os.path.join(self.folder, "redis.log")]
        if self.password:
            args += ["--requirepass", self.password]
        if self.cluster:
            args += ["--cluster-enabled", "yes", "--cluster-config-file", os.path.join(self.folder, "nodes.conf"),
                     "--cluster-node-timeout", "2000"]
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        wait_for(self.ping, what=f"Redis on port {self.port}")
        return self

    def cli(self, *args):
        return subprocess.run(["redis-cli", "-p", str(self.port), *args], capture_output=True, text=True, timeout=30).stdout

    def ping(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"Redis on port {self.port} ended: see {self.folder}/redis.log")
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=0.5) as s:
                s.sendall(b"PING\r\n")
                answer = s.recv(16)
                return answer.startswith(b"+PONG") or answer.startswith(b"-NOAUTH")
        except OSError:
            return False

    def kill(self):
        """SIGKILL: no shutdown, no last save; only what the append-only file holds survives."""
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Server:
    def __init__(self, redis_port, *extra, port=0):
        self.args = [tool("mahjong-server"), "--port", str(port), "--redis", f"127.0.0.1:{redis_port}",
                     "--maps", os.path.join(SOURCE, "res", "map"), "--threads", "2", *extra]
        self.proc = None
        self.port = None

    def start(self):
        self.proc = subprocess.Popen(self.args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     preexec_fn=_die_with_parent)
        for line in self.proc.stdout:
            if "listening on http://" in line:
                self.port = int(line.rsplit(":", 1)[1])
                break
        else:
            raise AssertionError("mahjong-server did not start: " + " ".join(self.args))
        return self

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}"

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()
        if self.proc.stdout:
            self.proc.stdout.close()
            self.proc.stdout = None

    def stop(self):
        """Ends the server with SIGTERM; it must leave cleanly (under the sanitizers: with no
        leak or fault to report)."""
        if not self.proc:
            return
        killed = self.proc.poll() is not None
        if not killed:
            self.proc.terminate()
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        rest = self.proc.stdout.read() if self.proc.stdout else ""
        if self.proc.stdout:
            self.proc.stdout.close()
        if not killed and self.proc.returncode != 0:
            raise AssertionError(f"mahjong-server ended with {self.proc.returncode}: {rest[-3000:]}")

    def request(self, method, path, body=None, token=None, headers=None, timeout=10):
        """(status, parsed JSON or None) of one request on a connection of its own."""
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            h = dict(headers or {})
            if token:
                h["Authorization"] = "Bearer " + token
            if body is not None and not isinstance(body, (bytes, str)):
                body = json.dumps(body)
            conn.request(method, path, body=body, headers=h)
            r = conn.getresponse()
            data = r.read()
            try:
                parsed = json.loads(data) if data else None
            except ValueError:
                parsed = None
            return r.status, parsed
        finally:
            conn.close()

    def register(self, name):
        status, body = self.request("POST", "/v1/players", {"name": name})
        assert status == 201, (status, body)
        return body


class Stack:
    """A temporary folder, the Redis (or cluster) and the servers of one test."""

    def __init__(self, cluster=False, servers=1, server_args=()):
        self.cluster, self.server_count, self.server_args = cluster, servers, list(server_args)
        self.redises, self.servers = [], []

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="mahjong-server-test-")
        try:
            if self.cluster:
                for i in range(3):
                    self.redises.append(Redis(os.path.join(self.folder, f"node{i}"), cluster=True).start())
                    self.redises[-1].fixed = True   # from now on it keeps its port
                addrs = [f"127.0.0.1:{r.port}" for r in self.redises]
                out = subprocess.run(["redis-cli", "--cluster", "create", *addrs, "--cluster-replicas", "0", "--cluster-yes"],
                                     capture_output=True, text=True, timeout=60)
                if out.returncode != 0:
                    raise AssertionError("redis-cli --cluster create failed: " + out.stdout + out.stderr)
                wait_for(lambda: all("cluster_state:ok" in r.cli("cluster", "info") for r in self.redises), 20,
                         "the cluster to settle")
            else:
                self.redises.append(Redis(os.path.join(self.folder, "redis")).start())
                self.redises[-1].fixed = True
            for _ in range(self.server_count):
                self.servers.append(Server(self.redises[0].port, *self.server_args).start())
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    @property
    def redis(self):
        return self.redises[0]

    @property
    def server(self):
        return self.servers[0]

    def __exit__(self, *exc):
        problems = []
        for s in self.servers:
            try:
                s.stop()
            except AssertionError as e:
                problems.append(str(e))
        for r in self.redises:
            r.stop()
        shutil.rmtree(self.folder, ignore_errors=True)
        if problems and not exc[0]:
            raise AssertionError("; ".join(problems))
        return False


def replays(count=1, first_deal=1, maps=("0_0",), daily=None):
    """count valid replays, made by mahjong-replays with the game's own board model (or the
    clear of a day's daily deal)."""
    which = ["--daily", daily] if daily else ["--count", str(count), "--first-deal", str(first_deal),
                                              *[a for m in maps for a in ("--map", m)]]
    out = subprocess.run([tool("mahjong-replays"), "--maps", os.path.join(SOURCE, "res", "map"), *which],
                         capture_output=True, text=True, timeout=120, check=True)
    return [json.loads(line) for line in out.stdout.splitlines() if line.strip()]
