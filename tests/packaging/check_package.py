"""Checks the Debian package the way a person installing the game meets it.

  build CPACK_CONFIG OUT_DIR   builds the package from the build tree
  contents OUT_DIR             its control fields, its files, and that the
                               desktop entry, icons (every size and the
                               scalable one) and metainfo it ships agree
                               with one another and validate
  start OUT_DIR                unpacks it into a scratch root and starts the
                               unpacked game on its own X server

Every process it starts it also stops, by its process id."""

import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from xml.etree import ElementTree

APP_ID = "org.zwackpliff.ZwackPliff"
BINARY = "./usr/bin/zwackpliff"
DESKTOP = f"./usr/share/applications/{APP_ID}.desktop"
METAINFO = f"./usr/share/metainfo/{APP_ID}.metainfo.xml"
ICON_SIZES = (16, 32, 48, 64, 128, 256)
SCALABLE_ICON = f"./usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg"
MAN_PAGE = "./usr/share/man/man6/zwackpliff.6.gz"
WINDOW_CAPTION = "ZWACK PLIFF 2004"
WINDOW_TIMEOUT = 20


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(*command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    check(result.returncode == 0,
          f"{' '.join(command)} exited {result.returncode}:\n"
          f"{result.stdout}{result.stderr}")
    return result.stdout


def icon_path(size):
    return f"./usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"


def the_package(out_dir):
    debs = [name for name in os.listdir(out_dir) if name.endswith(".deb")]
    check(len(debs) == 1, f"expected one package in {out_dir}, found {debs}")
    return os.path.join(out_dir, debs[0])


def build(cpack_config, out_dir):
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    run("cpack", "-G", "DEB", "--config", cpack_config, "-B", out_dir)
    deb = the_package(out_dir)
    check(re.fullmatch(r"zwackpliff_[0-9.]+_[a-z0-9]+\.deb", os.path.basename(deb)),
          f"package file name {os.path.basename(deb)} is not name_version_arch.deb")


def listed_files(deb):
    """The regular files in the package, as ./usr/... paths."""
    files = {}
    for line in run("dpkg-deb", "-c", deb).splitlines():
        fields = line.split(maxsplit=5)
        if fields[0].startswith("-"):
            files[fields[5]] = fields[0]
    return files


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def check_scalable_icon(path):
    """An SVG document, square, that draws something: a launcher scales it
    to any size. (The picture tests check what it shows.)"""
    try:
        svg = ElementTree.parse(path).getroot()
    except ElementTree.ParseError as error:
        raise Failure(f"{path} is no XML: {error}")
    check(svg.tag == "{http://www.w3.org/2000/svg}svg", f"{path} is a {svg.tag}, not an SVG")
    box = svg.get("viewBox", "").split()
    check(len(box) == 4 and box[2] == box[3] and float(box[2]) > 0,
          f"{path} has the view box {svg.get('viewBox')!r}, not a square")
    check(svg.find("{http://www.w3.org/2000/svg}path") is not None, f"{path} draws nothing")


def desktop_entry(path, group="Desktop Entry"):
    """The keys of one group of a desktop entry file."""
    entry = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("[") and line.endswith("]"):
                current = line[1:-1]
                continue
            key, sep, value = line.partition("=")
            if sep and current == group:
                entry[key] = value
    return entry


def check_fields(deb):
    def field(name):
        return run("dpkg-deb", "-f", deb, name).strip()

    check(field("Package") == "zwackpliff", "package name")
    check(field("Section") == "games", f"section is {field('Section')!r}")
    check(field("Maintainer"), "no maintainer")
    description = field("Description").splitlines()
    check(len(description) > 1 and description[0],
          "description needs a synopsis and a long text")
    # The Qt libraries come from dpkg-shlibdeps reading the binary: if they
    # are missing, the dependency scan did not run.
    depends = field("Depends")
    for library in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libc6"):
        check(re.search(rf"\b{library}\b", depends),
              f"Depends lacks {library}: {depends!r}")
    fonts = field("Recommends") + ", " + depends
    for font in ("fonts-comic-neue", "fonts-liberation2"):
        check(font in fonts, f"neither Depends nor Recommends names {font}")


def check_files(deb):
    files = listed_files(deb)
    wanted = [BINARY, DESKTOP, METAINFO, SCALABLE_ICON] + [icon_path(size) for size in ICON_SIZES]
    wanted.append(MAN_PAGE)
    for path in wanted:
        check(path in files, f"package lacks {path}; it holds {sorted(files)}")
    check(files[BINARY].startswith("-rwxr-xr-x"), f"{BINARY} is {files[BINARY]}")
    # Anything outside /usr, or under /usr/local, would clash with the
    # system or with a hand install.
    for path in files:
        check(path.startswith("./usr/") and not path.startswith("./usr/local/"),
              f"{path} is outside /usr")


def check_unpacked_metadata(root):
    """What a desktop reads from the installed files must fit together."""
    desktop = os.path.join(root, DESKTOP)
    metainfo = os.path.join(root, METAINFO)
    run("desktop-file-validate", desktop)
    run("appstreamcli", "validate", "--no-net", metainfo)

    entry = desktop_entry(desktop)
    check(entry.get("Name") == "Zwack Pliff", f"Name is {entry.get('Name')!r}")
    categories = entry.get("Categories", "").split(";")
    check("Game" in categories and "StrategyGame" in categories,
          f"Categories are {categories}")
    program = entry.get("Exec", "").split()[0]
    check(os.path.join("./usr/bin", program) == BINARY,
          f"Exec={entry.get('Exec')} does not start {BINARY}")
    check(entry.get("Icon") == APP_ID, f"Icon={entry.get('Icon')} names no installed icon")
    check_computer_action(root, desktop, entry)
    with gzip.open(os.path.join(root, MAN_PAGE), "rt", encoding="utf-8") as f:
        check(".TH ZWACKPLIFF 6 " in f.read(),
              f"{MAN_PAGE} is not the game's manual page")

    for size in ICON_SIZES:
        actual = png_size(os.path.join(root, icon_path(size)))
        check(actual == (size, size), f"the {size}x{size} icon is {actual}")
    check_scalable_icon(os.path.join(root, SCALABLE_ICON))

    with open(metainfo, encoding="utf-8") as f:
        xml = f.read()
    check(f"<id>{APP_ID}</id>" in xml, "metainfo id differs from the desktop entry's")
    check(f'<launchable type="desktop-id">{APP_ID}.desktop</launchable>' in xml,
          "metainfo does not launch the installed desktop entry")


def check_computer_action(root, desktop, entry):
    """The menu's "Play against the computer" starts the installed game with
    options it takes: without a display it then fails for want of one (1),
    not over its command line (2)."""
    check(entry.get("Actions") == "PlayAgainstComputer;", f"Actions={entry.get('Actions')}")
    action = desktop_entry(desktop, "Desktop Action PlayAgainstComputer")
    check(action.get("Name") == "Play against the computer", f"the action is {action}")
    command = action.get("Exec", "").split()
    check(command == ["zwackpliff", "--computer", "red"], f"the action runs {command}")
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    result = subprocess.run([os.path.join(root, BINARY), *command[1:]], env=env,
                            capture_output=True, text=True, timeout=20)
    check(result.returncode == 1 and "no display" in result.stderr,
          f"{' '.join(command)} without a display exited {result.returncode}: {result.stderr!r}")


def contents(out_dir):
    deb = the_package(out_dir)
    check_fields(deb)
    check_files(deb)
    with tempfile.TemporaryDirectory(prefix="zwack-root-") as root:
        run("dpkg-deb", "-x", deb, root)
        check_unpacked_metadata(root)


class Process:
    """A process this script started; stop() ends it and only it."""

    def __init__(self, command, **kwargs):
        self.popen = subprocess.Popen(command, **kwargs)

    def stop(self):
        if self.popen.poll() is None:
            self.popen.terminate()
            try:
                self.popen.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.popen.kill()
                self.popen.wait()


def start_x_server(log):
    """Xvfb on a display it picks itself, which it writes to a pipe once
    it is ready for clients."""
    read_end, write_end = os.pipe()
    server = Process(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                      "-screen", "0", "1024x768x24"],
                     pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        display = pipe.readline().strip()
    if not display:
        server.stop()
        raise Failure("Xvfb did not report a display")
    return server, ":" + display


def start(out_dir):
    deb = the_package(out_dir)
    with tempfile.TemporaryDirectory(prefix="zwack-root-") as root:
        run("dpkg-deb", "-x", deb, root)
        log_path = os.path.join(root, "processes.log")
        with open(log_path, "w") as log:
            server, display = start_x_server(log)
            game = None
            try:
                runtime = os.path.join(root, "runtime")
                os.mkdir(runtime, 0o700)
                env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                           XDG_RUNTIME_DIR=runtime)
                game = Process([os.path.join(root, BINARY)], env=env,
                               stdout=log, stderr=log)
                window = wait_for_window(game, display)
                name = run("xdotool", "getwindowname", window,
                           env=dict(os.environ, DISPLAY=display)).strip()
                check(name == WINDOW_CAPTION, f"the window is called {name!r}")
                check(game.popen.poll() is None, "the game ended on its own")
            except Failure:
                log.flush()
                with open(log_path) as f:
                    sys.stderr.write(f.read())
                raise
            finally:
                if game:
                    game.stop()
                server.stop()


def wait_for_window(game, display):
    try:
        found = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--pid",
             str(game.popen.pid)],
            capture_output=True, text=True, timeout=WINDOW_TIMEOUT,
            env=dict(os.environ, DISPLAY=display))
    except subprocess.TimeoutExpired:
        exit_code = game.popen.poll()
        raise Failure(f"no window within {WINDOW_TIMEOUT} s"
                      + (f"; the game exited {exit_code}" if exit_code is not None else ""))
    windows = found.stdout.split()
    check(found.returncode == 0 and windows, f"xdotool found no window: {found.stderr}")
    return windows[0]


def main(argv):
    commands = {"build": build, "contents": contents, "start": start}
    if len(argv) < 2 or argv[1] not in commands:
        sys.exit(__doc__)
    started = time.monotonic()
    try:
        commands[argv[1]](*argv[2:])
    except Failure as failure:
        print(f"FAIL {argv[1]}: {failure}", file=sys.stderr)
        sys.exit(1)
    print(f"ok {argv[1]} ({time.monotonic() - started:.1f} s)")


if __name__ == "__main__":
    main(sys.argv)
