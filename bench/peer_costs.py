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
  the deal                   from the click that deals Klondike, DEAL seconds; beside it the
                             processor time per second of the animation itself (from the click
                             until the screen stands still 2.5 s) and how long that ran
  dealt table left alone     Klondike dealt, nothing moving, the pointer away
  dragging a card            a card pressed and carried round an ellipse at 50 moves a second
  minimised                  the window minimised (iconified by openbox; unmapped without it)
  win fireworks              (ours, a run of its own in debug mode: W wins, as a player who has
                             won before, so no question box covers them) FIREWORKS seconds

Every step is checked on the screen before and after what it measures: ours by the colours of
a few places of its window (the menu, the tile's preview, the rule book, a dealt table, the
win), kpat by its window title (its game and deal number); the focus, the pointer off the window
for the rows left alone, the card away from its place during a drag and back after it, the
window gone when minimised, the fireworks moving all through their window. A click or key that
did not register is made again (three times at most, and only while the screen still shows
what it showed before). A step that still fails leaves that run's rows from there on missing,
with the reason; the medians rest on the runs that measured what the row names, and the table
says on how many.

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
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402
from peer_session import Look, Session, StepFailed, xdotool  # noqa: E402

READY_LINE = "Hiding Frame, showing Canvas"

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
    ("deal motion", "  per second of its animation", "<= 1.5x kpat", lambda o, k: o <= 1.5 * k),
    ("deal seconds", "  how long its animation runs", "-", None),
    ("drag", "dragging a card", "<= 1.5x kpat", lambda o, k: o <= 1.5 * k),
    ("fireworks", "win fireworks", "-", None),
    ("usable", "screen usable after start", "<= 0.8x kpat", lambda o, k: o <= 0.8 * k),
    ("cpu10", "processor time in the first 10 s", "down", None),
    ("memory", "memory at the menu (resident)", "<= 130 MB", lambda o, k: o <= 130.0),
    ("anon", "  of it the program's own (anonymous)", "-", None),
]
UNITS = {"usable": "s", "cpu10": "s", "memory": "MB", "anon": "MB", "deal seconds": "s"}

# What each run measures, so that a run whose step failed can say which rows it lacks.
OUR_KEYS = ["cpu10", "memory", "anon", "usable", "menu", "tile", "deal", "deal motion",
            "deal seconds", "table", "drag", "minimised"]
KPAT_KEYS = ["cpu10", "memory", "anon", "usable", "table", "deal", "deal motion", "deal seconds",
             "drag", "minimised"]
FIREWORKS_KEYS = ["fireworks"]


# What our screens show, told by a few boxes of the 800x600 window.
def _teal(r, g, b):
    return b > r + 40 and g > r + 40


def _felt(r, g, b):
    return g > r + 40 and g > b + 20


MENU_FLOOR = ((180, 470, 100, 15), _teal)
MENU = Look("the main menu", MENU_FLOOR)
TILE_HOVER = Look("the main menu with a game's preview under the pointer", MENU_FLOOR,
                  ((327, 436, 160, 80), lambda r, g, b: g > b + 15))
RULE_BOOK = Look("the rule book", ((250, 420, 400, 60),
                                   lambda r, g, b: r > 200 and g > 190 and b > 160))
DEALT = Look("a dealt table",
             ((85, 50, 40, 50), lambda r, g, b: r > g + 60),  # the stock's back
             ((300, 450, 400, 80), _felt),
             # the last column's top card turned face up
             ((675, 300, 50, 40), lambda r, g, b: (r + g + b) / 3 > 110 and r < g + 60))
WON = Look("the win over a dimmed table",
           ((300, 450, 400, 80), lambda r, g, b: max(r, g, b) < 70 and g > r))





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
        session.frame = session._frame()
        session.move(400, 400)
        xdotool(display, "type", "--delay", 30, "Bench")
        xdotool(display, "key", "Return")
        if not session.wait_for(MENU, 20.0):
            raise RuntimeError("the new player did not reach the main menu")
        session.attempt("the game's end", lambda: click(session, OURS["exit"]),
                        lambda: session.process.poll() is not None, 10.0)
        store = os.path.join(session.scratch.config, "fennimoor", "registry.sqlite")
        if not os.path.exists(store):
            raise RuntimeError("the game wrote no settings store")
        shutil.copytree(session.scratch.config, folder)
    finally:
        session.close()


