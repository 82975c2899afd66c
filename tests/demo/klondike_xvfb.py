#!/usr/bin/env python3
"""Plays a recorded Klondike game to its win in the real frame and canvas under Xvfb, with the
pointer and the keyboard alone (xdotool), and takes screen captures on the way.

The moves are those of tests/variants/fixtures/klondike_replay.txt, which the test player won
headless on the same seed; after every move the program's position must be the recorded one.
On the way the script turns the stock, takes a move back (the game's undo, as the console's undo
button will), double-clicks a card home and lets autoplay (Space, passed to the game by the
program as the game flow will) finish the game.

    klondike_xvfb.py BUILD_DIR OUT_DIR
"""
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPLAY = os.path.join(HERE, "..", "variants", "fixtures", "klondike_replay.txt")
FOUNDATIONS = range(2, 6)


def read_replay(path):
    seed, steps, current = None, [], None
    for line in open(path):
        line = line.rstrip("\n")
        if line.startswith(";") or not line:
            continue
        if line.startswith("seed "):
            seed = int(line.split()[1])
        elif line.startswith("> "):
            current = [line[2:], []]
            steps.append(current)
        elif current is not None:
            current[1].append(line)
        elif line.startswith(("draw ", "limit ")):
            continue
    return seed, [(action, "\n".join(lines)) for action, lines in steps]


class Game:
    def __init__(self, program, seed, env):
        self.process = subprocess.Popen([program, str(seed)], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, env=env, text=True, bufsize=1)

    def line(self):
        text = self.process.stdout.readline()
        if not text:
            raise RuntimeError("the program ended")
        return text.rstrip("\n")

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def point(self, pile, index):
        self.ask("point %d %d" % (pile, index))
        words = self.line().split()
        return int(words[1]), int(words[2])

    def state(self):
        self.ask("state")
        head = self.line()
        lines = []
        while True:
            text = self.line()
            if text == "end":
                break
            lines.append(text)
        match = re.match(r"canvas (\d+) won (\d)", head)
        return int(match.group(1)), match.group(2) == "1", "\n".join(lines)


def xdo(env, *args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], env=env, check=True,
                          capture_output=True, text=True).stdout


def capture(env, path, quiet=False):
    subprocess.run(["import", "-window", "root", path], env=env, check=True)
    if not quiet:
        print("captured", path, flush=True)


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
    build, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    seed, steps = read_replay(REPLAY)
    display, xvfb = start_xvfb()
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
               LIBGL_ALWAYS_SOFTWARE="1")
    game = Game(os.path.join(build, "bin", "klondike_demo"), seed, env)
    try:
        while game.line() != "phase: dealt":
            pass
        time.sleep(1.0)
        window = xdo(env, "search", "--onlyvisible", "--name", "Fennimoor").split()[0]
        where = re.search(r"Position: (-?\d+),(-?\d+)", xdo(env, "getwindowgeometry", window))
        left, top = int(where.group(1)), int(where.group(2))

        def at(point):
            return point[0] + left, point[1] + top

        capture(env, os.path.join(out, "klondike_dealt.png"))
        moves = {"turn": 0, "drag": 0, "double": 0, "undo": 0, "autoplay": 0}

        def piles(text):
            return "\n".join(l for l in text.split("\n") if not l.startswith("undo:"))

        def settle(expected, undo_too=True):
            for _ in range(100):
                _, won, text = game.state()
                if text == expected or (not undo_too and piles(text) == piles(expected)):
                    return won
                time.sleep(0.1)
            raise RuntimeError("the table did not reach the recorded position:\n" + text +
                               "\nexpected:\n" + expected)

        for number, (action, expected) in enumerate(steps):
            words = action.split()
            if words[0] == "deal":
                settle(expected)
                continue
            remaining = [a for a, _ in steps[number:]]
            if all(a.startswith("move") and int(a.split()[2]) in FOUNDATIONS for a in remaining) \
                    and len(remaining) > 3 and "0:\n1:\n" in steps[number - 1][1]:
                # Only cards going home are left: autoplay (Space) takes them. The stage offers
                # keys to the topmost box, the pop-up menu, until the game flow passes them on to
                # the running game; the program does that here.
                game.ask("key 32")
                game.line()
                moves["autoplay"] = len(remaining)
                # Captures all the way, so that the sparkles of the completed foundations show.
                for shot in range(120):
                    capture(env, os.path.join(out, "klondike_autoplay_%03d.png" % shot), quiet=True)
                    if piles(game.state()[2]) == piles(steps[-1][1]):
                        break
                # Autoplay's order may differ from the recorded one; the piles may not.
                won = settle(steps[-1][1], undo_too=False)
                break
            if words[0] == "turn":
                x, y = at(game.point(0, -1))
                xdo(env, "mousemove", x, y, "click", 1)
                moves["turn"] += 1
            elif words[0] == "undo":
                game.ask("undo")
                game.line()
                moves["undo"] += 1
            else:
                source, target, index = int(words[1]), int(words[2]), int(words[3])
                x, y = at(game.point(source, index))
                if target in FOUNDATIONS and moves["double"] == 0:
                    xdo(env, "mousemove", x, y, "click", "--repeat", 2, "--delay", 90, 1)
                    moves["double"] += 1
                else:
                    tx, ty = at(game.point(target, -1))
                    xdo(env, "mousemove", x, y, "mousedown", 1)
                    time.sleep(0.3)
                    xdo(env, "mousemove", (x + tx) // 2, (y + ty) // 2)
                    xdo(env, "mousemove", tx, ty)
                    time.sleep(0.1)
                    xdo(env, "mouseup", 1)
                    moves["drag"] += 1
            won = settle(expected)
            if number == len(steps) // 2:
                capture(env, os.path.join(out, "klondike_midgame.png"))
            # Past the double-click time, so the next press is a single one.
            time.sleep(0.6)
        time.sleep(0.3)
        capture(env, os.path.join(out, "klondike_won.png"))
        canvas_state, won, _ = game.state()
        print("moves:", moves, "won:", won, "canvas state:", canvas_state, flush=True)
        game.ask("quit")
        game.process.wait(timeout=10)
        return 0 if won else 1
    finally:
        if game.process.poll() is None:
            game.process.kill()
        xvfb.terminate()


if __name__ == "__main__":
    sys.exit(main())
