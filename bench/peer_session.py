"""One start of one real program under Xvfb, driven the way a player drives it, where every step
is checked on the screen before anything is measured: a click that a program missed is made
again a few times, and a step that still does not happen ends the run's measurements with the
reason, so that no figure is taken of a screen other than the one named.

Places are relative to the program's window; the screen is read through xsession.Screen.
"""

import math
import os
import subprocess
import threading
import time

import xsession

# How often a missed click or key is made again before the step counts as failed.
TRIES = 3
STARTUP_SECONDS = 10.0


class StepFailed(Exception):
    """A step did not happen on the screen: what follows it would measure something else."""


def xdotool(display, *args, check=True):
    done = subprocess.run(["xdotool"] + [str(a) for a in args], env=dict(os.environ,
                          DISPLAY=display), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          text=True)
    if check and done.returncode != 0:
        raise StepFailed("xdotool %s failed: %s" % (args[0], done.stderr.strip()))
    return done.stdout


class Look:
    """What a screen shows, told by the average colour of a few boxes of the window: each probe
    is ((x, y, width, height), test(red, green, blue) -> bool)."""

    def __init__(self, name, *probes):
        self.name = name
        self.probes = probes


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
        self.frame = None  # the window's (x, y, width, height) on the screen
        self.extra = []  # helper processes to stop with the session
        self.results = {}
        self.screen = xsession.Screen(display)

    # --- pointer and keys, relative to the window ---
    def move(self, x, y):
        xdotool(self.display, "mousemove", "--window", self.window, x, y)

    def press(self):
        """A click as a hand makes it: the button held a tenth of a second (a press and release
        sent at once may both fall between two of a program's frames)."""
        xdotool(self.display, "mousedown", 1, "sleep", 0.1, "mouseup", 1)

    def pointer_away(self):
        """The pointer to the screen's far corner, outside the window, and checked there."""
        xdotool(self.display, "mousemove", self.screen.width - 1, self.screen.height - 1)
        where = dict(part.split(":") for part in
                     xdotool(self.display, "getmouselocation").split() if ":" in part)
        x, y = int(where["x"]), int(where["y"])
        left, top, width, height = self.frame
        if left <= x < left + width and top <= y < top + height:
            raise StepFailed("the pointer could not be moved off the window")
        time.sleep(0.5)  # whatever the pointer left lights down

    # --- the screen ---
    def picture(self, box=None, step=4):
        """The window (or a box of it) as a small sampled picture."""
        left, top, width, height = self.frame
        x, y, w, h = box or (0, 0, width, height)
        return self.screen.sample(step, (left + x, top + y, w, h))

    def shows(self, look):
        for box, test in look.probes:
            if not test(*xsession.mean_colour(self.picture(box, step=2))):
                return False
        return True

    def title(self):
        return xdotool(self.display, "getwindowname", self.window).strip()

    def _test(self, check):
        """(name, test) of a Look, a (name, callable) pair or a bare callable."""
        if isinstance(check, Look):
            return check.name, lambda: self.shows(check)
        if isinstance(check, tuple):
            return check
        return "the expected screen", check

    def wait_for(self, check, timeout):
        """Polls `check` (see _test) until it holds or `timeout` passes."""
        test = self._test(check)[1]
        end = time.monotonic() + timeout
        while True:
            if test():
                return True
            if time.monotonic() >= end:
                return False
            time.sleep(0.1)

    def attempt(self, what, action, check, timeout=5.0, retry_while=None):
        """Does `action` until `check` holds after it (TRIES times at most); with `retry_while`,
        only while the screen still shows that, so that a click that did register, late, is
        not followed by one on whatever came next."""
        for _ in range(TRIES):
            action()
            if self.wait_for(check, timeout):
                return
            if retry_while is not None and not self.wait_for(retry_while, 0.0):
                self.shot("unexpected")
                raise StepFailed("%s: not seen, and the screen no longer shows %s"
                                 % (what, self._test(retry_while)[0]))
        self.shot("unexpected")
        raise StepFailed("%s: not seen after %d tries" % (what, TRIES))

    def expect(self, check, when):
        name, test = self._test(check)
        if not test():
            self.shot("unexpected")
            raise StepFailed("%s: the screen did not show %s" % (when, name))

    def wait_still(self, timeout, quiet=1.0):
        """Waits (at most `timeout`) for the window to stand still for `quiet` seconds; answers
        (the time of its last change, the process's processor time then)."""
        start = time.monotonic()
        last, since = self.picture(), start
        cpu = xsession.cpu_seconds(self.process.pid)
        while time.monotonic() - start < timeout:
            time.sleep(0.05)
            now = self.picture()
            if now != last:
                last, since = now, time.monotonic()
                cpu = xsession.cpu_seconds(self.process.pid)
            elif time.monotonic() - since >= quiet:
                break
        return since, cpu

    def shot(self, label):
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            subprocess.run(["import", "-display", self.display, "-window", "root",
                            os.path.join(self.shots, "%s-%s.png" % (self.name, label))],
                           stderr=subprocess.DEVNULL)

    # --- start ---
    def spawn(self, argv, env, ready_line=None, ready=None):
        """Starts the program with the pointer away, keeps its start-up figures, and gives its
        window the focus (a window manager may keep a window that maps after the pointer was
        used from it; a player's window has it)."""
        xdotool(self.display, "mousemove", self.screen.width - 1, self.screen.height - 1)
        start = time.monotonic()
        watch = StartWatch(self.display, start)
        self.process = subprocess.Popen(argv, env=env, cwd=self.scratch.path,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        line = xsession.LineWatch(self.process.stderr, ready_line or "\0", start)
        time.sleep(max(0.0, start + STARTUP_SECONDS - time.monotonic()))
        cpu = xsession.cpu_seconds(self.process.pid)
        memory = xsession.memory_megabytes(self.process.pid)
        mapped, usable = watch.finish()
        if self.process.poll() is not None:
            raise StepFailed("%s ended during its start" % self.name)
        self.window = self._find_window()
        self.frame = self._frame()
        self.shot("start")
        if ready is not None:
            self.expect(ready, "%.0f s after the start" % STARTUP_SECONDS)
        self.results.update(cpu10=cpu, memory=memory["rss"], anon=memory["anon"],
                            usable=usable, mapped=mapped)
        if ready_line:
            self.results["ready"] = line.at / 1000.0 if line.at is not None else float("nan")
        self.attempt("focus", lambda: xdotool(self.display, "windowactivate", "--sync",
                                              self.window, check=False), self.has_focus, 1.0)

    def has_focus(self):
        return xdotool(self.display, "getactivewindow", check=False).strip() == str(self.window)

    def _find_window(self):
        best, area = None, 0
        for window in xdotool(self.display, "search", "--pid", self.process.pid,
                              check=False).split():
            geometry = xdotool(self.display, "getwindowgeometry", window, check=False)
            for line in geometry.splitlines():
                if "Geometry:" in line:
                    w, h = (int(n) for n in line.split()[1].split("x"))
                    if w * h > area:
                        best, area = window, w * h
        if best is None:
            raise StepFailed("no window of %s found" % self.name)
        return best

    def _frame(self):
        info = subprocess.run(["xwininfo", "-id", self.window], env=dict(
            os.environ, DISPLAY=self.display), stdout=subprocess.PIPE, text=True).stdout
        fields = {}
        for line in info.splitlines():
            name, _, value = line.strip().partition(":")
            fields[name] = value.strip()
        try:
            return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                    int(fields["Width"]), int(fields["Height"]))
        except (KeyError, ValueError):
            raise StepFailed("the window of %s could not be placed" % self.name) from None

    # --- measurements ---
    def measure(self, key, seconds, look=None):
        """Share of a core over `seconds` of the window shown with the focus (a program may rest
        differently without it); with a look (see _test), checked on the screen before and
        after."""
        figure = None
        for when in ("before", "after"):
            if not self.has_focus():
                raise StepFailed("%s %s: the window had lost the focus" % (when, key))
            if look is not None:
                self.expect(look, "%s %s" % (when, key))
            if figure is None:
                figure = xsession.measure(self.process.pid, seconds)
                self.shot(key)
        self.results[key] = figure

    def deal(self, place, seconds, started, dealt):
        """Clicks what deals (again while the screen does not start to change: `started`) and
        measures the fixed window from the click; beside it the processor time per second of
        animation actually running, from the click until the screen stands still."""
        self.move(*place)
        time.sleep(0.5)
        before = self.picture()
        for _ in range(TRIES):
            window = xsession.Window(self.process.pid)
            self.press()
            if self.wait_for(lambda: started(before), 3.0):
                break
            # Clicked again only on a screen the click left as it was (the place that deals
            # may do something else once the deal is under way).
            if xsession.likeness(self.picture(), before) < 0.98:
                self.shot("unexpected")
                raise StepFailed("the deal did not start, and the screen changed")
        else:
            self.shot("unexpected")
            raise StepFailed("the deal did not start after %d clicks" % TRIES)
        # Ours shows the table at once and starts dealing a second or so later: a quiet of
        # 2.5 s does not take that pause for the end.
        last, stopped, cpu = self.picture(), time.monotonic(), None
        fixed = None
        while time.monotonic() - window.started < 60.0:
            time.sleep(0.05)
            if fixed is None and time.monotonic() - window.started >= seconds:
                fixed = window.close()
            now = self.picture()
            if now != last or cpu is None:
                last, stopped = now, time.monotonic()
                cpu = xsession.cpu_seconds(self.process.pid)
            elif time.monotonic() - stopped >= 2.5 and fixed is not None:
                break
        else:
            raise StepFailed("the deal did not come to rest in 60 s")
        moving = stopped - window.started
        self.shot("dealt")
        self.expect(dealt, "after the deal")
        self.results["deal"] = fixed
        self.results["deal seconds"] = moving
        used = cpu - window.cpu_at_start
        self.results["deal motion"] = dict(fixed, cpu=used, wall=moving,
                                           percent=100.0 * used / moving if moving > 0
                                           else float("nan"))

    def drag(self, key, card, seconds):
        """Presses the card and carries it round an ellipse at 50 moves a second, then lets it
        go where it was taken from; checked: the card left its place during the drag and is
        back on it afterwards."""
        x, y = card
        place = (x - 25, y - 20, 50, 40)
        before = self.picture(place, step=2)
        steps = int(seconds * 50)
        # Every point stays inside the window: xdotool takes a negative place for an option.
        chain = ["mousemove", "--window", self.window, x, y, "mousedown", 1]
        for i in range(1, steps + 1):
            angle = 2 * math.pi * i / 100.0
            chain += ["mousemove", "--window", self.window, int(x + 120 * (1 - math.cos(angle))),
                      int(y + 90 * math.sin(angle)), "sleep", "0.02"]
        chain += ["mousemove", "--window", self.window, x, y, "mouseup", 1]
        for _ in range(TRIES):
            window = xsession.Window(self.process.pid)
            hand = subprocess.Popen(["xdotool"] + [str(a) for a in chain], env=dict(
                os.environ, DISPLAY=self.display), stderr=subprocess.PIPE, text=True)
            lifted = 1.0
            while hand.poll() is None:
                time.sleep(0.2)
                lifted = min(lifted, xsession.likeness(self.picture(place, step=2), before))
            result = window.close()
            if hand.returncode != 0:
                raise StepFailed("xdotool drag failed: " + hand.stderr.read().strip())
            if lifted < 0.5:
                break
            self.pointer_away()
            self.move(x, y)
        else:
            raise StepFailed("the card did not leave its place in %d drags" % TRIES)
        self.wait_still(5.0)
        self.shot("dragged")
        if xsession.likeness(self.picture(place, step=2), before) < 0.9:
            raise StepFailed("the dragged card did not go back to its place")
        self.results[key] = result

    def minimise(self, key, seconds, has_window_manager):
        """The window minimised (unmapped without a window manager), checked gone from the
        screen, measured."""
        command = "windowminimize" if has_window_manager else "windowunmap"
        gone = ("the window gone", lambda: max(xsession.mean_colour(self.picture())) < 2.0)
        self.attempt("minimise", lambda: xdotool(self.display, command, self.window), gone, 3.0)
        time.sleep(2.0)
        self.shot("minimised")
        figure = xsession.measure(self.process.pid, seconds)
        self.expect(gone, "after " + key)
        self.results[key] = figure

    def close(self):
        for process in [self.process] + self.extra:
            xsession.stop_process(process)
        self.screen.close()
        self.scratch.remove()

