"""Renders the manual page as man does for a terminal, at several widths,
and checks what a reader would trip over.

  check_man_page.py PAGE

At each width: no warning from man or groff, no word broken over two lines,
and the phrases that belong together (a skill with its name, a caption as
the window shows it) on one line."""

import os
import subprocess
import sys

WIDTHS = (60, 72, 80, 100, 132)
TOGETHER = ("1 (beginner)", "5 (sharpshooter)", "RED'S INPUT (COMPUTER)",
            "[--record file]", "--host [--listen [address][:port]]", "[--code nnnnnn]")
# What groff puts at the end of a line where it breaks a word.
BREAK_MARKS = ("\u2010", "\u00ad")


def render(page, width):
    env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH=str(width))
    env.pop("MANPAGER", None)
    result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page], env=env,
                            capture_output=True, text=True, timeout=60)
    return result.returncode, result.stdout, result.stderr


def problems(page, width):
    status, out, err = render(page, width)
    if status != 0 or err:
        return [f"man exited {status}: {err.strip()}"]
    found = []
    lines = [line.strip() for line in out.splitlines()]
    for line in lines:
        if line.endswith(BREAK_MARKS) or line.endswith("-") and not line.endswith("--"):
            found.append(f"a word broken at the end of {line!r}")
    for phrase in TOGETHER:
        if not any(phrase in line for line in lines):
            found.append(f"{phrase!r} is not on one line")
    return found


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    failed = False
    for width in WIDTHS:
        for problem in problems(argv[1], width):
            print(f"FAIL at {width} columns: {problem}", file=sys.stderr)
            failed = True
    if failed:
        sys.exit(1)
    print("ok: the manual page renders at " + ", ".join(map(str, WIDTHS)) + " columns")


if __name__ == "__main__":
    main(sys.argv)
