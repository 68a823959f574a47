#!/usr/bin/python3
"""Start-up, idle and memory figures of the desktop game, each printed beside its aim.

    tests/bench/desktop_idle.py [--build build/desktop] [--runs N] [--seconds S] [--soak PLAYS]

Needs a display (run it under xvfb-run: Mesa's software GL then draws, as on a machine without a
GPU). Figures are medians of N runs of each case: CPU time of the process over S seconds of a still
screen (/proc/PID/stat), private memory (/proc/PID/smaps_rollup), and launch to the first frame on
screen (the game's MAHJONG_TIMING line).

Private memory is the process's own written pages (Private_Dirty: heap, textures, a software GL's
buffers). The clean pages of shared libraries (Private_Clean) are printed beside it but not judged:
they count as private only while no other process maps the same library, so the 20-odd MB of
libLLVM and the GL driver come and go with whatever else runs on the machine (alone a title measured
75 MB Private_Clean + Private_Dirty, beside a second copy of the game 51 MB). The aims that compare with
another game use the reference figures of the performance issue, measured once under the same
software GL (42 MB private memory in a play, 827 ms launch to its window); no other game is run
here. --soak PLAYS also runs the headless soak that many plays and compares its private memory
early and late in the run.
"""
import argparse
import json
import os
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TICK = os.sysconf('SC_CLK_TCK')
# reference figures of another desktop mahjong game, from the performance issue (not measured here)
REFERENCE_PLAY_MB = 42
REFERENCE_LAUNCH_MS = 827


def cpu_seconds(pid):
    with open(f'/proc/{pid}/stat') as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK       # utime + stime, every thread


def private_mb(pid, kind='Private_Dirty:'):
    total = 0
    with open(f'/proc/{pid}/smaps_rollup') as f:
        for line in f:
            if line.startswith(kind):
                total += int(line.split()[1])
    return total / 1024


def idle_cpu(pid, seconds):
    start, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return 100 * (cpu_seconds(pid) - start) / (time.monotonic() - t0)


def stop(proc):
    proc.kill()
    proc.wait()


# What runs now (games and the soak): ended, with their folders removed, however the run ends, a
# signal included.
LIVE = []


def close_all():
    while LIVE:
        thing = LIVE[-1]
        if isinstance(thing, Game):
            thing.close()
        else:
            stop(thing)
            LIVE.remove(thing)


SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def on_signal(signum, _frame):
    for s in SIGNALS:                                       # a second signal does not cut the clean-up short
        signal.signal(s, signal.SIG_IGN)
    raise SystemExit(128 + signum)                          # main's finally closes what is open


class Game:
    """One run of our game in a fresh data folder, optionally with settings and a script."""

    def __init__(self, binary, script=None, settings=None, timing=False):
        self.proc = None
        self.dir = tempfile.mkdtemp(prefix='mahjong-bench-')
        LIVE.append(self)
        if settings:
            with open(os.path.join(self.dir, 'settings.json'), 'w') as f:
                json.dump(settings, f)
        args = [binary, '--data-dir', self.dir, '--seed', '3']
        if script:
            with open(os.path.join(self.dir, 'bench.script'), 'w') as f:
                f.write(script)
            args += ['--script', os.path.join(self.dir, 'bench.script')]
        env = dict(os.environ, MAHJONG_TIMING='1') if timing else os.environ
        self.t0 = time.monotonic()
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)

    def first_frame_ms(self, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.proc.stderr], [], [], max(0, deadline - time.monotonic()))
            if not ready:
                break
            line = self.proc.stderr.readline()
            if not line:
                break
            m = re.search(r'first frame on screen at ([0-9.]+)', line)
            if m:
                return (float(m.group(1)) - self.t0) * 1000
        return float('nan')                                 # a build without the timing line, or no frame

    def close(self):
        if self.proc:
            stop(self.proc)
        shutil.rmtree(self.dir, ignore_errors=True)
        if self in LIVE:
            LIVE.remove(self)


# What the scripts leave on screen: the title needs none (the splash leads there), the round page a tap.
TO_ROUNDS = 'wait 1.5\ntapnode btnStart\nwait 1\n'
# A play of 144 tiles: round 6, stage 64 (every stage of every round opened in the settings).
TO_PLAY_144 = ('wait 1.5\ntapnode btnStart\nwait 0.6\ndown 800 300\nup 200 300\nwait 1\n'
               'tapnode sprRound5/round\nwait 0.6\ntapnode stage63/stage\nwait 4\n')
OPEN_ALL = {'a': '0', 'b': '0', 'B1': 400, **{f'A{r}': '\u0006' * 63 + '\u0002' + '\u0001' * 8 for r in range(6)}}


