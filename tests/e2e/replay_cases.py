#!/usr/bin/env python3
"""A match recorded through the window and played back in it, one case per run:

    replay_cases.py --binary path/to/zwackpliff --layout layout.json --shots folder CASE

Two people play a few shots (craters, a score typed), or the computer
plays both sides until it wins a round, with --record; then
--replay FILE --verify checks the file with no window, and --replay FILE
plays it back in a window of its own, whose screen must match the
recording's at every rest point: the round's first turn and each turn
handed over after a shot, the next round's after a win. Screenshots are left in the shots folder as
CASE-NN-what.png. Exit status 0 on success, 1 on a failed check, 77 when a
needed X tool is missing."""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import playfield as pf  # noqa: E402
from driver import Rect, Session, check, run_cases  # noqa: E402

# One file for both runs of the case, in this driver's own name.
MATCH = os.path.join(tempfile.gettempdir(), f"zwack-e2e-replay-{os.getpid()}.zp")

# The blinking cursor of a focused box may stand in one picture and not
# the other: a column of a box's height, with room to spare.
CURSOR_PIXELS = 60

# Low enough that most come down on the hill between the cannons.
SHOTS = [("55", "30"), ("55", "30"), ("45", "35"), ("60", "32"), ("50", "28")]


def pointer_aside(session):
    """Where the pointer stands when the game opens: nothing under it
    changes its look, in the recording as in the playback."""
    session.xdo("mousemove", str(session.window_x + 400), str(session.window_y + 150))


def differing_pixels(a, b, skip=()):
    """Pixels of the playfield that differ, outside the rectangles `skip`."""
    left, right = a.region(pf.PLAYFIELD), b.region(pf.PLAYFIELD)
    width = pf.PLAYFIELD.w
    differ = 0
    for i in range(0, len(left), 3):
        if left[i:i + 3] == right[i:i + 3]:
            continue
        x, y = (i // 3) % width, (i // 3) // width
        differ += not any(r.x <= x < r.x + r.w and r.y <= y < r.y + r.h for r in skip)
    return differ


def panel_captions():
    """Where the recording's panels said the computer played them; the
    playback's do not say so."""
    return [Rect(p.rect.x, p.rect.y - 2, p.rect.w, 14) for p in pf.PANELS]


def record(session):
    """The rest points of the match as played, after the first turn's."""
    session.key("Return")
    rests = [session.wait_for(lambda s: pf.ground_at_bottom(s) and len(pf.shown_panels(s)) == 1,
                              "the first round's panel")]
    session.shot("recorded-round", rests[0])
    for n, (angle, velocity) in enumerate(SHOTS):
        panel, _ = pf.the_one_panel(session)
        if n == 2:
            # A score typed: the next win would count on from it.
            pf.set_box(session, pf.SCOR1, "7")
        pf.enter_shot(session, panel, angle, velocity)
        pointer_aside(session)
        session.key("Return")
        shot = pf.watch_shot(session, panel, f"recorded-{n}")
        rests.append(shot.after)
        session.shot(f"recorded-rest-{n}", shot.after)
    return rests


def record_computer_win(session):
    """The rest points of the computer's match against itself, up to the
    first turn of the round after its first win."""
    rests = [session.wait_for(lambda s: pf.ground_at_bottom(s) and len(pf.shown_panels(s)) == 1,
                              "the first round's panel", timeout=30)]
    session.shot("recorded-round", rests[0])
    for n in range(60):
        panel, _ = pf.the_one_panel(session)
        shot = pf.watch_shot(session, panel, f"recorded-{n}", timeout=60)
        rests.append(shot.after)
        session.shot(f"recorded-rest-{n}", shot.after)
        if shot.messages:
            return rests
    raise AssertionError("no round was won in 60 shots")


def case_replay_matches_recording(session, play, skip=lambda: ()):
    rests = play(session)
    session.close_window()
    session.expect(session.wait_exit() == 0, "the recording game did not end with status 0")

    verify = subprocess.run([session.binary, "--replay", MATCH, "--verify"], capture_output=True,
                            text=True, timeout=60)
    session.expect(verify.returncode == 0, f"--verify of the recording: {verify.stderr.strip()}")

    # A file that is no match is refused in one line before any window opens.
    garbled = MATCH + ".garbled"
    with open(garbled, "w", encoding="utf-8") as f:
        f.write("not a match\n")
    refused = subprocess.run([session.binary, "--replay", garbled], capture_output=True, text=True,
                             timeout=30, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    os.remove(garbled)
    session.expect(refused.returncode == 1 and len(refused.stderr.splitlines()) == 1,
                   f"--replay of a garbled file: status {refused.returncode}, said {refused.stderr!r}")

    playback = Session(session.binary, session.shots_dir, f"{session.name}-playback",
                       options=("--replay", MATCH))
    with playback:
        for n, rest in enumerate(rests):
            closest = [None]

            def matches(screen, rest=rest):
                d = differing_pixels(screen, rest, skip())
                closest[0] = d if closest[0] is None else min(closest[0], d)
                return d <= CURSOR_PIXELS

            try:
                seen = playback.wait_for(matches, f"rest point {n} as recorded", timeout=30)
            except AssertionError:
                raise AssertionError(f"rest point {n} never came as recorded: at best "
                                     f"{closest[0]} pixels differed") from None
            playback.shot(f"played-rest-{n}", seen)
        # Once the record has ended the window stays open for people.
        time.sleep(1)
        check(playback.game.poll() is None, "the playback's window closed after the record ended")
        with open(playback.log_path, encoding="utf-8", errors="replace") as log:
            said = log.read()
        playback.expect("every digest as recorded" in said, f"the playback said: {said.strip()!r}")
    os.remove(MATCH)


CASES = {
    "replay_matches_recording": lambda s: case_replay_matches_recording(s, record),
    "replay_matches_computer_win": lambda s: case_replay_matches_recording(s, record_computer_win, panel_captions),
}
OPTIONS = {
    "replay_matches_recording": ("--record", MATCH),
    "replay_matches_computer_win": ("--computer", "both", "--skill", "5", "--record", MATCH),
}

if __name__ == "__main__":
    sys.exit(run_cases(__doc__, CASES, options_of=OPTIONS))
