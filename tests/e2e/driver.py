"""Plays the built game as a person does: its own X server, real key presses
and clicks, and screenshots to see what happened. Every process it starts it
also stops, by its process id.

Places are in client-area pixels: the window's tables give twips, 15 to the
pixel, from the top-left corner of the playfield below the menu bar."""

import argparse
import ctypes
import math
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from typing import NamedTuple

import xlib

TWIPS_PER_PIXEL = 15
CLIENT_WIDTH = 800
CLIENT_HEIGHT = 600
SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024

SKY = (0, 255, 255)
GROUND = (0, 128, 0)
BALL = (64, 64, 64)
WHITE = (255, 255, 255)

REQUIRED_TOOLS = ("Xvfb", "xdotool", "import", "xprop")
# Also needed when the game runs under a window manager.
WINDOW_MANAGER_TOOLS = ("openbox", "xwininfo")

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_driver():
    """Runs in each child before it starts: should the driver itself be
    killed (a test timeout), the X server and the game go with it."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


class Failure(AssertionError):
    pass


class Timeout(Failure):
    """A wait whose screen never came; any other failure in it is its own."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def to_pixel(twips):
    return int(math.floor(twips / TWIPS_PER_PIXEL + 0.5))


class Rect(NamedTuple):
    x: int
    y: int
    w: int
    h: int

    @staticmethod
    def twips(left, top, width, height):
        return Rect(to_pixel(left), to_pixel(top), to_pixel(width), to_pixel(height))

    def inset(self, n):
        return Rect(self.x + n, self.y + n, self.w - 2 * n, self.h - 2 * n)

    def centre(self):
        return (self.x + self.w // 2, self.y + self.h // 2)


def luma(rgb):
    r, g, b = rgb
    return (299 * r + 587 * g + 114 * b) // 1000


class Screen:
    """One screenshot of the whole X screen, read in client coordinates."""

    def __init__(self, data, origin):
        self.data = data
        self.ox, self.oy = origin

    def root_pixel(self, x, y):
        if not (0 <= x < SCREEN_WIDTH and 0 <= y < SCREEN_HEIGHT):
            return None
        i = (y * SCREEN_WIDTH + x) * 3
        return tuple(self.data[i:i + 3])

    def pixel(self, x, y):
        return self.root_pixel(self.ox + x, self.oy + y)

    def pixels(self, rect):
        for y in range(rect.y, rect.y + rect.h):
            for x in range(rect.x, rect.x + rect.w):
                yield self.pixel(x, y)

    def count(self, rect, test):
        return sum(1 for p in self.pixels(rect) if test(p))

    def fraction(self, rect, test):
        return self.count(rect, test) / (rect.w * rect.h)

    def region(self, rect):
        """The raw bytes of a rectangle, to compare two screenshots."""
        rows = []
        for y in range(rect.y, rect.y + rect.h):
            start = ((self.oy + y) * SCREEN_WIDTH + self.ox + rect.x) * 3
            rows.append(bytes(self.data[start:start + rect.w * 3]))
        return b"".join(rows)

    def find_block(self, colour, size, area):
        """The top-left corner of a size x size square all of `colour`
        inside `area`, or None."""
        step = max(1, size // 2)
        for y in range(area.y, area.y + area.h - size + 1, step):
            for x in range(area.x, area.x + area.w - size + 1, step):
                if self.pixel(x, y) != colour:
                    continue
                # Grow from a seed: the square may start a little up-left.
                for sy in range(max(area.y, y - step), y + 1):
                    for sx in range(max(area.x, x - step), x + 1):
                        if all(self.pixel(sx + i, sy + j) == colour
                               for j in range(size) for i in range(size)):
                            return (sx, sy)
        return None

    def save(self, path, rect=None):
        """Writes a PNG of the whole screen, or of `rect` in client pixels."""
        if rect is None:
            x0, y0, w, h = 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT
        else:
            x0, y0, w, h = self.ox + rect.x, self.oy + rect.y, rect.w, rect.h
        raw = bytearray()
        for y in range(y0, y0 + h):
            start = (y * SCREEN_WIDTH + x0) * 3
            raw.append(0)
            raw += self.data[start:start + w * 3]

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        png = (b"\x89PNG\r\n\x1a\n"
               + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(bytes(raw), 6))
               + chunk(b"IEND", b""))
        with open(path, "wb") as f:
            f.write(png)


def clusters(values, gap):
    """Runs of indices where `values` holds, joined across gaps of fewer than
    `gap` indices: [(first, last), ...]."""
    runs = []
    for i, on in enumerate(values):
        if not on:
            continue
        if runs and i - runs[-1][1] < gap:
            runs[-1][1] = i
        else:
            runs.append([i, i])
    return [tuple(r) for r in runs]


class Session:
    """One run of the game on its own X server, started with `options` on
    its command line, alone or beside a window manager (openbox) as on a
    desktop. `check` stops the case; `expect` notes a failure and lets the
    case go on to its other checks."""

    def __init__(self, binary, shots_dir, name, options=(), window_manager=False):
        self.binary = binary
        self.shots_dir = shots_dir
        self.name = name
        self.options = list(options)
        self.window_manager = window_manager
        self.xvfb = None
        self.wm = None
        self.helpers = []
        self.game = None
        self.display = None
        self.window = None
        self.window_x = self.window_y = 0
        self.window_w = self.window_h = 0
        self.menu_bar_height = 0
        self.shot_number = 0
        self.failures = []
        self._log = None
        self._tmp = tempfile.mkdtemp(prefix="zwack-e2e-")
        os.makedirs(shots_dir, exist_ok=True)
        # Only this run's pictures stay beside the case's name.
        for old in os.listdir(shots_dir):
            if old.startswith(f"{name}-") and old.endswith(".png"):
                os.remove(os.path.join(shots_dir, old))
        self.log_path = os.path.join(shots_dir, f"{name}.log")

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)

    # --- processes -------------------------------------------------------

    def __enter__(self):
        try:
            self._start_xvfb()
            if self.window_manager:
                self._start_window_manager()
            self._start_game()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None and self.xvfb is not None:
            try:
                self.shot("failure")
            except Exception:
                pass
        self.stop()

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_driver)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(0.0, left))
                check(ready and self.xvfb.poll() is None, "Xvfb did not report its display")
                chunk = os.read(read_end, 16)
                check(chunk, "Xvfb closed its display pipe")
                number += chunk
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb",
                        XDG_RUNTIME_DIR=self._tmp)
        self.env.pop("WAYLAND_DISPLAY", None)

    def _start_window_manager(self):
        # Its own settings, not the user's: the stock theme and fonts.
        home = {name: self._tmp for name in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME")}
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(self.env, **home), cwd=self._tmp,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   preexec_fn=_die_with_driver)
        deadline = time.monotonic() + 15
        while "window id" not in self._root_property("_NET_SUPPORTING_WM_CHECK"):
            check(time.monotonic() < deadline and self.wm.poll() is None, "openbox did not start")
            time.sleep(0.05)

    def _root_property(self, name):
        return subprocess.run(["xprop", "-root", name], env=self.env, capture_output=True,
                              text=True, timeout=15).stdout

    def _start_game(self):
        self._log = open(self.log_path, "wb")
        self.game = subprocess.Popen([self.binary, *self.options], env=self.env, cwd=self._tmp,
                                     stdout=self._log, stderr=subprocess.STDOUT,
                                     preexec_fn=_die_with_driver)
        found = self.xdo("search", "--sync", "--onlyvisible", "--pid", str(self.game.pid),
                         timeout=30).split()
        check(found, "the game opened no window")
        self.window = int(found[0])
        self._wait_geometry_settles()
        # Give the window the keyboard as a click would: with no window
        # manager nothing else does.
        self.xdo("mousemove", str(self.window_x + 400), str(self.window_y + 150))
        self.xdo("windowfocus", "--sync", str(self.window))
        self.menu_bar_height = self._measure_menu_bar()

    def _wait_geometry_settles(self):
        last = None
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            geometry = self.geometry(self.window)
            if geometry == last:
                break
            last = geometry
            time.sleep(0.2)
        self.window_x, self.window_y, self.window_w, self.window_h = last

    def _measure_menu_bar(self):
        """The client area starts at the first sky row at the window's left
        edge, where nothing stands on the title screen."""
        def top_of_sky(screen):
            for y in range(self.window_h):
                if screen.root_pixel(self.window_x + 2, self.window_y + y) == SKY:
                    return y
            return None

        screen = self.wait_for(lambda s: top_of_sky(s) is not None, "the sky to appear",
                               origin=(self.window_x, self.window_y))
        return top_of_sky(screen)

    def wait_exit(self, timeout=15):
        try:
            return self.game.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the game still runs {timeout} s later")

    def start_helper(self, args):
        """Another program on the session's display, stopped with it."""
        proc = subprocess.Popen(args, env=self.env, cwd=self._tmp, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, preexec_fn=_die_with_driver)
        self.helpers.append(proc)
        return proc

    def stop(self):
        for proc in (*self.helpers, self.wm, self.game, self.xvfb):
            if proc is None or proc.poll() is not None:
                continue
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        if self._log is not None:
            self._log.close()
            self._log = None
        shutil.rmtree(self._tmp, ignore_errors=True)

    # --- X tools -----------------------------------------------------------

    def xdo(self, *args, timeout=15):
        try:
            result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                                    text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"xdotool {' '.join(args)[:80]} did not finish in {timeout} s")
        check(result.returncode == 0,
              f"xdotool {' '.join(args)[:80]} failed: {result.stderr.strip()}")
        return result.stdout

    def geometry(self, window):
        """The client area's place on the screen."""
        if self.window_manager:
            # xdotool's answer is off by the frame once a window manager has
            # reparented the window.
            out = subprocess.run(["xwininfo", "-id", str(window)], env=self.env, capture_output=True,
                                 text=True, timeout=15).stdout
            found = [re.search(key + r":\s*(-?\d+)", out)
                     for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
            check(all(found), f"xwininfo knows no window {window}")
            return tuple(int(v.group(1)) for v in found)
        values = {}
        for line in self.xdo("getwindowgeometry", "--shell", str(window)).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value)
        return (values["X"], values["Y"], values["WIDTH"], values["HEIGHT"])

    def visible_windows(self):
        """Mapped windows of the game's process, its menus and boxes too."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                 str(self.game.pid)], env=self.env, capture_output=True,
                                text=True, timeout=15)
        return [int(w) for w in result.stdout.split()]

    def window_title(self, name, window=None):
        """A window's WM_NAME or _NET_WM_NAME as xprop prints it, unquoted;
        None when the window has none."""
        result = subprocess.run(["xprop", "-id", str(window or self.window), name],
                                env=self.env, capture_output=True, text=True, timeout=15)
        _, equals, value = result.stdout.strip().partition(" = ")
        if not equals or not value.startswith('"'):
            return None
        return value[1:-1].replace('\\"', '"').replace("\\\\", "\\")

    # --- seeing ------------------------------------------------------------

    @property
    def origin(self):
        return (self.window_x, self.window_y + self.menu_bar_height)

    def screenshot(self, origin=None):
        result = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "rgb:-"],
                                env=self.env, capture_output=True, timeout=30)
        expected = SCREEN_WIDTH * SCREEN_HEIGHT * 3
        check(result.returncode == 0 and len(result.stdout) == expected,
              f"import failed: {result.stderr.decode(errors='replace').strip()}")
        return Screen(result.stdout, origin or self.origin)

    def shot(self, label, screen=None):
        """A screenshot left in the shots folder as <case>-<n>-<label>.png."""
        screen = screen or self.screenshot()
        self.shot_number += 1
        screen.save(os.path.join(self.shots_dir,
                                 f"{self.name}-{self.shot_number:02d}-{label}.png"))
        return screen

    def wait_for(self, test, what, timeout=15, origin=None):
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screenshot(origin)
            if test(screen):
                return screen
            if time.monotonic() > deadline:
                self.shot("timeout", screen)
                raise Timeout(f"timed out waiting for {what}")
            time.sleep(0.05)

    # --- acting ------------------------------------------------------------

    def root(self, x, y):
        """Screen coordinates of client pixel (x, y)."""
        return (self.origin[0] + x, self.origin[1] + y)

    def click(self, x, y, button=1):
        """A click at client pixel (x, y); negative y reaches the menu bar."""
        rx, ry = self.root(x, y)
        # No --sync: it waits for a motion that never comes when the pointer
        # already stands there. The server keeps the move before the click.
        self.xdo("mousemove", str(rx), str(ry), "click", str(button))

    def click_rect(self, rect):
        self.click(*rect.centre())

    def key(self, *keys):
        self.xdo("key", "--delay", "30", *keys)

    def type(self, text):
        self.xdo("type", "--delay", "5", "--", text, timeout=120)

    def read_box(self, rect):
        """The whole text of a text box: click into it, select all, copy,
        and read the clipboard. An empty box copies nothing: ""."""
        with xlib.Display(self.display) as x:
            x.drop_clipboard()
            self.click_rect(rect)
            self.key("ctrl+a", "ctrl+c")
            text = x.clipboard_text(timeout=2.0)
        return "" if text is None else text

    def close_window(self):
        with xlib.Display(self.display) as x:
            x.request_close(self.window)

    # --- the menu bar --------------------------------------------------------

    def menu_bar_items(self, screen):
        """Horizontal extents of the menu bar's captions, left to right."""
        y0 = -self.menu_bar_height
        dark = [any(luma(screen.pixel(x, y)) < 128 for y in range(y0, 0))
                for x in range(CLIENT_WIDTH)]
        return clusters(dark, gap=8)

    def click_menu_bar(self, index):
        items = self.wait_for(lambda s: len(self.menu_bar_items(s)) >= 2, "the menu bar")
        first, last = self.menu_bar_items(items)[index]
        self.click((first + last) // 2, -self.menu_bar_height // 2)

    def wait_popup(self, known, what):
        """A newly mapped window of the game: a menu or a message box."""
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            for window in self.visible_windows():
                if window not in known:
                    x, y, w, h = self.geometry(window)
                    if w > 10 and h > 10:
                        return Rect(x - self.origin[0], y - self.origin[1], w, h)
            time.sleep(0.05)
        self.shot("timeout")
        raise Failure(f"timed out waiting for {what}")

    def columns(self, band, screen, gap=8):
        """Horizontal extents of what stands out from a band's background."""
        background = screen.pixel(band.x, band.y)
        dark = [any(luma(screen.pixel(x, y)) < luma(background) - 60
                    for y in range(band.y, band.y + band.h))
                for x in range(band.x, band.x + band.w)]
        return [(a + band.x, b + band.x) for a, b in clusters(dark, gap)]

    def popup_rows(self, rect, screen):
        """Vertical extents of the lines of text in a popup, top to bottom."""
        inner = rect.inset(2)
        background = screen.pixel(inner.x + inner.w - 3, inner.y + 1)
        dark = [any(luma(screen.pixel(x, y)) < luma(background) - 60
                    for x in range(inner.x, inner.x + inner.w))
                for y in range(inner.y, inner.y + inner.h)]
        return [(a + inner.y, b + inner.y) for a, b in clusters(dark, gap=3)]

    def choose(self, item):
        """Game > New, Game > Quit (by position: New, Network, Quit)."""
        index = {"New": 0, "Network": 1, "Quit": 2}[item]
        known = set(self.visible_windows())
        self.click_menu_bar(0)
        popup = self.wait_popup(known, "the Game menu")
        screen = self.wait_for(lambda s: len(self.popup_rows(popup, s)) == 3,
                               "three items in the Game menu", timeout=5)
        rows = self.popup_rows(popup, screen)
        top, bottom = rows[index]
        self.click(popup.x + popup.w // 3, (top + bottom) // 2)
        return popup, screen


# --- running one case ------------------------------------------------------------

def run_cases(doc, cases, options_of=None, managed=(), managed_tools=()):
    """The command line of a file of cases: runs the one case named on it.

        FILE --binary path/to/zwackpliff --layout layout.json --shots folder CASE

    `cases` maps each name to a function of the session; `options_of` gives
    a case's options for the game; the cases in `managed` run under a window
    manager and also need `managed_tools`. Returns the exit status: 0 on
    success, 1 on a failed check, 77 when a needed X tool is missing."""
    # The layout table lives in playfield, which builds on this module.
    import playfield

    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--layout", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("case", choices=sorted(cases))
    args = parser.parse_args()
    under_wm = args.case in managed

    needed = REQUIRED_TOOLS + (WINDOW_MANAGER_TOOLS + tuple(managed_tools) if under_wm else ())
    missing = [tool for tool in needed if shutil.which(tool) is None]
    if missing:
        print(f"SKIP: missing {', '.join(missing)}")
        return 77

    # A SIGTERM (ctest's timeout) unwinds through the session, which stops
    # what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        playfield.use_layout(args.layout)
    except (OSError, ValueError, KeyError, Failure) as failure:
        print(f"FAIL {args.case}: the layout {args.layout!r} cannot be used: {failure}")
        return 1
    started = time.monotonic()
    session = Session(os.path.abspath(args.binary), os.path.abspath(args.shots), args.case,
                      options=(options_of or {}).get(args.case, ()), window_manager=under_wm)
    try:
        with session:
            cases[args.case](session)
    except Failure as failure:
        session.failures.append(str(failure))
    if session.failures:
        for failure in dict.fromkeys(session.failures):
            print(f"FAIL {args.case}: {failure}")
        return 1
    print(f"PASS {args.case} ({time.monotonic() - started:.1f} s)")
    return 0
