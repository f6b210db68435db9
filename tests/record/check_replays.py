#!/usr/bin/env python3
"""The real game's --replay FILE --verify, with no display:

  check_replays.py BINARY MATCHES_FOLDER

Every stored match verifies (exit 0, one line); every kind of file the game
did not write is refused with one line that says why (exit 1), never a
crash, a hang or an unbounded read."""

import json
import os
import subprocess
import sys
import tempfile

TIMEOUT = 20


def environment():
    return {key: value for key, value in os.environ.items()
            if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}


def verify(binary, path):
    run = subprocess.run([binary, "--replay", path, "--verify"], env=environment(), capture_output=True,
                         timeout=TIMEOUT)
    return run.returncode, run.stdout.decode(errors="replace") + run.stderr.decode(errors="replace")


def lines_of(path):
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines()


def main():
    binary, folder = sys.argv[1], sys.argv[2]
    failures = []
    stored = sorted(os.path.join(folder, name) for name in os.listdir(folder) if name.endswith(".zpm"))
    if not stored:
        failures.append(f"no stored matches in {folder}")
    for path in stored:
        status, said = verify(binary, path)
        if status != 0 or said.count("\n") != 1 or "every digest as recorded" not in said:
            failures.append(f"{os.path.basename(path)}: exit {status}, said {said!r}")

    # The bad files are made from the stored match with New in a flight.
    good = lines_of(os.path.join(folder, "new_in_flight.zpm"))
    header = json.loads(good[0])
    events = [json.loads(line) for line in good[1:]]
    shot = next(n for n, e in enumerate(events) if e["event"] == "shot")

    def with_header(**changes):
        return json.dumps(dict(header, **changes), separators=(",", ":"))

    def edited(n, **changes):
        copy = list(events)
        copy[n] = dict(copy[n], **changes)
        return copy

    def file_of(head, body):
        return "\n".join([head] + [json.dumps(e, separators=(",", ":")) for e in body]) + "\n"

    other_side = "green" if events[shot]["side"] == "red" else "red"
    cases = [
        ("empty", "", "empty"),
        ("cut off mid-line", "\n".join(good)[:-20], "cut off before its end"),
        ("a line of 1 MB", good[0] + "\n" + "x" * (1 << 20) + "\n", "longer than any line the game writes"),
        ("another format", file_of(with_header(format=2), events), "format 2; this game reads format 1"),
        ("another core", file_of(with_header(core="0000000000000000"), events),
         "fingerprint 0000000000000000"),
        ("garbled", good[0] + "\n{\"event\":\n", "not JSON"),
        ("events out of order", file_of(good[0], [events[shot]] + events[:shot] + events[shot + 1:]),
         "a shot for the side not on turn"),
        ("a shot for the side not on turn", file_of(good[0], edited(shot, side=other_side)),
         "a shot for the side not on turn"),
        ("an entry text longer than the game writes", file_of(good[0], edited(shot, angle="4" * 32768)),
         "at most 32767 characters"),
        ("a digest that differs", file_of(good[0], edited(shot + 1, digest="0123456789abcdef")),
         "differs from the record's digest"),
    ]
    with tempfile.TemporaryDirectory() as tmp:
        for what, text, reason in cases:
            path = os.path.join(tmp, "bad.zpm")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            status, said = verify(binary, path)
            if status != 1 or said.count("\n") != 1 or reason not in said:
                failures.append(f"{what}: exit {status}, said {said!r}, not one line with {reason!r}")
        status, said = verify(binary, os.path.join(tmp, "missing.zpm"))
        if status != 1 or "cannot be read" not in said:
            failures.append(f"a missing file: exit {status}, said {said!r}")

    for failure in failures:
        print("FAIL", failure)
    if not failures:
        print(f"PASS: {len(stored)} stored matches verify, every bad file refused in one line")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
