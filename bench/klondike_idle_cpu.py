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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Display, Scratch, free_display, measure  # noqa: E402


def main():
    build = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    xvfb = Display(free_display(140, 200), size="800x600x24", reuse=False)
    scratch = Scratch(prefix="klondike-idle-")
    env = scratch.env(xvfb.name, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                      LIBGL_ALWAYS_SOFTWARE="1")
    game = subprocess.Popen([os.path.join(build, "bin", "klondike_demo"), "30"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True)
    try:
        while game.stdout.readline().strip() != "phase: dealt":
            pass
        time.sleep(3.0)
        result = measure(game.pid, seconds)
        print("idle at a dealt table: %.3f s CPU over %.1f s = %.2f%% of one core "
              "(machine load %.1f)" % (result["cpu"], result["wall"], result["percent"],
                                       result["load"]))
        game.stdin.write("quit\n")
        game.stdin.flush()
        game.wait(timeout=10)
    finally:
        if game.poll() is None:
            game.kill()
        xvfb.stop()
        scratch.remove()


if __name__ == "__main__":
    main()
