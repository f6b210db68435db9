"""Starts the real game the way a shell does, all but the last case without
any X server.

  check_binary.py BINARY VERSION CASE

Each case names what it checks; every process it starts it also stops, by
its process id."""

import os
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
        check(out.startswith("Usage: zwackpliff ") and "--computer" in out and "--skill" in out,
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
    ]
    for args, parts in cases:
        # With a display named too: usage is checked before anything else.
        for env in (environment(), environment(DISPLAY=":0")):
            status, out, err = run(binary, *args, env=env)
            check(status == 2, f"{args} exited {status}: {err!r}")
            check(out == "", f"{args} wrote to stdout: {out!r}")
            one_line(err, *parts, "zwackpliff --help")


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
                      (environment(), ["-display", f":{number}"])):
        status, out, err = run(binary, *args, env=env)
        check(status == 1, f"X display :{number} {args} exited {status}: {err!r}")
        one_line(err, f"':{number}'")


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


def qt_options_reach_qt_on_x(binary, version):
    """On an X display named by DISPLAY alone, as in a desktop session, the
    game opens its window, and Qt has the options meant for it: the caption
    is the one -qwindowtitle gives."""
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print(f"skipped: {tool} is not installed")
            sys.exit(SKIPPED)
    title = "given to Qt"
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                               "-screen", "0", "1024x768x24"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    game = None
    with tempfile.TemporaryDirectory(prefix="zwack-cli-") as runtime:
        try:
            with os.fdopen(read_end) as pipe:
                display = ":" + pipe.readline().strip()
            check(display != ":", "Xvfb did not report a display")
            env = environment(DISPLAY=display, XDG_RUNTIME_DIR=runtime)
            game = subprocess.Popen([binary, "--computer", "red", "-qwindowtitle", title],
                                    env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                    text=True)
            found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                    str(game.pid)],
                                   env=env, capture_output=True, text=True, timeout=QUICK_TIMEOUT)
            windows = found.stdout.split()
            check(found.returncode == 0 and windows, f"no window: {found.stderr!r}")
            name = subprocess.run(["xdotool", "getwindowname", windows[0]], env=env,
                                  capture_output=True, text=True).stdout.strip()
            check(name == title, f"the window is called {name!r}")
            check(game.poll() is None, f"the game ended: {game.returncode}")
        finally:
            if game:
                stop(game)
            stop(server)
            if game:
                game.stderr.close()


CASES = {case.__name__: case for case in (
    help_needs_no_display, version_needs_no_display, bad_usage, no_display,
    unreachable_display, qt_options_pass_through, qt_options_reach_qt_on_x)}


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
