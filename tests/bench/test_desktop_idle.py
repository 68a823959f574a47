#!/usr/bin/python3
"""desktop_idle.py stopped part way by a signal ends the game it started and leaves nothing in the
temporary folder. Needs the desktop build and a display (ctest runs under xvfb-run).

    tests/bench/test_desktop_idle.py BUILD_DIR
"""
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(HERE, '../../build/desktop')


def games_in(folder):
    """The pids of the processes whose command line names folder."""
    pids = []
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            with open(f'/proc/{pid}/cmdline', 'rb') as f:
                if folder.encode() in f.read():
                    pids.append(int(pid))
        except OSError:
            pass
    return pids


@unittest.skipUnless(os.environ.get('DISPLAY'), 'needs a display (xvfb-run)')
class SignalTest(unittest.TestCase):
    def test_a_signal_mid_run_cleans_up(self):
        for signum in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=signum), tempfile.TemporaryDirectory(prefix='mahjong-idle-test-') as tmp:
                bench = subprocess.Popen([sys.executable, os.path.join(HERE, 'desktop_idle.py'), '--build', BUILD,
                                          '--runs', '1', '--seconds', '30'],
                                         env=dict(os.environ, TMPDIR=tmp), stdout=subprocess.DEVNULL,
                                         stderr=subprocess.PIPE, text=True)
                deadline = time.monotonic() + 20
                while time.monotonic() < deadline and not (os.listdir(tmp) and games_in(tmp)):
                    time.sleep(0.1)
                self.assertTrue(os.listdir(tmp), 'the run made its data folder')
                self.assertTrue(games_in(tmp), 'the game is running')
                time.sleep(0.5)
                bench.send_signal(signum)
                _, err = bench.communicate(timeout=20)
                left, running = os.listdir(tmp), games_in(tmp)
                for pid in running:                         # so a failure leaves nothing behind either
                    os.kill(pid, signal.SIGKILL)
                self.assertEqual(bench.returncode, 128 + signum, err)
                self.assertEqual(left, [], 'nothing is left in the temporary folder')
                self.assertEqual(running, [], 'the game was ended')


if __name__ == '__main__':
    unittest.main()
