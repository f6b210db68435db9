"""Checks the Debian package the way a person installing the game meets it.

  build CPACK_CONFIG OUT_DIR   builds the package from the build tree
  contents OUT_DIR             its control fields, its files, and that the
                               desktop entry, icons (every size and the
                               scalable one) and metainfo it ships agree
                               with one another and validate
  start OUT_DIR                unpacks it into a scratch root and starts the
                               unpacked game on its own X server
  lintian OUT_DIR              Debian's checker finds no error and no warning,
                               and every tag the package overrides says why
  install OUT_DIR              installs it on this machine, as root (or
                               through sudo), starts the game from its
                               installed desktop entry on its own X server,
                               closes it and purges the package again, with
                               what the install pulled in

Every process it starts it also stops, by its process id."""

import contextlib
import fcntl
import gzip
import os
import re
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
from xml.etree import ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import xlib  # noqa: E402  (the close box's message, as a window manager sends it)

APP_ID = "org.zwackpliff.ZwackPliff"
# Debian's policy puts games in /usr/games.
BINARY = "./usr/games/zwackpliff"
DESKTOP = f"./usr/share/applications/{APP_ID}.desktop"
METAINFO = f"./usr/share/metainfo/{APP_ID}.metainfo.xml"
ICON_SIZES = (16, 32, 48, 64, 128, 256)
SCALABLE_ICON = f"./usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg"
MAN_PAGE = "./usr/share/man/man6/zwackpliff.6.gz"
COPYRIGHT = "./usr/share/doc/zwackpliff/copyright"
CHANGELOG = "./usr/share/doc/zwackpliff/changelog.gz"
LINTIAN_OVERRIDES = "./usr/share/lintian/overrides/zwackpliff"
DEP5_FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
LICENSE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "LICENSE")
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
    check(re.fullmatch(r"[^<>]*[^<>\s] <[^<>@\s]+@[^<>@\s]+\.[^<>@\s]+>", field("Maintainer")),
          f"the maintainer {field('Maintainer')!r} is not a name with an address")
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
    wanted += [MAN_PAGE, COPYRIGHT, CHANGELOG]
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
    for key in ("Exec", "TryExec"):
        program = entry.get(key, "").split()[:1]
        check(["." + path for path in program] == [BINARY],
              f"{key}={entry.get(key)} does not name {BINARY[1:]}")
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
    check(command == [BINARY[1:], "--computer", "red"], f"the action runs {command}")
    env = {key: value for key, value in os.environ.items()
           if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    result = subprocess.run([os.path.join(root, "." + command[0]), *command[1:]], env=env,
                            capture_output=True, text=True, timeout=20)
    check(result.returncode == 1 and "no display" in result.stderr,
          f"{' '.join(command)} without a display exited {result.returncode}: {result.stderr!r}")


def dep5_paragraphs(text):
    """The paragraphs of a machine-readable copyright file, each a dict of
    field to value; continuation lines keep their leading blank."""
    paragraphs = []
    for block in re.split(r"\n\s*\n", text.strip("\n")):
        fields = {}
        name = None
        for line in block.splitlines():
            if line[:1] in (" ", "\t"):
                check(name, f"copyright: a continuation line opens a paragraph: {line!r}")
                fields[name] += "\n" + line
            else:
                name, sep, value = line.partition(":")
                check(sep and name and " " not in name, f"copyright: {line!r} is no field")
                check(name not in fields, f"copyright: {name} twice in one paragraph")
                fields[name] = value.strip()
        paragraphs.append(fields)
    return paragraphs


def check_copyright(root, version):
    with open(os.path.join(root, COPYRIGHT), encoding="utf-8") as f:
        header, *paragraphs = dep5_paragraphs(f.read())
    check(header.get("Format") == DEP5_FORMAT, f"copyright: Format is {header.get('Format')!r}")
    check(header.get("Upstream-Name") == "Zwack Pliff", "copyright: Upstream-Name")
    files = [p for p in paragraphs if "Files" in p]
    check(files and files[0]["Files"] == "*", "copyright: the first Files paragraph is not *")
    used = set()
    for paragraph in files:
        check(paragraph.get("Copyright") and paragraph.get("License"),
              f"copyright: Files {paragraph['Files']} lacks Copyright or License")
        used.add(paragraph["License"].split("\n")[0].strip())
    texts = {}
    for paragraph in paragraphs:
        if "Files" not in paragraph:
            check(set(paragraph) <= {"License", "Comment"}, f"copyright: stray paragraph {paragraph}")
            name, _, text = paragraph["License"].partition("\n")
            texts[name.strip()] = text
    check(used <= set(texts), f"copyright: no text for the licences {sorted(used - set(texts))}")
    # The game's own licence, word for word as the source tree has it
    # below its title and copyright line.
    with open(LICENSE, encoding="utf-8") as f:
        licence = f.read().split("\n\n", 2)[2].split()
    shipped = [word for word in texts.get("Expat", "").split() if word != "."]
    check(shipped == licence, "copyright: the Expat text differs from LICENSE")

    # -n: no name or time stamp in the gzip header, so the same changelog
    # gives the same file.
    with open(os.path.join(root, CHANGELOG), "rb") as f:
        head = f.read(10)
    check(head[:2] == b"\x1f\x8b" and head[3] & 0x08 == 0 and head[4:8] == b"\0\0\0\0",
          "the changelog is not compressed with gzip -n")
    with gzip.open(os.path.join(root, CHANGELOG), "rt", encoding="utf-8") as f:
        top = f.readline()
    check(top.startswith(f"zwackpliff ({version}) "),
          f"the changelog begins {top!r}, not with version {version}")


def contents(out_dir):
    deb = the_package(out_dir)
    check_fields(deb)
    check_files(deb)
    with tempfile.TemporaryDirectory(prefix="zwack-root-") as root:
        run("dpkg-deb", "-x", deb, root)
        check_unpacked_metadata(root)
        check_copyright(root, run("dpkg-deb", "-f", deb, "Version").strip())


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


@contextlib.contextmanager
def game_window(command, work_dir, **env_extra):
    """`command` started on an X server of its own, with a runtime folder in
    `work_dir`: yields the game and its window once the window shows with the
    game's caption. The processes' output is printed when a check fails."""
    log_path = os.path.join(work_dir, "processes.log")
    with open(log_path, "w") as log:
        server, display = start_x_server(log)
        game = None
        try:
            runtime = os.path.join(work_dir, "runtime")
            os.mkdir(runtime, 0o700)
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                       XDG_RUNTIME_DIR=runtime, **env_extra)
            game = Process(command, env=env, stdout=log, stderr=log)
            window = wait_for_window(game, display)
            name = run("xdotool", "getwindowname", window,
                       env=dict(os.environ, DISPLAY=display)).strip()
            check(name == WINDOW_CAPTION, f"the window is called {name!r}")
            yield game, window, display
        except Failure:
            log.flush()
            with open(log_path) as f:
                sys.stderr.write(f.read())
            raise
        finally:
            if game:
                game.stop()
            server.stop()


