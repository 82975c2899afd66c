#!/usr/bin/env python3
"""What the game costs at rest and in motion, beside KDE's patience (kpat), both real programs
under Xvfb, with interleaved runs and medians.

Per run, each program starts with settings of its own (its own XDG_CONFIG_HOME and
XDG_RUNTIME_DIR) on a display of its own (DISPLAY_BASE for ours, DISPLAY_BASE + 1 for kpat), and
goes through the same situations in turn; the processor time is utime + stime of the whole
process over a fixed window, as a share of one core:

  screen usable after start  from the start of the process until the screen shows what it
                             shows at rest (ours: the main menu; kpat: its game chooser),
                             found by reading the screen every 25 ms (99% of the pixels alike)
  processor time, first 10 s the process's processor time 10 s after its start
  memory at the menu         resident set (and its anonymous part) 10 s after the start
  main menu left alone       (ours) the pointer away from the window
  pointer on a game tile     (ours) marquee and logo animating
  the deal                   from the click that deals Klondike, DEAL seconds
  dealt table left alone     Klondike dealt, nothing moving
  dragging a card            a card pressed and carried round a circle at 50 moves a second
  minimised                  the window minimised (iconified by openbox; unmapped without it)
  win fireworks              (ours, a run of its own in debug mode: W wins) FIREWORKS seconds

With each measurement the machine's load is kept: the one-minute load average and how busy all
cores were over the window. kpat runs with its solver switched off, so that its figures are those
of its drawing alone. The script installs kpat (and openbox, dbus) with apt-get when missing.

    bench/peer_costs.py [--program build/bin/fennimoor] [--runs 5] [--display-base 60]
                        [--window 20] [--only ours,kpat,fireworks] [--shots DIR]
"""

import argparse
import math
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402

READY_LINE = "Hiding Frame, showing Canvas"
STARTUP_SECONDS = 10.0

# Places in the windows (relative to the window's corner), for the layouts both programs choose
# on a 1024x768 screen: ours is 800x600, kpat 717x538.
OURS = {"tile": (100, 184), "rulebook_deal": (143, 567), "card": (100, 210),
        "exit": (700, 540)}
KPAT = {"tile": (288, 335), "new_deal": (131, 40), "card": (84, 264)}

KPAT_SETTINGS = "[General Settings]\nSolver=false\n"

ROWS = [
    # key, title, goal text, goal test (ours, kpat) -> bool or None
    ("table", "dealt table left alone", "<= 0.1%", lambda o, k: o <= 0.1),
    ("minimised", "minimised", "<= 0.05%", lambda o, k: o <= 0.05),
    ("menu", "main menu left alone", "<= 1%", lambda o, k: o <= 1.0),
    ("tile", "pointer resting on a game tile", "<= 5%", lambda o, k: o <= 5.0),
    ("deal", "the deal", "<= 1.5x kpat", lambda o, k: o <= 1.5 * k),
    ("drag", "dragging a card", "<= 1.5x kpat", lambda o, k: o <= 1.5 * k),
    ("fireworks", "win fireworks", "-", None),
    ("usable", "screen usable after start", "<= 0.8x kpat", lambda o, k: o <= 0.8 * k),
    ("cpu10", "processor time in the first 10 s", "down", None),
    ("memory", "memory at the menu (resident)", "<= 130 MB", lambda o, k: o <= 130.0),
    ("anon", "  of it the program's own (anonymous)", "-", None),
]
UNITS = {"usable": "s", "cpu10": "s", "memory": "MB", "anon": "MB"}


def xdotool(display, *args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], env=dict(os.environ,
                          DISPLAY=display), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True).stdout


class StartWatch:
    """Reads the screen every 25 ms from the start of a program, so that the moment its window
    appears and the moment the screen first shows what it shows at rest can be told later."""

    def __init__(self, display, start):
        self._screen = xsession.Screen(display)
        self._start = start
        self._stop = threading.Event()
        self.frames = []
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop.is_set():
            picture = self._screen.sample()
            self.frames.append((time.monotonic() - self._start, picture))
            self._stop.wait(0.025)

    def finish(self):
        """Stops reading; answers (mapped, usable) in seconds, the latter against the screen
        now (the picture at rest)."""
        self._stop.set()
        self._thread.join()
        rest = self._screen.sample()
        self._screen.close()
        if not self.frames:
            return float("nan"), float("nan")
        empty = self.frames[0][1]
        mapped = next((t for t, p in self.frames if xsession.likeness(p, empty) < 0.99),
                      float("nan"))
        usable = float("nan")
        for t, picture in reversed(self.frames):
            if xsession.likeness(picture, rest) < 0.99:
                break
            usable = t
        return mapped, usable