def median(values):
    values = [v for v in values if v == v]
    return statistics.median(values) if values else float('nan')


def row(what, ours, aim, ok):
    print(f'{what:<44} {ours:8.1f}   {aim:<40} {"met" if ok else "NOT MET"}', flush=True)


def soak(build, plays):
    """The soak prints, every 50 plays, its private memory and the decoded pictures it holds (those of
    the background and tile set the bot last chose, which change with them): what it holds besides
    the pictures must not grow from a quarter in to the end."""
    binary = os.path.join(build, 'tests/game/game_soak')
    if not os.path.exists(binary):
        print(f'soak: no {binary}')
        return
    proc = subprocess.Popen([binary], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                            env=dict(os.environ, MAHJONG_SOAK_PLAYS=str(plays)))
    LIVE.append(proc)
    samples = []                                            # (play, private MB, pictures MB)
    for line in proc.stderr:
        m = re.search(r'play (\d+) of \d+, private ([0-9.]+) MB, pictures ([0-9.]+) MB', line)
        if m:
            samples.append((int(m.group(1)), float(m.group(2)), float(m.group(3))))
    proc.wait()
    LIVE.remove(proc)
    if len(samples) < 4:
        print('soak: too short to compare early and late memory')
        return
    besides = [mb - pictures for _, mb, pictures in samples]
    quarter = max(1, len(samples) // 4)
    early, late = max(besides[quarter:2 * quarter]), max(besides[-quarter:])
    print(f'soak of {plays} plays: private memory besides pictures {early:.1f} MB a quarter in, '
          f'{late:.1f} MB at the end (with pictures {samples[quarter][1]:.1f} and {samples[-1][1]:.1f}) '
          f'(aim: no growth) {"met" if late <= early * 1.05 + 1 else "NOT MET"}; exit {proc.returncode}')

def main():
    for signum in SIGNALS:
        signal.signal(signum, on_signal)
    try:
        measure()
    finally:
        close_all()


def measure():
    ap = argparse.ArgumentParser()
    ap.add_argument('--build', default=os.path.join(ROOT, 'build/desktop'))
    ap.add_argument('--runs', type=int, default=5)
    ap.add_argument('--seconds', type=float, default=10)
    ap.add_argument('--soak', type=int, default=0)
    a = ap.parse_args()
    binary = os.path.join(a.build, 'Classes/mahjong')
    if not os.environ.get('DISPLAY'):
        sys.exit('desktop_idle: needs a display; run it under xvfb-run')

    launch, title_cpu, title_mem, rounds_cpu, play_mem, play_clean = [], [], [], [], [], []
    for _ in range(a.runs):
        game = Game(binary, timing=True)
        launch.append(game.first_frame_ms())
        time.sleep(2.5)                                     # the splash and the fade to the title
        title_cpu.append(idle_cpu(game.proc.pid, a.seconds))
        title_mem.append(private_mb(game.proc.pid))
        game.close()

        game = Game(binary, script=TO_ROUNDS)
        time.sleep(3.5)
        rounds_cpu.append(idle_cpu(game.proc.pid, a.seconds))
        game.close()

        game = Game(binary, script=TO_PLAY_144, settings=OPEN_ALL)
        time.sleep(10)
        play_mem.append(private_mb(game.proc.pid))
        play_clean.append(private_mb(game.proc.pid, 'Private_Clean:'))
        game.close()


    print(f'\ndesktop, medians of {a.runs} runs ({a.seconds:g} s of a still screen each)')
    print(f'{"figure":<44} {"ours":>8}   {"aim":<40}')
    row('CPU while the title sits still, % of a core', median(title_cpu), 'under 2 %', median(title_cpu) < 2)
    row('CPU on the round page, still, % of a core', median(rounds_cpu), 'under 2 %', median(rounds_cpu) < 2)
    row('private memory at the title, MB', median(title_mem), 'no aim of its own', True)
    row('private memory in a play of 144 tiles, MB', median(play_mem),
        f'at most {REFERENCE_PLAY_MB} MB (the reference game)', median(play_mem) <= REFERENCE_PLAY_MB)
    print(f'{"  and clean library pages no one else maps":<44} {median(play_clean):8.1f}   '
          f'(not judged: shared as soon as another process maps them)')
    row('launch to the first frame on screen, ms', median(launch),
        f'at most {REFERENCE_LAUNCH_MS / 4:.0f} ms (a quarter of the reference)', median(launch) <= REFERENCE_LAUNCH_MS / 4)
    if a.soak:
        soak(a.build, a.soak)


if __name__ == '__main__':
    main()