def start(out_dir):
    deb = the_package(out_dir)
    with tempfile.TemporaryDirectory(prefix="zwack-root-") as root:
        run("dpkg-deb", "-x", deb, root)
        with game_window([os.path.join(root, BINARY)], root) as (game, _, _):
            check(game.popen.poll() is None, "the game ended on its own")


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


def lintian(out_dir):
    deb = the_package(out_dir)
    # Errors and warnings fail; the rest is printed for the log.
    result = subprocess.run(["lintian", "--fail-on", "error,warning", "--display-info",
                             "--show-overrides", deb],
                            capture_output=True, text=True, timeout=240)
    print(result.stdout, end="")
    tags = [line for line in result.stdout.splitlines() if re.match(r"[EW]: ", line)]
    check(result.returncode == 0 and not tags,
          f"lintian exited {result.returncode}:\n{result.stdout}{result.stderr}")
    with tempfile.TemporaryDirectory(prefix="zwack-root-") as root:
        run("dpkg-deb", "-x", deb, root)
        path = os.path.join(root, LINTIAN_OVERRIDES)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                check_overrides(f.read().splitlines())


def check_overrides(lines):
    """Each tag the package keeps has a comment above it saying why."""
    reason = False
    for line in lines:
        line = line.strip()
        if line.startswith("#"):
            reason = reason or len(line.lstrip("# ")) > 0
        elif line:
            check(reason, f"the override {line!r} gives no reason")
            reason = False


# Installing on the machine itself: one test at a time on the whole
# machine, whichever build tree it runs from.
INSTALL_LOCK = "/var/lock/zwackpliff-package-test.lock"
# What an install left behind if its test was killed before it could purge:
# the packages it added, one a line, for the next run to remove.
INSTALL_RECORD = "/var/lib/zwackpliff-package-test.installed"
APT_LOCK_WAIT = "DPkg::Lock::Timeout=60"


class Stopped(Exception):
    """A signal asked the test to end; it purges what it installed first."""


def as_root():
    if os.geteuid() == 0:
        return []
    if shutil.which("sudo") and subprocess.run(["sudo", "-n", "true"],
                                               capture_output=True).returncode == 0:
        return ["sudo", "-n"]
    return None


def apt_get(root_prefix, *arguments):
    return run(*root_prefix, "env", "DEBIAN_FRONTEND=noninteractive",
               "apt-get", "-y", "-q", "-o", APT_LOCK_WAIT, *arguments)


def installed_packages():
    """Every package dpkg holds any part of (its files or only its
    configuration), by the name dpkg-query gives it."""
    listing = run("dpkg-query", "-W", "-f", "${binary:Package} ${db:Status-Abbrev}\n")
    return {fields[0] for fields in map(str.split, listing.splitlines())
            if len(fields) > 1 and fields[1][1] in "iHUFWtc"}