class Session:
    """One start of one program, its settings in a scratch folder, and the window it shows."""

    def __init__(self, display, shots, name):
        self.display = display
        self.shots = shots
        self.name = name
        self.scratch = xsession.Scratch(prefix="bench-%s-" % name)
        self.process = None
        self.window = None
        self.extra = []  # helper processes to stop with the session
        self.results = {}

    # pointer and keys, relative to the window
    def move(self, x, y):
        xdotool(self.display, "mousemove", "--window", self.window, x, y)

    def click(self, x, y, hover=0.1):
        """Moves there, rests (ours takes a click on what the pointer has entered), clicks."""
        self.move(x, y)
        time.sleep(hover)
        self.press()

    def press(self):
        """A click as a hand makes it: the button held a tenth of a second (a press and release
        sent at once may both fall between two of a program's frames)."""
        xdotool(self.display, "mousedown", 1, "sleep", 0.1, "mouseup", 1)

    def wait_still(self, timeout, quiet=1.0, change_first=True):
        """Waits (at most `timeout`) for the screen to change, unless `change_first` is false,
        and then to stand still for `quiet` seconds; answers the seconds until its last
        change."""
        screen = xsession.Screen(self.display)
        start = time.monotonic()
        last, since = screen.sample(), time.monotonic()
        changed = not change_first
        try:
            while time.monotonic() - start < timeout:
                time.sleep(0.05)
                picture = screen.sample()
                if picture != last:
                    last, since, changed = picture, time.monotonic(), True
                elif changed and time.monotonic() - since >= quiet:
                    break
        finally:
            screen.close()
        return since - start

    def deal(self, x, y, seconds):
        """Clicks what deals and measures the fixed window from the click; keeps how long the
        screen moved as well."""
        self.move(x, y)
        time.sleep(0.5)
        window = xsession.Window(self.process.pid)
        self.press()
        self.results["deal seconds"] = self.wait_still(seconds)
        time.sleep(max(0.0, seconds - (time.monotonic() - window.started)))
        self.results["deal"] = window.close()

    def shot(self, label):
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            subprocess.run(["import", "-display", self.display, "-window", "root",
                            os.path.join(self.shots, "%s-%s.png" % (self.name, label))],
                           stderr=subprocess.DEVNULL)

    def spawn(self, argv, env, ready_line=None):
        xdotool(self.display, "mousemove", 4000, 4000)  # the pointer away, in a corner
        start = time.monotonic()
        watch = StartWatch(self.display, start)
        self.process = subprocess.Popen(argv, env=env, cwd=self.scratch.path,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        ready = xsession.LineWatch(self.process.stderr, ready_line or "\0", start)
        time.sleep(max(0.0, start + STARTUP_SECONDS - time.monotonic()))
        self.results["cpu10"] = xsession.cpu_seconds(self.process.pid)
        memory = xsession.memory_megabytes(self.process.pid)
        self.results["memory"], self.results["anon"] = memory["rss"], memory["anon"]
        mapped, usable = watch.finish()
        self.results["usable"] = usable
        self.results["mapped"] = mapped
        if ready_line:
            self.results["ready"] = ready.at / 1000.0 if ready.at is not None else float("nan")
        if self.process.poll() is not None:
            raise RuntimeError("%s ended during its start" % self.name)
        self.window = self._find_window()
        # A window manager may keep a window that maps after the pointer was used from the
        # focus; a player's window has it.
        xdotool(self.display, "windowactivate", "--sync", self.window)
        xdotool(self.display, "windowfocus", "--sync", self.window)
        self.shot("start")

    def _find_window(self):
        best, area = None, 0
        for window in xdotool(self.display, "search", "--pid", self.process.pid).split():
            geometry = xdotool(self.display, "getwindowgeometry", window)
            for line in geometry.splitlines():
                if "Geometry:" in line:
                    w, h = (int(n) for n in line.split()[1].split("x"))
                    if w * h > area:
                        best, area = window, w * h
        if best is None:
            raise RuntimeError("no window of %s found" % self.name)
        return best

    def measure(self, key, seconds):
        self.results[key] = xsession.measure(self.process.pid, seconds)

    def drag(self, key, card, seconds):
        """Presses the card and carries it round a circle, then puts it back."""
        x, y = card
        steps = int(seconds * 50)
        chain = ["mousemove", "--window", self.window, x, y, "mousedown", 1]
        for i in range(1, steps + 1):
            angle = 2 * math.pi * i / 100.0
            chain += ["mousemove", "--window", self.window, int(x + 120 * math.sin(angle)),
                      int(y + 90 * (1 - math.cos(angle))), "sleep", "0.02"]
        chain += ["mousemove", "--window", self.window, x, y, "mouseup", 1]
        window = xsession.Window(self.process.pid)
        xdotool(self.display, *chain)
        self.results[key] = window.close()

    def drag_then_minimise(self, card, args, has_window_manager):
        """The last two situations of a run, on a table at rest."""
        self.drag("drag", card, args.drag)
        time.sleep(2.0)
        self.shot("dragged")
        self.minimise("minimised", args.window, has_window_manager)

    def minimise(self, key, seconds, has_window_manager):
        if has_window_manager:
            xdotool(self.display, "windowminimize", self.window)
        else:
            xdotool(self.display, "windowunmap", self.window)
        time.sleep(2.0)
        self.shot("minimised")
        self.measure(key, seconds)

    def close(self):
        for process in [self.process] + self.extra:
            xsession.stop_process(process)
        self.scratch.remove()


# --- ours ----------------------------------------------------------------------------------

def our_env(session, config):
    shutil.rmtree(session.scratch.config)
    shutil.copytree(config, session.scratch.config)
    env = session.scratch.env(session.display, SDL_AUDIODRIVER="dummy", FENNIMOOR_DEBUG="1")
    env.pop("SDL_VIDEODRIVER", None)
    return env


def make_our_settings(program, display, folder):
    """Settings in which a player ("Bench") exists, so that every run starts at the main menu,
    the way a returning player meets the game."""
    session = Session(display, None, "ours-setup")
    try:
        env = session.scratch.env(display, SDL_AUDIODRIVER="dummy", FENNIMOOR_DEBUG="1")
        env.pop("SDL_VIDEODRIVER", None)
        session.process = subprocess.Popen([program], env=env, cwd=session.scratch.path,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        ready = xsession.LineWatch(session.process.stderr, READY_LINE, time.monotonic())
        if not ready.seen.wait(60):
            raise RuntimeError("the game never reached its main screen")
        time.sleep(1.0)
        session.window = session._find_window()
        xdotool(display, "mousemove", "--window", session.window, 400, 400)
        xdotool(display, "type", "--delay", 30, "Bench")
        xdotool(display, "key", "Return")
        time.sleep(2.0)
        session.click(*OURS["exit"])
        try:
            session.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            xsession.stop_process(session.process)
        store = os.path.join(session.scratch.config, "fennimoor", "registry.sqlite")
        if not os.path.exists(store):
            raise RuntimeError("the game wrote no settings store")
        shutil.copytree(session.scratch.config, folder)
    finally:
        session.close()


def set_debug_mode(store):
    """Debug = "XK" beside the program's own values (the key that holds NORMALEXIT)."""
    database = sqlite3.connect(store)
    database.create_collation("WIN1252_NOCASE",
                              lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
    key = database.execute("SELECT key FROM vals WHERE name = 'NORMALEXIT'").fetchone()[0]
    database.execute("INSERT OR REPLACE INTO vals(key, name, type, data) VALUES (?, 'Debug', 1, ?)",
                     (key, b"XK\0"))
    database.commit()
    database.close()


def run_ours(args, display, settings, wm):
    session = Session(display.name, args.shots, "ours")
    try:
        env = our_env(session, settings)
        session.spawn([args.program], env, READY_LINE)
        session.measure("menu", args.window)
        session.move(*OURS["tile"])
        time.sleep(1.0)
        session.shot("tile")
        session.measure("tile", args.window)
        session.press()
        session.wait_still(20.0)  # the rule book of a game not played yet
        session.deal(*OURS["rulebook_deal"], args.deal)
        session.shot("dealt")
        time.sleep(2.0)
        session.measure("table", args.window)
        session.drag_then_minimise(OURS["card"], args, wm)
        return session.results
    finally:
        session.close()


def run_fireworks(args, display, settings):
    session = Session(display.name, args.shots, "fireworks")
    try:
        env = our_env(session, settings)
        session.spawn([args.program], env, READY_LINE)
        session.click(*OURS["tile"], hover=1.0)
        session.wait_still(20.0)
        session.shot("rulebook")
        session.click(*OURS["rulebook_deal"], hover=0.5)
        time.sleep(1.0)
        session.wait_still(30.0)
        session.shot("dealt")
        session.move(400, 400)
        time.sleep(0.5)
        xdotool(display.name, "key", "w")
        time.sleep(0.5)
        window = xsession.Window(session.process.pid)
        time.sleep(args.fireworks / 2)
        session.shot("fireworks")
        time.sleep(args.fireworks / 2)
        session.results["fireworks"] = window.close()
        return session.results
    finally:
        session.close()


# --- kpat ----------------------------------------------------------------------------------

def kpat_program():
    return shutil.which("kpat") or ("/usr/games/kpat" if os.path.exists("/usr/games/kpat")
                                    else None)


def install_missing():
    wanted = []
    if not kpat_program():
        wanted.append("kpat")
    if not shutil.which("openbox"):
        wanted.append("openbox")
    if not shutil.which("dbus-daemon"):
        wanted.append("dbus")
    if not wanted:
        return
    print("installing " + " ".join(wanted) + " ...", flush=True)
    command = ["apt-get", "install", "-y", "--no-install-recommends"] + wanted
    if os.geteuid() != 0:
        command = ["sudo"] + command
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    if subprocess.run(command, env=env, stdout=subprocess.DEVNULL).returncode != 0:
        subprocess.run((["sudo"] if os.geteuid() != 0 else []) + ["apt-get", "update"],
                       stdout=subprocess.DEVNULL)
        subprocess.run(command, env=env, stdout=subprocess.DEVNULL, check=True)


def run_kpat(args, display, wm):
    session = Session(display.name, args.shots, "kpat")
    try:
        with open(os.path.join(session.scratch.config, "kpatrc"), "w") as settings:
            settings.write(KPAT_SETTINGS)
        env = session.scratch.env(display.name)
        # kpat will not start without a session bus: one of its own per run.
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=env, stdout=subprocess.PIPE, text=True)
        session.extra.append(bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        session.spawn([kpat_program()], env)
        session.click(*KPAT["tile"])
        time.sleep(1.0)
        session.wait_still(20.0, change_first=False)
        session.shot("table")
        session.move(-200, -200)
        time.sleep(1.0)
        session.measure("table", args.window)
        session.deal(*KPAT["new_deal"], args.deal)
        session.shot("dealt")
        time.sleep(2.0)
        session.drag_then_minimise(KPAT["card"], args, wm)
        return session.results
    finally:
        session.close()


# --- the table -----------------------------------------------------------------------------

def figure(runs, key):
    """(median value, median load, median busy) over the runs that have the key."""
    values, loads, busy = [], [], []
    for run in runs:
        found = run.get(key)
        if found is None:
            continue
        if isinstance(found, dict):
            values.append(found["percent"])
            loads.append(found["load"])
            busy.append(found["busy"])
        elif not math.isnan(found):
            values.append(found)
    if not values:
        return None, None, None
    return (statistics.median(values), statistics.median(loads) if loads else None,
            statistics.median(busy) if busy else None)


def show(value, key):
    if value is None:
        return "-"
    unit = UNITS.get(key)
    if unit == "s":
        return "%.2f s" % value
    if unit == "MB":
        return "%.0f MB" % value
    return "%.2f%%" % value


def print_table(ours, kpat, fireworks):
    runs = {"ours": ours + fireworks, "kpat": kpat}
    print()
    print("%-38s %10s %10s %7s %13s %5s %13s" % ("situation", "ours", "kpat", "ratio", "goal",
                                                 "met", "load / busy"))
    for key, title, goal, test in ROWS:
        mine, load, busy = figure(runs["ours"], key)
        theirs, their_load, their_busy = figure(runs["kpat"], key)
        ratio = "%.2fx" % (mine / theirs) if mine is not None and theirs else "-"
        met = "-"
        if test is not None and mine is not None and (theirs is not None or "kpat" not in goal):
            met = "yes" if test(mine, theirs) else "NO"
        loads = [v for v in (load, their_load) if v is not None]
        busies = [v for v in (busy, their_busy) if v is not None]
        machine = ("%.1f / %.0f%%" % (max(loads), max(busies))) if loads else ""
        print("%-38s %10s %10s %7s %13s %5s %13s" % (title, show(mine, key), show(theirs, key),
                                                     ratio, goal, met, machine))
    extra = figure(ours, "ready")[0]
    if extra is not None:
        print("\nours: the main menu takes input (\"%s\") at %.2f s" % (READY_LINE, extra))
    print("load: the one-minute load average, busy: all %d cores, over the windows (medians)"
          % os.cpu_count())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default="build/bin/fennimoor")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--display-base", type=int, default=60,
                        help="ours on :BASE, kpat on :BASE+1, the settings run on :BASE+2")
    parser.add_argument("--window", type=float, default=20.0,
                        help="seconds of each idle measurement")
    parser.add_argument("--deal", type=float, default=12.0, help="seconds of the deal's window")
    parser.add_argument("--drag", type=float, default=4.0, help="seconds of dragging")
    parser.add_argument("--fireworks", type=float, default=8.0)
    parser.add_argument("--only", default="ours,kpat,fireworks")
    parser.add_argument("--shots", help="folder for screen captures of each step")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    wanted = set(args.only.split(","))
    if not os.access(args.program, os.X_OK):
        sys.exit("no program at " + args.program + " (build it first)")
    for tool in ("Xvfb", "xdotool", "xdpyinfo", "import"):
        if not shutil.which(tool):
            sys.exit(tool + " is missing (deps/test.txt lists its package)")
    if "kpat" in wanted:
        install_missing()

    base = args.display_base
    ours_display = xsession.Display(":%d" % base, window_manager=True, reuse=False)
    kpat_display = xsession.Display(":%d" % (base + 1), window_manager=True, reuse=False)
    settings_folder = xsession.Scratch(prefix="bench-settings-")
    ours, kpat, fireworks = [], [], []
    try:
        plain = os.path.join(settings_folder.path, "plain")
        debug = os.path.join(settings_folder.path, "debug")
        setup = xsession.Display(":%d" % (base + 2), reuse=False)
        try:
            make_our_settings(args.program, setup.name, plain)
        finally:
            setup.stop()
        shutil.copytree(plain, debug)
        set_debug_mode(os.path.join(debug, "fennimoor", "registry.sqlite"))
        for n in range(args.runs):
            if "ours" in wanted:
                ours.append(run_ours(args, ours_display, plain,
                                     ours_display.has_window_manager))
                report("ours", n, ours[-1])
            if "kpat" in wanted:
                kpat.append(run_kpat(args, kpat_display, kpat_display.has_window_manager))
                report("kpat", n, kpat[-1])
            if "fireworks" in wanted:
                fireworks.append(run_fireworks(args, ours_display, debug))
                report("fireworks", n, fireworks[-1])
    finally:
        ours_display.stop()
        kpat_display.stop()
        settings_folder.remove()
    print_table(ours, kpat, fireworks)


def report(name, n, results):
    parts = []
    for key, value in results.items():
        if isinstance(value, dict):
            parts.append("%s %.2f%% (load %.1f)" % (key, value["percent"], value["load"]))
        elif isinstance(value, float) and not math.isnan(value):
            parts.append("%s %.2f" % (key, value))
    print("run %d %-9s %s" % (n + 1, name + ":", ", ".join(parts)), flush=True)


if __name__ == "__main__":
    main()
