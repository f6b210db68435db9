#!/usr/bin/env python3
"""Records the stored matches of tests/record/matches/ with the real game
under its own X server, played through the window as people and the
computer play:

    record_matches.py --binary path/to/zwackpliff --layout layout.json --out tests/record/matches

Run it again when a change to the game core changes its fingerprint: the
stored matches of the old core are then refused, as they should be."""

import argparse
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import playfield as pf  # noqa: E402
from cases import menu_places, start_round  # noqa: E402
from driver import Session  # noqa: E402


def close_boxes(session, known):
    """Closes a round's message box, if one is up."""
    extra = [w for w in session.visible_windows() if w not in known]
    if extra:
        session.xdo("windowfocus", "--sync", str(extra[0]))
        session.key("Return")
        return True
    return False


def people_shoot(session, entries):
    """Two people at the keyboard: each shot typed into the panel shown and
    fired with Enter, its message box (a won round) closed with Return."""
    for angle, velocity in entries:
        panel, _ = pf.the_one_panel(session)
        pf.enter_shot(session, panel, angle, velocity)
        session.key("Return")
        pf.watch_shot(session, panel, f"{panel}-{angle}-{velocity}")


def against_the_computer(session):
    """Green a person, red the computer at skill 5: short shots that crater
    green's slope, red's answers, rounds won by red."""
    known = set(session.visible_windows())
    panel, _ = start_round(session, "letter")
    deadline = time.monotonic() + 40
    shots = 0
    while time.monotonic() < deadline and shots < 6:
        screen = session.screenshot()
        close_boxes(session, known)
        panels = pf.shown_panels(screen)
        if panels == [pf.GREEN]:
            pf.enter_shot(session, pf.GREEN, "30", str(28 + 3 * shots))
            session.key("Return")
            pf.watch_shot(session, pf.GREEN, f"green{shots}", timeout=40)
            shots += 1
        time.sleep(0.1)


def new_in_flight(session):
    """Two people; New chosen while a ball is in the air, then New from the
    menu between shots, and shots after each."""
    panel, _ = start_round(session, "letter")
    people_shoot(session, [("45", "60")])
    caption, new_item = menu_places(session)
    known = set(session.visible_windows())
    panel, _ = pf.the_one_panel(session)
    pf.enter_shot(session, panel, "80", "95")
    session.key("Return")
    session.wait_for(lambda s: pf.ball_at(s) is not None, "the ball in the air")
    session.click(*caption)
    session.wait_popup(known, "the Game menu")
    session.click(*new_item)
    session.wait_for(lambda s: pf.ball_at(s) is None and len(pf.shown_panels(s)) == 1, "the new game's panel")
    people_shoot(session, [("50", "55"), ("40", "70")])
    session.choose("New")
    pf.the_one_panel(session)
    people_shoot(session, [("60", "65")])


def score_edited(session):
    """Two people; one of them types into a score box between shots."""
    start_round(session, "letter")
    people_shoot(session, [("45", "50"), ("35", "65")])
    pf.set_box(session, pf.SCOR1, "7")
    pf.set_box(session, pf.SCOR2, "x")
    people_shoot(session, [("55", "75"), ("25", "40")])


def demo(session):
    """The computer on both sides at skill 4 for a while: rounds won both
    ways, craters, the round's boxes closing themselves."""
    time.sleep(25)


MATCHES = {
    "against_the_computer": (["--computer", "red", "--skill", "5"], against_the_computer),
    "new_in_flight": ([], new_in_flight),
    "score_edited": ([], score_edited),
    "demo": (["--computer", "both", "--skill", "4"], demo),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--layout", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("match", nargs="*", default=sorted(MATCHES))
    args = parser.parse_args()
    pf.use_layout(args.layout)
    shots = tempfile.mkdtemp(prefix="zwack-matches-")
    for name in args.match:
        options, play = MATCHES[name]
        path = os.path.abspath(os.path.join(args.out, f"{name}.zpm"))
        with Session(os.path.abspath(args.binary), shots, name, options=["--record", path, *options]) as session:
            play(session)
        print(f"{name}: {sum(1 for _ in open(path)) - 1} events in {path}")


if __name__ == "__main__":
    main()