def bare_name(package):
    """The name without its architecture, as apt-mark and dpkg may differ."""
    return package.split(":")[0]


def purge(root_prefix, packages):
    """Purges PACKAGES, those of them still there, and forgets the record."""
    present = sorted(installed_packages() & set(packages))
    if present:
        apt_get(root_prefix, "purge", *present)
    if os.path.exists(INSTALL_RECORD):
        run(*root_prefix, "rm", "-f", INSTALL_RECORD)


def write_record(root_prefix, packages):
    run(*root_prefix, "sh", "-c", 'printf "%s\n" "$@" > "$0"', INSTALL_RECORD, *packages)


def install(out_dir):
    deb = os.path.abspath(the_package(out_dir))
    root_prefix = as_root()
    if root_prefix is None:
        print("SKIP install: needs root, or sudo without a password")
        sys.exit(SKIPPED)
    with open_lock(root_prefix) as lock:
        wait_for_lock(lock)
        if os.path.exists(INSTALL_RECORD):
            with open(INSTALL_RECORD, encoding="utf-8") as f:
                left = f.read().split()
            print(f"a killed run left {left} installed: purging them")
            purge(root_prefix, left)
        if "zwackpliff" in map(bare_name, installed_packages()):
            print("SKIP install: zwackpliff is installed already, and stays as it is")
            sys.exit(SKIPPED)

        def stop(signum, frame):
            raise Stopped(f"signal {signum}")
        for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(signum, stop)

        before = installed_packages()
        added = ["zwackpliff"]
        try:
            write_record(root_prefix, added)
            apt_get(root_prefix, "install", "--no-install-recommends", deb)
            # What the install pulled in, marked as pulled in: a package
            # someone else installed meanwhile is theirs, and marked manual.
            automatic = set(map(bare_name, run("apt-mark", "showauto").split()))
            added += sorted(name for name in installed_packages() - before
                            if bare_name(name) in automatic)
            write_record(root_prefix, added)
            start_installed()
        finally:
            for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                signal.signal(signum, signal.SIG_IGN)
            purge(root_prefix, added)
        left = sorted(set(added) & installed_packages())
        check(not left, f"purging left {left} installed")
        check(not os.path.exists("/" + BINARY), f"purging left {BINARY[1:]}")
        print(f"installed and purged {added}")


class open_lock:
    """The machine-wide lock file, made by root if it must be; a read-only
    descriptor is enough to lock it."""

    def __init__(self, root_prefix):
        if not os.path.exists(INSTALL_LOCK):
            run(*root_prefix, "sh", "-c", ': >> "$0"', INSTALL_LOCK)
        self.file = open(INSTALL_LOCK, "r")

    def __enter__(self):
        return self.file

    def __exit__(self, *exc):
        self.file.close()


def wait_for_lock(lock, timeout=120):
    deadline = time.monotonic() + timeout
    while True:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return
        except BlockingIOError:
            check(time.monotonic() < deadline,
                  f"another package test held {INSTALL_LOCK} for {timeout} s")
            time.sleep(0.5)


def start_installed():
    """Starts what the installed desktop entry runs, as a desktop would,
    on its own X server, and closes its window as a close box does."""
    entry = desktop_entry("/" + DESKTOP)
    try_exec = entry.get("TryExec", "")
    check(os.access(try_exec, os.X_OK), f"TryExec={try_exec} is not an installed program")
    # Field codes (%f, %u, ...) stand for files a desktop would hand over.
    command = [word for word in shlex.split(entry.get("Exec", ""))
               if not re.fullmatch(r"%[a-zA-Z]", word)]
    check(command and command[0] == "/" + BINARY[2:], f"Exec runs {command}")
    with tempfile.TemporaryDirectory(prefix="zwack-home-") as home:
        # A home of its own: the machine's keeps nothing from the run.
        with game_window(command, home, HOME=home,
                         XDG_CONFIG_HOME=os.path.join(home, "config"),
                         XDG_CACHE_HOME=os.path.join(home, "cache"),
                         XDG_DATA_HOME=os.path.join(home, "data")) as (game, window, display):
            with xlib.Display(display) as x:
                x.request_close(int(window))
            try:
                code = game.popen.wait(timeout=10)
            except subprocess.TimeoutExpired:
                raise Failure("the game did not end within 10 s of its window's close")
            check(code == 0, f"the game exited {code} on closing its window")


# ctest counts this exit code as a skipped test.
SKIPPED = 77


def main(argv):
    commands = {"build": build, "contents": contents, "start": start,
                "lintian": lintian, "install": install}
    if len(argv) < 2 or argv[1] not in commands:
        sys.exit(__doc__)
    started = time.monotonic()
    try:
        commands[argv[1]](*argv[2:])
    except (Failure, Stopped) as failure:
        print(f"FAIL {argv[1]}: {failure}", file=sys.stderr)
        sys.exit(1)
    print(f"ok {argv[1]} ({time.monotonic() - started:.1f} s)")


if __name__ == "__main__":
    main(sys.argv)
