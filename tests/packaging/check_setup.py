"""Checks what scripts/setup installs for each command, with apt-get,
dpkg-query and sudo replaced by stand-ins that record what they are asked.

  check_setup.py SCRIPTS_DIR

The play command must install only what building and running the game
needs: none of the packages the web page or the tests add. The test
command installs all three lists, each package once."""

import os
import re
import stat
import subprocess
import sys
import tempfile

# Debian policy: lower case letters, digits and + - . ; two or more, starting
# with a letter or digit.
PACKAGE_NAME = re.compile(r"[a-z0-9][a-z0-9+.-]+")

# A stand-in that logs its arguments, one call a line.
RECORDER = """#!/bin/sh
echo "$(basename "$0") $*" >>"$SETUP_LOG"
"""
# dpkg-query -W -f=... NAME: "installed" only for the names in $INSTALLED.
DPKG_QUERY = """#!/bin/sh
for name in $INSTALLED; do
    for argument in "$@"; do
        [ "$name" = "$argument" ] && { printf 'install ok installed'; exit 0; }
    done
done
exit 1
"""
SUDO = """#!/bin/sh
exec "$@"
"""


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def read_list(path):
    names = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                names.append(line)
    return names


def write_tool(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def run_setup(scripts, arguments, installed=()):
    """Runs setup with the stand-ins; returns its exit code, the packages
    handed to apt-get install (None if it was never called) and the log."""
    with tempfile.TemporaryDirectory(prefix="zwack-setup-") as fake:
        log = os.path.join(fake, "calls.log")
        write_tool(fake, "apt-get", RECORDER)
        write_tool(fake, "dpkg-query", DPKG_QUERY)
        write_tool(fake, "sudo", SUDO)
        env = dict(os.environ, PATH=fake + os.pathsep + os.environ["PATH"],
                   SETUP_LOG=log, INSTALLED=" ".join(installed))
        result = subprocess.run(["bash", os.path.join(scripts, "setup"), *arguments],
                                env=env, capture_output=True, text=True, timeout=60)
        calls = []
        if os.path.exists(log):
            with open(log, encoding="utf-8") as f:
                calls = f.read().splitlines()
    installs = [call.split() for call in calls if call.split()[:2] == ["apt-get", "install"]]
    check(len(installs) <= 1, f"apt-get install ran {len(installs)} times: {calls}")
    packages = None
    if installs:
        packages = [word for word in installs[0][2:] if not word.startswith("-")]
    return result.returncode, packages, result.stderr


def check_lists(play, web, test):
    for name, names in (("play-packages", play), ("web-packages", web), ("test-packages", test)):
        check(names, f"{name} is empty")
        for package in names:
            check(PACKAGE_NAME.fullmatch(package), f"{name}: {package!r} is no package name")
        check(len(set(names)) == len(names), f"{name} names a package twice")
    both = sorted(set(play + web) & set(test))
    check(not both, f"test-packages repeats what play-packages or web-packages has: {both}")


def check_commands(scripts, play, web, test):
    everything = play + [package for package in web if package not in play] + test
    cases = [
        # arguments, packages apt-get must be given
        (["play"], play),
        (["web"], web),
        (["test"], everything),
        ([], everything),  # the benchmarks' runner calls it bare
    ]
    for arguments, wanted in cases:
        code, packages, stderr = run_setup(scripts, arguments)
        label = "setup " + " ".join(arguments) if arguments else "setup"
        check(code == 0, f"{label} exited {code}: {stderr}")
        check(packages is not None, f"{label} installed nothing with nothing installed")
        if arguments == ["play"]:
            not_for_play = sorted(set(packages) & (set(test) | set(web) - set(play)))
            check(not not_for_play, f"the play command installs test or web packages: {not_for_play}")
        check(sorted(packages) == sorted(wanted),
              f"{label} installs {sorted(packages)}, not {sorted(wanted)}")

    # What is there already is left out; with everything there, apt-get
    # is not run at all.
    code, packages, stderr = run_setup(scripts, ["play"], installed=play[:2])
    check(code == 0 and sorted(packages) == sorted(play[2:]),
          f"with {play[:2]} installed, setup play installs {packages}: {stderr}")
    code, packages, stderr = run_setup(scripts, ["test"], installed=everything)
    check(code == 0 and packages is None, f"with everything installed, setup test ran apt-get install {packages}")

    for arguments in (["everything"], ["../play-packages"], ["play;id"]):
        code, packages, _ = run_setup(scripts, arguments)
        check(code == 2 and packages is None,
              f"setup {arguments[0]} exited {code} and installed {packages}, not a usage error")


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    scripts = argv[1]
    try:
        play = read_list(os.path.join(scripts, "play-packages"))
        web = read_list(os.path.join(scripts, "web-packages"))
        test = read_list(os.path.join(scripts, "test-packages"))
        check_lists(play, web, test)
        check_commands(scripts, play, web, test)
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
    print("ok setup: play installs", len(play), "packages, test", len(set(play + web + test)))


if __name__ == "__main__":
    main(sys.argv)
