#!/usr/bin/env python3
"""Start-up of the game under Xvfb, as a new player meets it (an empty settings store each run).

From the moment the process is started, per run:
  window       the game's window is mapped on the X screen (seen by xev on the root window)
  interactive  loading has ended: the canvas runs in state 7 (the main menu) and takes clicks
               (the frame's "Hiding Frame, showing Canvas..." debug line comes after both)
  rss          the resident set size of the process at that moment
  cpu          the processor time (user and system, all threads) the process has used by then:
               unlike the two times it does not grow when other work shares the machine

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
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Display, LineWatch, Scratch, cpu_seconds, memory_megabytes  # noqa: E402

GOALS = {"window": 250.0, "interactive": 400.0, "rss": 80.0}
READY_LINE = "Hiding Frame, showing Canvas"


def one_run(program, display, timeout):
    scratch = Scratch(prefix="fennimoor-startup-")
    env = scratch.env(display, SDL_AUDIODRIVER="dummy", FENNIMOOR_DEBUG="1")
    env.pop("SDL_VIDEODRIVER", None)
    xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-display", display, "-root", "-event",
                            "substructure"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    time.sleep(0.2)  # xev listens before the game starts
    result = {}
    start = time.monotonic()
    game = subprocess.Popen([program], env=env, cwd=scratch.path, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    mapped = LineWatch(xev.stdout, "MapNotify", start)
    ready = LineWatch(game.stderr, READY_LINE, start,
                      on_seen=lambda: result.update(rss=memory_megabytes(game.pid)["rss"],
                                                    cpu=cpu_seconds(game.pid) * 1000.0))
    finished = ready.seen.wait(timeout) and mapped.seen.wait(1.0)
    game.send_signal(signal.SIGKILL)
    game.wait()
    xev.terminate()
    xev.wait()
    scratch.remove()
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

    server = Display(args.display)
    try:
        if one_run(program, args.display, args.timeout) is None:
            sys.exit("the warm-up run never reached the main screen")
        runs = []
        for n in range(args.runs):
            run = one_run(program, args.display, args.timeout)
            if run is None:
                sys.exit("run %d never reached the main screen" % (n + 1))
            runs.append(run)
            print("run %2d: window %6.1f ms, interactive %6.1f ms, rss %5.1f MB, cpu %6.1f ms"
                  % (n + 1, run["window"], run["interactive"], run["rss"], run["cpu"]))
    finally:
        server.stop()

    print()
    print("%-12s %9s %9s %9s %9s" % ("", "median", "min", "max", "goal"))
    units = {"window": "ms", "interactive": "ms", "rss": "MB", "cpu": "ms"}
    met = True
    for key in ("window", "interactive", "rss", "cpu"):
        values = [run[key] for run in runs]
        median = statistics.median(values)
        goal = "%6.0f %s" % (GOALS[key], units[key]) if key in GOALS else "     -"
        met = met and (key not in GOALS or median <= GOALS[key])
        print("%-12s %6.1f %s %6.1f %s %6.1f %s %s" % (
            key, median, units[key], min(values), units[key], max(values), units[key], goal))
    print("all goals met" if met else "a goal is missed")


if __name__ == "__main__":
    main()
