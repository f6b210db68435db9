#!/usr/bin/env python3
"""The Host and Connect dialogs and the notices of network play take the
keyboard under a real X server, with and without a window manager
(openbox), and Escape meant for them closes them and never reaches the
window under them, where any key starts a round; a notice closed gives
that window the keyboard back.

    dialogs_keyboard.py SHOW_NETWORK_DIALOGS [--display N]

Starts its own Xvfb (on display N when given, else on one it picks).
Exits 77 (skipped) where Xvfb, xdotool, xprop or openbox are missing."""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

TOOLS = ("Xvfb", "xdotool", "xprop", "openbox")
CASES = (("over-host", "Connecting", "host cancelled"), ("over-connect", "Connect", "connect cancelled"),
         ("over-notice", None, None))


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def start_xvfb(display, env):
    command = ["Xvfb", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"]
    if display is not None:
        xvfb = subprocess.Popen([*command[:1], f":{display}", *command[1:]], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        name = f":{display}"
        deadline = time.monotonic() + 15
        while subprocess.run(["xprop", "-root", "-display", name], capture_output=True, timeout=15).returncode:
            check(time.monotonic() < deadline and xvfb.poll() is None, "Xvfb did not start")
            time.sleep(0.05)
        return xvfb, name
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen([command[0], "-displayfd", str(write_end), *command[1:]], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    try:
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            check(ready and xvfb.poll() is None, "Xvfb did not report its display")
            chunk = os.read(read_end, 16)
            check(chunk, "Xvfb closed its display pipe")
            number += chunk
    finally:
        os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def xdo(env, *args, timeout=15):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=timeout).stdout.strip()


def start_openbox(env, home):
    own = dict(env, XDG_CONFIG_HOME=home, XDG_CACHE_HOME=home, XDG_DATA_HOME=home)
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=own, cwd=home, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 15
    while "window id" not in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                            capture_output=True, text=True, timeout=15).stdout:
        check(time.monotonic() < deadline and wm.poll() is None, "openbox did not start")
        time.sleep(0.05)
    return wm


def geometry(env, window):
    """x, y, width, height of the window on the screen."""
    values = dict(line.split("=", 1) for line in xdo(env, "getwindowgeometry", "--shell", window).splitlines())
    return tuple(int(values[name]) for name in ("X", "Y", "WIDTH", "HEIGHT"))


def uncovered_point(env, window, dialog):
    """A point of the window beside the dialog, where a click reaches the window."""
    x, y, w, h = geometry(env, window)
    dx, dy, dw, dh = geometry(env, dialog)
    for px, py in ((x + 5, y + 5), (x + w - 5, y + 5), (x + 5, y + h - 5), (x + w - 5, y + h - 5)):
        if not (dx <= px < dx + dw and dy <= py < dy + dh):
            return px, py
    raise Failure("the dialog covers the window's corners")


def wait_for(condition, message, seconds=10):
    deadline = time.monotonic() + seconds
    while not condition():
        check(time.monotonic() < deadline, message)
        time.sleep(0.1)


def run_case(binary, env, home, mode, title, cancelled, where):
    out_path = os.path.join(home, mode + ".out")
    with open(out_path, "wb") as out:
        program = subprocess.Popen([binary, mode], env=env, cwd=home, stdout=out, stderr=subprocess.DEVNULL)
    try:
        def printed():
            with open(out_path, encoding="utf-8") as f:
                return f.read()

        found = xdo(env, "search", "--all", "--sync", "--onlyvisible", "--pid", str(program.pid),
                    "--name", f"^{title}$", timeout=30).split()
        check(found, f"{where}: no {title} dialog")
        dialog = found[0]
        wait_for(lambda: xdo(env, "getwindowfocus") == dialog, f"{where}: the {title} dialog has not the keyboard")

        # The window under it takes the keyboard, as a click on it does:
        # a letter reaches it, Escape only cancels the dialog.
        windows = xdo(env, "search", "--all", "--onlyvisible", "--pid", str(program.pid),
                      "--name", "^the game's window$")
        check(windows, f"{where}: no window under the dialog")
        window = windows.split()[0]
        x, y = uncovered_point(env, window, dialog)
        xdo(env, "mousemove", str(x), str(y), "click", "1")
        wait_for(lambda: xdo(env, "getwindowfocus") == window, f"{where}: a click gave the window no keyboard")
        xdo(env, "key", "a")
        wait_for(lambda: "window key" in printed(), f"{where}: a letter did not reach the window")
        xdo(env, "key", "Escape")
        wait_for(lambda: cancelled in printed(), f"{where}: Escape did not cancel the {title} dialog")
        time.sleep(0.3)
        check(printed().count("window key") == 1, f"{where}: Escape reached the window: {printed()!r}")
    finally:
        program.kill()
        program.wait(timeout=15)


def run_notice_case(binary, env, home, where):
    out_path = os.path.join(home, "notice.out")
    with open(out_path, "wb") as out:
        program = subprocess.Popen([binary, "over-notice"], env=env, cwd=home, stdout=out,
                                   stderr=subprocess.DEVNULL)
    try:
        def notices():
            return xdo(env, "search", "--all", "--onlyvisible", "--pid", str(program.pid), "--name",
                       "^show_network_dialogs$").split()

        wait_for(lambda: notices(), f"{where}: no notice")
        notice = notices()[0]
        window = xdo(env, "search", "--all", "--sync", "--onlyvisible", "--pid", str(program.pid), "--name",
                     "^the game's window$", timeout=30).split()[0]
        wait_for(lambda: xdo(env, "getwindowfocus") == notice, f"{where}: the notice has not the keyboard")
        xdo(env, "key", "Escape")
        wait_for(lambda: not notices(), f"{where}: Escape did not close the notice")
        wait_for(lambda: xdo(env, "getwindowfocus") == window, f"{where}: the window did not get the keyboard back")
        with open(out_path, encoding="utf-8") as f:
            check("window key" not in f.read(), f"{where}: Escape reached the window")
    finally:
        program.kill()
        program.wait(timeout=15)


def main():
    if len(sys.argv) not in (2, 4):
        print(__doc__, file=sys.stderr)
        return 2
    binary = sys.argv[1]
    display = int(sys.argv[3]) if len(sys.argv) == 4 else None
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("skipped: missing " + " ".join(missing))
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as home:
        for window_manager in (False, True):
            xvfb, name = start_xvfb(display, os.environ)
            env = dict(os.environ, DISPLAY=name, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=home)
            env.pop("WAYLAND_DISPLAY", None)
            wm = None
            try:
                if window_manager:
                    wm = start_openbox(env, home)
                for mode, title, cancelled in CASES:
                    where = f"{mode} {'under openbox' if window_manager else 'without a window manager'}"
                    try:
                        if mode == "over-notice":
                            run_notice_case(binary, env, home, where)
                        else:
                            run_case(binary, env, home, mode, title, cancelled, where)
                        print(f"ok: {where}")
                    except Failure as failure:
                        print(f"FAIL: {failure}")
                        failures.append(str(failure))
            finally:
                for process in (wm, xvfb):
                    if process is not None:
                        process.terminate()
                        process.wait(timeout=15)
    print(f"{2 * len(CASES) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
