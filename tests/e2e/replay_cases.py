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
from driver import Failure, Rect, Session, Timeout, check, run_cases  # noqa: E402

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


def shown_geometry(session, window):
    """A window's place, or None once it has closed: a round's box closes
    by itself and may be gone between the search that found it and this."""
    try:
        return session.geometry(window)
    except Failure:
        if window in session.visible_windows():
            raise
        return None


def boxes_over(session):
    """Where the game's other windows (a box) stand over its playfield;
    with one up, also the angle boxes, whose marked text a window without
    the keys draws in other colours. A box gone before its place was read
    is not skipped: the screen may still show it, and then does not match."""
    rects = []
    for window in session.visible_windows():
        if window != session.window and (geometry := shown_geometry(session, window)) is not None:
            x, y, w, h = geometry
            rects.append(Rect(x - session.origin[0], y - session.origin[1], w, h))
    return rects + [p.angle for p in pf.PANELS] if rects else []


def panel_captions():
    """Where the panels' captions say who plays them: the computer in the
    recording, a replay in the playback."""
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
            last = n == len(rests) - 1

            def matches(screen, rest=rest, last=last):
                # At the last the box that says the record has ended may be up.
                d = differing_pixels(screen, rest, list(skip()) + (boxes_over(playback) if last else []))
                closest[0] = d if closest[0] is None else min(closest[0], d)
                return d <= CURSOR_PIXELS

            try:
                seen = playback.wait_for(matches, f"rest point {n} as recorded", timeout=30)
            except Timeout:
                # Only the wait's end is told so; a tool's failure in it says its own.
                raise Failure(f"rest point {n} never came as recorded: at best "
                              f"{closest[0]} pixels differed") from None
            playback.shot(f"played-rest-{n}", seen)
        # Once the record has ended the window stays open for people.
        time.sleep(1)
        check(playback.game.poll() is None, "the playback's window closed after the record ended")
        with open(playback.log_path, encoding="utf-8", errors="replace") as log:
            said = log.read()
        playback.expect("every digest as recorded" in said, f"the playback said: {said.strip()!r}")
    os.remove(MATCH)




def caption_width(screen, panel):
    extent = pf.caption_extent(screen, panel)
    check(extent is not None, f"no caption seen on {panel}")
    return extent[1] - extent[0]


# The line --verify names after an edit of the first shot, the third line
# of the file: the header is the first, the round begun the second.
EDITED_LINE = 3


# Edits of the first shot's velocity. A ball may still come down where the
# recorded one did (a slope right before the cannon), which no digest can
# tell, or hit, which begins a round the record has not: then the next is
# tried.
SHOT_EDITS = [('"velocity":"30"', f'"velocity":"{v}"') for v in (5, 60, 100, 150, 12)]


def edited_copy(path, edit):
    """The match with the first shot's texts changed, on its own line."""
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    check('"shot"' in lines[EDITED_LINE - 1], f"line {EDITED_LINE} is no shot: {lines[EDITED_LINE - 1]!r}")
    changed = lines[EDITED_LINE - 1]
    for old, new in zip(edit[::2], edit[1::2]):
        check(old in changed, f"no {old} on line {EDITED_LINE}: {changed!r}")
        changed = changed.replace(old, new)
    lines[EDITED_LINE - 1] = changed
    edited = path + ".edited"
    with open(edited, "w", encoding="utf-8") as f:
        f.writelines(lines)
    return edited


def verify_names_the_edited_line(session):
    """--verify of the first shot edited names its line, the third."""
    said = []
    for edit in SHOT_EDITS:
        edited = edited_copy(MATCH, edit)
        verify = subprocess.run([session.binary, "--replay", edited, "--verify"], capture_output=True,
                                text=True, timeout=60)
        os.remove(edited)
        said.append(f"{verify.returncode}: {(verify.stdout + verify.stderr).strip()}")
        if verify.returncode == 0 and "every digest as recorded" in verify.stdout \
                or "begins a round where the record has" in verify.stderr:
            continue
        session.expect(verify.returncode == 1 and f": line {EDITED_LINE}: " in verify.stderr,
                       f"--verify of a match edited on line {EDITED_LINE}: {said[-1]!r}")
        return
    session.expect(False, f"no edit of line {EDITED_LINE} was told apart: {said}")


def case_replay_says_what_it_is(session):
    """Two shots recorded; --verify names the edited line; in the playback
    both panels' captions end in (REPLAY) until the record has ended, and
    then a box says so, with the captions as in a game of people."""
    session.key("Return")
    first = session.wait_for(lambda s: pf.ground_at_bottom(s) and len(pf.shown_panels(s)) == 1,
                             "the first round's panel")
    plain = {}
    for n, (angle, velocity) in enumerate(SHOTS[:2]):
        panel, screen = pf.the_one_panel(session)
        plain[panel.name] = caption_width(screen if n else first, panel)
        pf.enter_shot(session, panel, angle, velocity)
        pointer_aside(session)
        session.key("Return")
        pf.watch_shot(session, panel, f"recorded-{n}")
    session.close_window()
    session.expect(session.wait_exit() == 0, "the recording game did not end with status 0")

    verify_names_the_edited_line(session)

    playback = Session(session.binary, session.shots_dir, f"{session.name}-playback",
                       options=("--replay", MATCH))
    with playback:
        known = set(playback.visible_windows())
        for n in range(2):
            screen = playback.wait_for(lambda s: len(pf.shown_panels(s)) == 1, "a panel", timeout=30)
            panel = pf.shown_panels(screen)[0]
            playback.shot(f"replay-caption-{panel.name}", screen)
            width = caption_width(screen, panel)
            # " (REPLAY)" is far wider than nothing.
            playback.expect(width > plain[panel.name] + 40,
                            f"{panel.name}'s caption is {width} px wide, {plain[panel.name]} in the "
                            "recording: no (REPLAY) on it")
            if n == 0:
                pf.watch_shot(playback, panel, "played-0")
        playback.wait_popup(known, "the box at the record's end")
        screen = playback.shot("end-box")
        titles = [playback.window_title("_NET_WM_NAME", w) for w in playback.visible_windows() if w not in known]
        playback.expect("Zwack Pliff" in titles, f"the end box's titles: {titles}")
        panel = pf.shown_panels(screen)[0]
        width = caption_width(screen, panel)
        playback.expect(abs(width - plain[panel.name]) <= 2,
                        f"after the record {panel.name}'s caption is {width} px wide, {plain[panel.name]} "
                        "in the recording")
        playback.key("Return")
        deadline = time.monotonic() + 10
        while set(playback.visible_windows()) != known:
            check(time.monotonic() < deadline, "the end box did not close")
            time.sleep(0.05)
        check(playback.game.poll() is None, "the playback's window closed with the end box")
    os.remove(MATCH)


CASES = {
    "replay_says_what_it_is": case_replay_says_what_it_is,
    "replay_matches_recording": lambda s: case_replay_matches_recording(s, record, panel_captions),
    "replay_matches_computer_win": lambda s: case_replay_matches_recording(s, record_computer_win, panel_captions),
}
OPTIONS = {
    "replay_says_what_it_is": ("--record", MATCH),
    "replay_matches_recording": ("--record", MATCH),
    "replay_matches_computer_win": ("--computer", "both", "--skill", "5", "--record", MATCH),
}

if __name__ == "__main__":
    sys.exit(run_cases(__doc__, CASES, options_of=OPTIONS))
