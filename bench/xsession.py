#!/usr/bin/env python3
"""What the benches that run a real program under Xvfb share: a display of their own, a settings
and a runtime folder of their own per run, the processor time and memory of a process from /proc,
the machine's load, lines watched on a program's output, and the screen read through libX11.

Processor time is utime + stime of the whole process (every thread, live or ended), read from
/proc/PID/stat, in the kernel's clock ticks (10 ms): a measuring window of 20 s resolves 0.05% of
a core.

Run as a program it measures what a program costs while it stands idle:

    bench/xsession.py idle [--seconds N] [--settle N] [--x11] [--display :N] -- PROGRAM [ARGS...]
"""

import argparse
import ctypes
import ctypes.util
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


# --- one process, from /proc -----------------------------------------------------------------

def cpu_seconds(pid):
    """utime + stime of the whole process, in seconds; NaN once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        # utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
    except (OSError, IndexError, ValueError):
        return float("nan")


def memory_megabytes(pid):
    """The resident set and its anonymous part (the program's own memory), in MB."""
    found = {"rss": float("nan"), "anon": float("nan")}
    names = {"VmRSS:": "rss", "RssAnon:": "anon"}
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                key = names.get(line.split(":", 1)[0] + ":")
                if key:
                    found[key] = int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return found


# --- the machine ---------------------------------------------------------------------------

def load_average():
    """The one-minute load average of the machine."""
    with open("/proc/loadavg") as loadavg:
        return float(loadavg.read().split()[0])


class MachineMeter:
    """How busy the whole machine was (all cores, 0..100%) between start and now."""

    def __init__(self):
        self._start = self._read()

    @staticmethod
    def _read():
        with open("/proc/stat") as stat:
            numbers = [int(n) for n in stat.readline().split()[1:]]
        idle = numbers[3] + numbers[4]  # idle and iowait
        return sum(numbers), idle

    def busy_percent(self):
        total, idle = self._read()
        spent = total - self._start[0]
        return 100.0 * (spent - (idle - self._start[1])) / spent if spent > 0 else float("nan")


class Window:
    """The processor time of one process over a measuring window, with the machine's load."""

    def __init__(self, pid):
        self.pid = pid
        self.load = load_average()
        self._machine = MachineMeter()
        self.cpu_at_start = cpu_seconds(pid)
        self.started = time.monotonic()

    def close(self):
        used = cpu_seconds(self.pid) - self.cpu_at_start
        wall = time.monotonic() - self.started
        return {"cpu": used, "wall": wall, "percent": 100.0 * used / wall,
                "load": max(self.load, load_average()), "busy": self._machine.busy_percent()}


def measure(pid, seconds):
    """Share of a core the process uses over the next `seconds`."""
    window = Window(pid)
    time.sleep(seconds)
    return window.close()


# --- displays and folders ------------------------------------------------------------------

def display_answers(display):
    probe = subprocess.run(["xdpyinfo", "-display", display], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    return probe.returncode == 0


def free_display(first, last):
    """The first display number in first..last-1 that no server holds, as ":N"."""
    for number in range(first, last):
        if not os.path.exists("/tmp/.X%d-lock" % number):
            return ":%d" % number
    raise RuntimeError("no free display from :%d to :%d" % (first, last - 1))


class Display:
    """An Xvfb server on `display` (":N"), with a window manager when one is asked for and
    installed; a server that already answers there is used as it is and left running."""

    def __init__(self, display, size="1024x768x24", window_manager=False, reuse=True):
        self.name = display
        self._server = None
        self._manager = None
        if reuse and display_answers(display):
            return
        if os.path.exists("/tmp/.X%s-lock" % display.lstrip(":")):
            raise RuntimeError("display %s is taken and does not answer" % display)
        self._server = subprocess.Popen(["Xvfb", display, "-screen", "0", size, "-nolisten",
                                         "tcp"], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        for _ in range(200):
            if display_answers(display):
                break
            time.sleep(0.05)
        else:
            self.stop()
            raise RuntimeError("Xvfb did not come up on " + display)
        if window_manager and shutil.which("openbox"):
            scratch = tempfile.mkdtemp(prefix="bench-wm-")
            env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=scratch)
            self._manager = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                             stdout=subprocess.DEVNULL,
                                             stderr=subprocess.DEVNULL)
            time.sleep(1.0)

    @property
    def has_window_manager(self):
        return self._manager is not None and self._manager.poll() is None

    def stop(self):
        for process in (self._manager, self._server):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
        self._manager = self._server = None


class Scratch:
    """A settings folder (XDG_CONFIG_HOME) and a runtime folder (XDG_RUNTIME_DIR) of the run's
    own, so that runs share no settings and no single-instance lock; removed at the end."""

    def __init__(self, prefix="bench-"):
        self.path = tempfile.mkdtemp(prefix=prefix)
        self.config = os.path.join(self.path, "config")
        self.runtime = os.path.join(self.path, "runtime")
        os.makedirs(self.config)
        os.makedirs(self.runtime, mode=0o700)
        os.chmod(self.runtime, 0o700)

    def env(self, display, **extra):
        env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=self.config,
                   XDG_RUNTIME_DIR=self.runtime)
        env.update(extra)
        return env

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *details):
        self.remove()


def stop_process(process, timeout=5.0):
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


# --- watching output -----------------------------------------------------------------------