def set_debug_mode(store):
    """Debug = "XK" beside the program's own values (the key that holds NORMALEXIT), and the
    player one who has won before and answered the online scores question (no), so that a win
    shows its fireworks and no question box over them."""
    database = sqlite3.connect(store)
    database.create_collation("WIN1252_NOCASE",
                              lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
    key = database.execute("SELECT key FROM vals WHERE name = 'NORMALEXIT'").fetchone()[0]
    database.execute("INSERT OR REPLACE INTO vals(key, name, type, data) VALUES (?, 'Debug', 1, ?)",
                     (key, b"XK\0"))
    player = database.execute("SELECT id FROM keys WHERE parent = ? AND name = 'Bench'",
                              (key,)).fetchone()[0]
    for name, value in (("Spiel Gewonnen", 1), ("VOROREREDE", 0)):
        database.execute("INSERT OR REPLACE INTO vals(key, name, type, data) VALUES (?, ?, 4, ?)",
                         (player, name, value.to_bytes(4, "little")))
    database.commit()
    database.close()


def click(session, place, hover=0.3):
    """Moves there, rests (ours takes a click on what the pointer has entered), clicks."""
    session.move(*place)
    time.sleep(hover)
    session.press()


def hover_tile(session):
    session.pointer_away()
    session.move(*OURS["tile"])


def open_rule_book(session):
    """From the main menu, Klondike's rule book (a game not played yet shows it first)."""
    session.attempt("the tile's preview", lambda: hover_tile(session), TILE_HOVER, 3.0)
    session.attempt("the rule book", session.press, RULE_BOOK, 10.0, retry_while=TILE_HOVER)
    session.wait_still(10.0)


def screen_replaced(session):
    """Whether most of the window differs from a picture taken before (the table replaced the
    rule book)."""
    return lambda before: xsession.likeness(session.picture(), before) < 0.8


def run_ours(args, display, settings, wm):
    session = Session(display.name, args.shots, "ours")
    try:
        env = our_env(session, settings)
        session.spawn([args.program], env, READY_LINE, MENU)
        session.pointer_away()
        session.measure("menu", args.window, MENU)
        session.attempt("the tile's preview", lambda: hover_tile(session), TILE_HOVER, 3.0)
        time.sleep(1.0)
        session.shot("tile")
        session.measure("tile", args.window, TILE_HOVER)
        session.attempt("the rule book", session.press, RULE_BOOK, 10.0, retry_while=TILE_HOVER)
        session.wait_still(10.0)
        session.shot("rulebook")
        session.deal(OURS["rulebook_deal"], args.deal, screen_replaced(session), DEALT)
        session.pointer_away()
        time.sleep(1.5)
        session.measure("table", args.window, DEALT)
        session.drag("drag", OURS["card"], args.drag)
        session.minimise("minimised", args.window, wm)
    except StepFailed as failure:
        miss(session, OUR_KEYS, failure)
    finally:
        session.close()
    return session.results


def run_fireworks(args, display, settings):
    session = Session(display.name, args.shots, "fireworks")
    try:
        env = our_env(session, settings)
        session.spawn([args.program], env, READY_LINE, MENU)
        open_rule_book(session)
        session.shot("rulebook")
        session.deal(OURS["rulebook_deal"], 0.0, screen_replaced(session), DEALT)
        session.move(400, 400)
        time.sleep(0.5)
        session.attempt("the win", lambda: xdotool(display.name, "key", "w"), WON, 3.0,
                        retry_while=DEALT)
        session.pointer_away()
        window = xsession.Window(session.process.pid)
        # The fireworks move all the time: a screen that stands still half a second is not them.
        last, still_since = session.picture(), time.monotonic()
        end, shot_at = window.started + args.fireworks, window.started + args.fireworks / 2
        while time.monotonic() < end:
            time.sleep(0.1)
            now = session.picture()
            if now != last:
                last, still_since = now, time.monotonic()
            elif time.monotonic() - still_since > 0.5:
                session.shot("stopped")
                raise StepFailed("the fireworks stopped %.1f s after the win"
                                 % (still_since - window.started))
            if shot_at and time.monotonic() >= shot_at:
                session.shot("fireworks")
                shot_at = None
        fireworks = window.close()
        session.expect(WON, "after the fireworks")
        # Only the fireworks: this run's start and deal are those of a player in debug mode.
        session.results = {"fireworks": fireworks}
    except StepFailed as failure:
        session.results = {}
        miss(session, FIREWORKS_KEYS, failure)
    finally:
        session.close()
    return session.results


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
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True)
        session.extra.append(bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        # Its window title names the game and its deal's number: the steps are checked there.
        session.spawn([kpat_program()], env,
                      ready=("its game chooser", lambda: session.title() == "KPatience"))
        chooser = ("its game chooser", lambda: session.title() == "KPatience")
        session.attempt("Klondike's table", lambda: click(session, KPAT["tile"]),
                        lambda: session.title().startswith("Klondike"), 10.0,
                        retry_while=chooser)
        session.wait_still(20.0)
        session.shot("table")
        session.pointer_away()
        time.sleep(1.0)
        klondike = ("Klondike's table", lambda: session.title().startswith("Klondike"))
        session.measure("table", args.window, klondike)
        game = session.title()
        session.deal(KPAT["new_deal"], args.deal,
                     lambda before: session.title() != game, klondike)
        session.drag("drag", KPAT["card"], args.drag)
        session.minimise("minimised", args.window, wm)
    except StepFailed as failure:
        miss(session, KPAT_KEYS, failure)
    finally:
        session.close()
    return session.results


def miss(session, keys, failure):
    """Marks the rows a failed step left unmeasured, with the reason."""
    for key in keys:
        session.results.setdefault(key, {"missing": str(failure)})


# --- the table -----------------------------------------------------------------------------

def figure(runs, key):
    """(median value, median load, median busy, runs it rests on) over the runs that measured
    the key."""
    values, loads, busy = [], [], []
    for run in runs:
        found = run.get(key)
        if found is None or (isinstance(found, dict) and "missing" in found):
            continue
        if isinstance(found, dict):
            if math.isnan(found["percent"]):
                continue
            values.append(found["percent"])
            loads.append(found["load"])
            busy.append(found["busy"])
        elif not math.isnan(found):
            values.append(found)
    if not values:
        return None, None, None, 0
    return (statistics.median(values), statistics.median(loads) if loads else None,
            statistics.median(busy) if busy else None, len(values))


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
    print("%-38s %10s %10s %7s %13s %5s %13s %9s" % ("situation", "ours", "kpat", "ratio",
                                                     "goal", "met", "load / busy", "runs"))
    for key, title, goal, test in ROWS:
        mine, load, busy, mine_runs = figure(runs["ours"], key)
        theirs, their_load, their_busy, their_runs = figure(runs["kpat"], key)
        ratio = "%.2fx" % (mine / theirs) if mine is not None and theirs else "-"
        met = "-"
        if test is not None and mine is not None and (theirs is not None or "kpat" not in goal):
            met = "yes" if test(mine, theirs) else "NO"
        loads = [v for v in (load, their_load) if v is not None]
        busies = [v for v in (busy, their_busy) if v is not None]
        machine = ("%.1f / %.0f%%" % (max(loads), max(busies))) if loads else ""
        counted = "%d/%d" % (mine_runs, len(fireworks if key in FIREWORKS_KEYS else ours))
        if key in KPAT_KEYS:
            counted += " %d/%d" % (their_runs, len(kpat))
        print("%-38s %10s %10s %7s %13s %5s %13s %9s" % (
            title, show(mine, key), show(theirs, key), ratio, goal, met, machine, counted))
    extra = figure(ours, "ready")[0]
    if extra is not None:
        print("\nours: the main menu takes input (\"%s\") at %.2f s" % (READY_LINE, extra))
    print("load: the one-minute load average, busy: all %d cores, over the windows (medians)"
          % os.cpu_count())
    print("runs: how many runs each median rests on (ours, then kpat); a run whose step failed "
          "measures none of the rows after it:")
    for name, group in (("ours", ours), ("kpat", kpat), ("fireworks", fireworks)):
        for n, run in enumerate(group):
            reasons = sorted({v["missing"] for v in run.values()
                              if isinstance(v, dict) and "missing" in v})
            for reason in reasons:
                print("  run %d %s: missing (%s)" % (n + 1, name, reason))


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
    parser.add_argument("--shots", help="folder for screen captures of each step (a folder "
                        "per run in it)")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    wanted = set(args.only.split(","))
    if not os.access(args.program, os.X_OK):
        sys.exit("no program at " + args.program + " (build it first)")
    for tool in ("Xvfb", "xdotool", "xdpyinfo", "xwininfo", "import"):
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
            # Each run's screen captures in a folder of its own.
            run = argparse.Namespace(**dict(vars(args), shots=os.path.join(
                args.shots, "run%d" % (n + 1)) if args.shots else None))
            if "ours" in wanted:
                ours.append(run_ours(run, ours_display, plain, ours_display.has_window_manager))
                report("ours", n, ours[-1])
            if "kpat" in wanted:
                kpat.append(run_kpat(run, kpat_display, kpat_display.has_window_manager))
                report("kpat", n, kpat[-1])
            if "fireworks" in wanted:
                fireworks.append(run_fireworks(run, ours_display, debug))
                report("fireworks", n, fireworks[-1])
    finally:
        ours_display.stop()
        kpat_display.stop()
        settings_folder.remove()
    print_table(ours, kpat, fireworks)


def report(name, n, results):
    parts = []
    for key, value in results.items():
        if isinstance(value, dict) and "missing" in value:
            parts.append("%s missing" % key)
        elif isinstance(value, dict):
            parts.append("%s %.2f%% (load %.1f)" % (key, value["percent"], value["load"]))
        elif isinstance(value, float) and not math.isnan(value):
            parts.append("%s %.2f" % (key, value))
    print("run %d %-9s %s" % (n + 1, name + ":", ", ".join(parts)), flush=True)
    reasons = {v["missing"] for v in results.values() if isinstance(v, dict) and "missing" in v}
    for reason in sorted(reasons):
        print("      %-9s missing: %s" % ("", reason), flush=True)


if __name__ == "__main__":
    main()
