#!/usr/bin/env python3
"""Idle CPU of the program at a dealt Klondike table with nothing moving, under Xvfb: the
demonstration program (tests/demo/KlondikeDemo.cpp, the real frame and canvas) deals a seeded
game; once the deal has settled, the process's CPU time is read over SECONDS seconds. The goal
is at most 0.2% of one core.

    klondike_idle_cpu.py BUILD_DIR [SECONDS]
"""
import os
import subprocess
import sys
import time


def cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def start_xvfb():
    """A display of our own: the first free number from 140 on, with its own 800x600 screen."""
    for number in range(140, 200):
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        xvfb = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "800x600x24",
                                 "-nolisten", "tcp"], stderr=subprocess.DEVNULL)
        time.sleep(1.5)
        if xvfb.poll() is None:
            return ":%d" % number, xvfb
    raise RuntimeError("no free display")


def main():
    build = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    display, xvfb = start_xvfb()
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
               LIBGL_ALWAYS_SOFTWARE="1")
    game = subprocess.Popen([os.path.join(build, "bin", "klondike_demo"), "30"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True)
    try:
        while game.stdout.readline().strip() != "phase: dealt":
            pass
        time.sleep(3.0)
        start_cpu, start = cpu_seconds(game.pid), time.monotonic()
        time.sleep(seconds)
        used, wall = cpu_seconds(game.pid) - start_cpu, time.monotonic() - start
        print("idle at a dealt table: %.3f s CPU over %.1f s = %.2f%% of one core"
              % (used, wall, 100.0 * used / wall))
        game.stdin.write("quit\n")
        game.stdin.flush()
        game.wait(timeout=10)
    finally:
        if game.poll() is None:
            game.kill()
        xvfb.terminate()


if __name__ == "__main__":
    main()