class LineWatch:
    """The time (ms after `start`) of the first line of a stream that holds `text`, seen by a
    thread of its own, which also drains the stream so that the program never blocks on it."""

    def __init__(self, stream, text, start, on_seen=None):
        self.seen = threading.Event()
        self.at = None
        self._text = text
        self._start = start
        self._on_seen = on_seen
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for raw in stream:
            line = raw.decode("utf-8", "replace") if isinstance(raw, bytes) else raw
            if not self.seen.is_set() and self._text in line:
                self.at = (time.monotonic() - self._start) * 1000.0
                if self._on_seen:
                    self._on_seen()
                self.seen.set()


# --- the screen ----------------------------------------------------------------------------

class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """Reads the root window's pixels through libX11 (no other package needed): `sample`
    answers every STEP-th pixel of every STEP-th row, a small picture to compare."""

    ZPIXMAP = 2

    def __init__(self, display):
        self._x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XDefaultRootWindow.restype = ctypes.c_ulong
        self._x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self._x.XGetImage.restype = ctypes.POINTER(_XImage)
        self._x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                      ctypes.c_ulong, ctypes.c_int]
        self._x.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        self._x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._display = self._x.XOpenDisplay(display.encode())
        if not self._display:
            raise RuntimeError("cannot open display " + display)
        self._root = self._x.XDefaultRootWindow(self._display)
        size = subprocess.run(["xdpyinfo", "-display", display], stdout=subprocess.PIPE,
                              text=True).stdout
        dimensions = [line.split()[1] for line in size.splitlines() if "dimensions:" in line]
        self.width, self.height = (int(n) for n in dimensions[0].split("x"))

    def sample(self, step=8, box=None):
        """Every STEP-th pixel of every STEP-th row of the screen, or of `box` (x, y, width,
        height on the screen, clipped to it)."""
        left, top, width, height = box or (0, 0, self.width, self.height)
        left, top = max(0, left), max(0, top)
        width = min(width, self.width - left)
        height = min(height, self.height - top)
        if width <= 0 or height <= 0:
            return b""
        # Row by row: one whole-screen read costs many times more than the rows asked for.
        rows = []
        for y in range(top, top + height, step):
            image = self._x.XGetImage(self._display, self._root, left, y, width, 1,
                                      ctypes.c_ulong(-1).value, self.ZPIXMAP)
            if not image:
                return b""
            try:
                info = image.contents
                data = ctypes.string_at(info.data, info.bytes_per_line)
            finally:
                self._x.XDestroyImage(image)
            rows.append(memoryview(data).cast("I")[:width:step].tobytes())
        return b"".join(rows)

    def close(self):
        if self._display:
            self._x.XCloseDisplay(self._display)
            self._display = None


def mean_colour(picture):
    """The average (red, green, blue), 0..255 each, of a sampled picture; black when empty."""
    pixels = memoryview(picture).cast("I")
    if not len(pixels):
        return (0.0, 0.0, 0.0)
    red = sum((p >> 16) & 0xFF for p in pixels)
    green = sum((p >> 8) & 0xFF for p in pixels)
    blue = sum(p & 0xFF for p in pixels)
    return (red / len(pixels), green / len(pixels), blue / len(pixels))


def likeness(first, second):
    """Share (0..1) of the sampled pixels two pictures have in common."""
    a = memoryview(first).cast("I")
    b = memoryview(second).cast("I")
    if len(a) != len(b) or not len(a):
        return 0.0
    same = sum(1 for x, y in zip(a, b) if x == y)
    return same / len(a)


# --- the idle measurement ------------------------------------------------------------------

def idle_main(argv):
    parser = argparse.ArgumentParser(prog="xsession.py idle",
                                     description="CPU of a program standing idle")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--settle", type=float, default=3.0)
    parser.add_argument("--x11", action="store_true",
                        help="under an Xvfb display of its own (default: SDL's offscreen driver)")
    parser.add_argument("--display", default=":60")
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args(argv)
    program = [word for word in args.program if word != "--"] if args.program else []
    if not program:
        parser.error("no program given")
    display = Display(args.display) if args.x11 else None
    with Scratch(prefix="bench-idle-") as scratch:
        extra = {"SDL_AUDIODRIVER": os.environ.get("SDL_AUDIODRIVER", "dummy"),
                 "LIBGL_ALWAYS_SOFTWARE": "1",
                 "SDL_VIDEODRIVER": "x11" if args.x11 else "offscreen"}
        env = scratch.env(args.display if args.x11 else os.environ.get("DISPLAY", ""), **extra)
        output = open(os.path.join(scratch.path, "output"), "w+")
        process = subprocess.Popen(program, env=env, stdout=output, stderr=subprocess.STDOUT)
        try:
            time.sleep(args.settle)
            result = measure(process.pid, args.seconds)
            if process.poll() is not None:
                output.seek(0)
                sys.exit("the program ended early:\n" + output.read())
            print("idle CPU (%s): %.2f s of CPU over %.1f s = %.2f %% of a core "
                  "(machine load %.1f)" % (extra["SDL_VIDEODRIVER"], result["cpu"],
                                           result["wall"], result["percent"], result["load"]))
        finally:
            stop_process(process)
            output.close()
            if display:
                display.stop()


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "idle":
        idle_main(sys.argv[2:])
    else:
        sys.exit(__doc__)
