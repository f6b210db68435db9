"""Starts the real game the way a shell does, all but the last case without
any X server.

  check_binary.py BINARY VERSION CASE

Each case names what it checks; every process it starts it also stops, by
its process id."""

import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Cases that must end at once; a game that opens its window instead would
# hang the test without this.
QUICK_TIMEOUT = 20
# The exit status ctest counts as skipped.
SKIPPED = 77
# How long the game must keep running on Qt's offscreen platform.
ALIVE_SECONDS = 3


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def environment(**extra):
    """The caller's environment without anything that names a display."""
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(extra)
    return env


def stop(process):
    """Ends a process this script started, and only it."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def run(binary, *args, env=None):
    result = subprocess.run([binary, *args], capture_output=True, text=True,
                            env=env or environment(), timeout=QUICK_TIMEOUT)
    return result.returncode, result.stdout, result.stderr


def ended_with(status, expected, what, err):
    """A status, not a signal: a crash or an abort shows as a negative one."""
    check(status == expected, f"{what} exited {status}: {err!r}")


def one_line(stderr, *parts):
    lines = stderr.splitlines(keepends=True)
    check(len(lines) == 1 and lines[0].endswith("\n"),
          f"stderr should be one line, it is {stderr!r}")
    for part in parts:
        check(part in lines[0], f"stderr {stderr!r} lacks {part!r}")


def help_needs_no_display(binary, version):
    for option in ("--help", "-h"):
        status, out, err = run(binary, option)
        check(status == 0, f"{option} exited {status}: {err!r}")
        check(out.startswith("Usage: zwackpliff ") and "--computer" in out and "--skill" in out
              and "--host" in out and "after pairing is encrypted" in out,
              f"{option} printed {out!r}")
        check(err == "", f"{option} wrote to stderr: {err!r}")


def version_needs_no_display(binary, version):
    status, out, err = run(binary, "--version")
    check(status == 0, f"--version exited {status}: {err!r}")
    check(out == f"zwackpliff {version}\n", f"--version printed {out!r}")
    check(err == "", f"--version wrote to stderr: {err!r}")


def bad_usage(binary, version):
    cases = [
        (["--foo"], ["'--foo'"]),
        (["--skill", "6"], ["'6'", "--skill"]),
        (["--computer", "blue"], ["'blue'", "--computer"]),
        (["--computer"], ["--computer"]),
        (["stray"], ["'stray'"]),
        (["--verify"], ["'--verify'", "--replay"]),
        (["--replay", "m.jsonl", "--record", "n.jsonl"], ["'--replay'", "'--record'"]),
        (["--replay", "m.jsonl", "--computer", "red"], ["'--replay'", "'--computer'"]),
        (["--record", ""], ["'--record'"]),
        (["--host", "--listen", ":0"], ["'0'", "'--listen'"]),
        (["--host=::1"], ["'--host'", "'--listen'"]),
        (["--connect", ""], ["'--connect'"]),
        (["--host", "--code", "12345"], ["'12345'", "'--code'"]),
        (["--host", "--connect", "::1"], ["'--host'", "'--connect'"]),
        (["--computer", "red", "--host"], ["'--computer red'", "'--host'"]),
        # Beside --help and --version an unknown option is still one.
        (["--version", "--bogus"], ["unknown option", "'--bogus'"]),
        (["--help", "--bogus"], ["unknown option", "'--bogus'"]),
    ]
    for args, parts in cases:
        # With a display named too: usage is checked before anything else.
        for env in (environment(), environment(DISPLAY=":0")):
            status, out, err = run(binary, *args, env=env)
            check(status == 2, f"{args} exited {status}: {err!r}")
            check(out == "", f"{args} wrote to stdout: {out!r}")
            one_line(err, *parts, "zwackpliff --help")


def unwritable_record(binary, version):
    """The path is at fault, not the command line: what is wrong with it,
    and no hint about --help."""
    for env in (environment(), environment(DISPLAY=":0")):
        status, out, err = run(binary, "--record", "/nonexistent-zwack-dir/m.jsonl", env=env)
        check(status == 2, f"an unwritable --record exited {status}: {err!r}")
        check(out == "", f"an unwritable --record wrote to stdout: {out!r}")
        one_line(err, "cannot write the match", "'/nonexistent-zwack-dir/m.jsonl'", "no such folder")
        check("--help" not in err, f"an unwritable --record hints at --help: {err!r}")


def no_display(binary, version):
    for args in ([], ["--computer", "red", "--skill", "5"]):
        status, out, err = run(binary, *args)
        check(status == 1, f"{args} without a display exited {status}: {err!r}")
        check(out == "", f"{args} wrote to stdout: {out!r}")
        one_line(err, "no display found", "DISPLAY")


def unreachable_display(binary, version):
    number = next(n for n in range(4789, 4889)
                  if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
    for env, args in ((environment(DISPLAY=f":{number}"), []),
                      (environment(), ["-display", f":{number}"]),
                      # Named by the environment, the platform is still the game's to report.
                      (environment(DISPLAY=f":{number}", QT_QPA_PLATFORM="xcb"), []),
                      (environment(QT_QPA_PLATFORM="xcb"), ["-display", f":{number}"])):
        status, out, err = run(binary, *args, env=env)
        ended_with(status, 1, f"X display :{number} {args}", err)
        one_line(err, f"':{number}'")


def platform_cannot_start(binary, version):
    """A platform Qt cannot start, asked for on the command line or in
    QT_QPA_PLATFORM: one line and status 1, where Qt would abort (134) or
    the window crash (139) for want of a screen."""
    # linuxfb with a framebuffer device that cannot exist, and plain linuxfb
    # where this machine has none. Without reading input devices: Qt's
    # linuxfb input handlers keep libinput's state to the end, which the
    # sanitized run would report as leaked, and input plays no part here.
    no_framebuffer = "linuxfb:fb=/nonexistent/fb0"
    no_input = {"QT_QPA_FB_DISABLE_INPUT": "1"}
    cases = [
        (["-platform", "nosuch"], {}, ["Qt has no platform plugin 'nosuch'", "(available: ", "offscreen"]),
        (["--platform", "nosuch;neither"], {}, ["'nosuch' or 'neither'"]),
        (["-platform", ""], {}, ["Qt could not start the platform ''", "offscreen"]),
        # Missing here, or present and without a compositor to talk to.
        (["-platform", "wayland"], {}, ["'wayland'"]),
        (["-platform", no_framebuffer], no_input, ["the Qt platform 'linuxfb' has no screen"]),
        ([], {"QT_QPA_PLATFORM": "nosuch"}, ["Qt has no platform plugin 'nosuch'"]),
        ([], {"QT_QPA_PLATFORM": "wayland"}, ["'wayland'"]),
        ([], {"QT_QPA_PLATFORM": no_framebuffer, **no_input}, ["'linuxfb' has no screen"]),
        # The command line over the environment, as in Qt.
        (["-platform", "nosuch"], {"QT_QPA_PLATFORM": "offscreen"}, ["'nosuch'"]),
    ]
    if not os.path.exists("/dev/fb0"):
        cases += [(["-platform", "linuxfb"], no_input, ["'linuxfb' has no screen"]),
                  ([], {"QT_QPA_PLATFORM": "linuxfb", **no_input}, ["'linuxfb' has no screen"])]
    for args, extra, parts in cases:
        what = f"{args} {extra}"
        status, out, err = run(binary, *args, env=environment(**extra))
        ended_with(status, 1, what, err)
        check(out == "", f"{what} wrote to stdout: {out!r}")
        one_line(err, "zwackpliff: ", *parts)
        check("Reinstalling" not in err, f"{what}: Qt's advice came through: {err!r}")


def platform_fallback_keeps_qt_messages(binary, version):
    """When Qt falls back from a platform it lacks to one it has, the game
    starts, and what Qt logged on the way, held back while Qt started, is
    still printed once it has."""
    game = subprocess.Popen([binary, "-platform", "nosuch;offscreen"], env=environment(),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        try:
            game.wait(timeout=ALIVE_SECONDS)
            raise Failure(f"the game exited {game.returncode} instead of running")
        except subprocess.TimeoutExpired:
            pass
    finally:
        stop(game)
        out, err = game.communicate()
    check('Could not find the Qt platform plugin "nosuch"' in err,
          f"Qt's warning was lost: {err!r}")
    check("zwackpliff:" not in err, f"the game reported a failure: {err!r}")


def qt_options_pass_through(binary, version):
    """Qt's own options reach Qt: -platform offscreen lets the game start
    with no display at all, and the others do not stop it."""
    args = ["-platform", "offscreen", "-style", "Fusion", "-qwindowgeometry", "800x600",
            "-reverse", "--computer", "red", "--skill=5"]
    game = subprocess.Popen([binary, *args], env=environment(),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        game.wait(timeout=ALIVE_SECONDS)
        out, err = game.communicate()
        raise Failure(f"{args} exited {game.returncode} instead of running: {out!r} {err!r}")
    except subprocess.TimeoutExpired:
        pass
    finally:
        stop(game)
        game.stdout.close()
        game.stderr.close()


@contextlib.contextmanager
def x_server():
    """An Xvfb of this script's own, and a runtime directory: the
    environment to start the game in. Exits as skipped without Xvfb and
    xdotool."""
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print(f"skipped: {tool} is not installed")
            sys.exit(SKIPPED)
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                               "-screen", "0", "1024x768x24"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    with tempfile.TemporaryDirectory(prefix="zwack-cli-") as runtime:
        try:
            with os.fdopen(read_end) as pipe:
                display = ":" + pipe.readline().strip()
            check(display != ":", "Xvfb did not report a display")
            yield environment(DISPLAY=display, XDG_RUNTIME_DIR=runtime)
        finally:
            stop(server)


def window_of(game, env):
    """The id of the game's visible window, waiting for it to appear."""
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                            str(game.pid)],
                           env=env, capture_output=True, text=True, timeout=QUICK_TIMEOUT)
    windows = found.stdout.split()
    check(found.returncode == 0 and windows, f"no window: {found.stderr!r}")
    return windows[0]


