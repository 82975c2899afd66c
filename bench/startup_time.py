#!/usr/bin/env python3
"""Start-up of the game under Xvfb, as a new player meets it (an empty settings store each run).

From the moment the process is started, per run:
  window       the game's window is mapped on the X screen (seen by xev on the root window)
  interactive  loading has ended: the canvas runs in state 7 (the main menu) and takes clicks
               (the frame's "Hiding Frame, showing Canvas..." debug line comes after both)
  rss          the resident set size of the process at that moment

One warm-up run is not counted (file caches); then the median, minimum and maximum of the runs
against the goals (250 ms, 400 ms, 80 MB).

  bench/startup_time.py [--program build/bin/fennimoor] [--runs 10] [--display :93]

Needs Xvfb, xev and stdbuf. A display already running is used when --display names one that
answers; otherwise the script starts its own Xvfb there and stops it at the end.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

GOALS = {"window": 250.0, "interactive": 400.0, "rss": 80.0}
READY_LINE = "Hiding Frame, showing Canvas"


def display_answers(display):
    probe = subprocess.run(["xdpyinfo", "-display", display], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    return probe.returncode == 0


def start_xvfb(display):
    if display_answers(display):
        return None
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if display_answers(display):
            return server
        time.sleep(0.05)
    server.terminate()
    sys.exit("Xvfb did not come up on " + display)


def resident_megabytes(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return float("nan")


class Watch:
    """Times of the first line matching a text, seen on a stream by a thread of its own."""

    def __init__(self, stream, text, start, on_seen=None):
        self.seen = threading.Event()
        self.at = None
        self._text = text
        self._start = start
        self._on_seen = on_seen
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for raw in stream:
            line = raw.decode("utf-8", "replace")
            if not self.seen.is_set() and self._text in line:
                self.at = (time.monotonic() - self._start) * 1000.0
                if self._on_seen:
                    self._on_seen()
                self.seen.set()


def one_run(program, display, timeout):
    scratch = tempfile.mkdtemp(prefix="fennimoor-startup-")
    runtime = os.path.join(scratch, "runtime")
    os.makedirs(os.path.join(scratch, "config"))
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=os.path.join(scratch, "config"),
               XDG_RUNTIME_DIR=runtime, SDL_AUDIODRIVER="dummy", FENNIMOOR_DEBUG="1")
    env.pop("SDL_VIDEODRIVER", None)
    xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-display", display, "-root", "-event",
                            "substructure"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    time.sleep(0.2)  # xev listens before the game starts
    result = {}
    start = time.monotonic()
    game = subprocess.Popen([program], env=env, cwd=scratch, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    mapped = Watch(xev.stdout, "MapNotify", start)
    ready = Watch(game.stderr, READY_LINE, start,
                  on_seen=lambda: result.update(rss=resident_megabytes(game.pid)))
    finished = ready.seen.wait(timeout) and mapped.seen.wait(1.0)
    game.send_signal(signal.SIGKILL)
    game.wait()
    xev.terminate()
    xev.wait()
    shutil.rmtree(scratch, ignore_errors=True)
    if not finished:
        return None
    result.update(window=mapped.at, interactive=ready.at)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default="build/bin/fennimoor")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--display", default=":93")
    parser.add_argument("--timeout", type=float, default=30.0)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    if not os.access(program, os.X_OK):
        sys.exit("no program at " + program + " (build it first: ./run --no-start)")
    for tool in ("Xvfb", "xev", "xdpyinfo", "stdbuf"):
        if not shutil.which(tool):
            sys.exit(tool + " is missing")

    server = start_xvfb(args.display)
    try:
        if one_run(program, args.display, args.timeout) is None:
            sys.exit("the warm-up run never reached the main screen")
        runs = []
        for n in range(args.runs):
            run = one_run(program, args.display, args.timeout)
            if run is None:
                sys.exit("run %d never reached the main screen" % (n + 1))
            runs.append(run)
            print("run %2d: window %6.1f ms, interactive %6.1f ms, rss %5.1f MB"
                  % (n + 1, run["window"], run["interactive"], run["rss"]))
    finally:
        if server:
            server.terminate()
            server.wait()

    print()
    print("%-12s %9s %9s %9s %9s" % ("", "median", "min", "max", "goal"))
    units = {"window": "ms", "interactive": "ms", "rss": "MB"}
    met = True
    for key in ("window", "interactive", "rss"):
        values = [run[key] for run in runs]
        median = statistics.median(values)
        met = met and median <= GOALS[key]
        print("%-12s %6.1f %s %6.1f %s %6.1f %s %6.0f %s" % (
            key, median, units[key], min(values), units[key], max(values), units[key],
            GOALS[key], units[key]))
    print("all goals met" if met else "a goal is missed")


if __name__ == "__main__":
    main()