def qt_options_reach_qt_on_x(binary, version):
    """On an X display named by DISPLAY alone, as in a desktop session, the
    game opens its window, and Qt has the options meant for it: the caption
    is the one -qwindowtitle gives."""
    title = "given to Qt"
    with x_server() as env:
        game = subprocess.Popen([binary, "--computer", "red", "-qwindowtitle", title],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                text=True)
        try:
            name = subprocess.run(["xdotool", "getwindowname", window_of(game, env)], env=env,
                                  capture_output=True, text=True).stdout.strip()
            check(name == title, f"the window is called {name!r}")
            check(game.poll() is None, f"the game ended: {game.returncode}")
        finally:
            stop(game)
            game.stderr.close()


def default_visual(env):
    """The X screen's default visual id as xdpyinfo gives it, if it can."""
    if not shutil.which("xdpyinfo"):
        return None
    info = subprocess.run(["xdpyinfo"], env=env, capture_output=True, text=True).stdout
    match = re.search(r"default visual id:\s+(0x[0-9a-f]+)", info)
    return match.group(1) if match else None


def x_visual(binary, version):
    """-visual naming a visual the X screen lacks: one line and status 1,
    where Qt would crash creating the window. One the screen has, and a value
    Qt does not read as a number (it ignores it), open the window."""
    with x_server() as env:
        for value in ("99999", "0", "0x7ffffffe", "077777"):
            status, out, err = run(binary, "-visual", value, env=env)
            ended_with(status, 1, f"-visual {value}", err)
            one_line(err, f"no visual '{value}'")
        usable = ["not-a-number"]
        visual = default_visual(env)
        if visual:
            usable.append(visual)
        for value in usable:
            game = subprocess.Popen([binary, "--visual", value], env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            try:
                window_of(game, env)
                check(game.poll() is None, f"-visual {value}: the game ended: {game.returncode}")
            finally:
                stop(game)
                game.stderr.close()


CASES = {case.__name__: case for case in (
    help_needs_no_display, version_needs_no_display, bad_usage, unwritable_record, no_display,
    unreachable_display, platform_cannot_start, platform_fallback_keeps_qt_messages,
    qt_options_pass_through, qt_options_reach_qt_on_x, x_visual)}


def main(argv):
    if len(argv) != 4 or argv[3] not in CASES:
        sys.exit(__doc__ + "\ncases: " + " ".join(CASES))
    binary, version, case = argv[1:]
    try:
        CASES[case](binary, version)
    except (Failure, subprocess.TimeoutExpired) as failure:
        print(f"FAIL {case}: {failure}", file=sys.stderr)
        sys.exit(1)
    print(f"ok {case}")


if __name__ == "__main__":
    main(sys.argv)
