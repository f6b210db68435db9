#!/usr/bin/env python3
"""The computer at the keyboard of the built game, one case per run:

    computer_cases.py --binary path/to/zwackpliff --layout layout.json --shots folder CASE

The game runs with --computer red (a person plays green) or --computer both;
the cases ending in _managed run beside a window manager. Screenshots are
left in the shots folder as CASE-NN-what.png. Exit status 0 on success, 1 on
a failed check, 77 when a needed X tool is missing."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import playfield as pf  # noqa: E402
from driver import Rect, check, clusters, run_cases  # noqa: E402


def start_round(session):
    session.key("Return")
    session.wait_for(pf.ground_at_bottom, "green ground at the bottom edge")
    return pf.the_one_panel(session)


def green_to_play(session, panel):
    """After a round starts: when red begins, its shot first."""
    if panel is pf.RED:
        pf.watch_shot(session, pf.RED, "red-opens", timeout=40)
    return pf.the_one_panel(session)


def box_text(screen, rect):
    """A box's text as pixels: its dark runs left to right with their dark
    pixel counts. The blinking cursor, a column taller than any digit, is
    left out."""
    inner = rect.inset(2)
    dark = [[y for y in range(inner.y, inner.y + inner.h) if pf.is_dark(screen.pixel(x, y))]
            for x in range(inner.x, inner.x + inner.w)]
    dark = [column if len(column) < 11 else [] for column in dark]
    runs = []
    for a, b in clusters([bool(column) for column in dark], gap=2):
        if b > a:
            runs.append((a, b, sum(len(dark[i]) for i in range(a, b + 1))))
    return tuple(runs)


def watch_red_type(session, label, timeout=30):
    """From red's turn until its ball flies: the distinct pictures of red's
    angle box, and a screenshot with the angle changed but the velocity not."""
    start = session.wait_for(lambda s: pf.shown_panels(s) == [pf.RED], "red's panel", timeout=timeout)
    first_angle = box_text(start, pf.RED.angle)
    first_velocity = box_text(start, pf.RED.velocity)
    angles = [first_angle]
    half_typed = None
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        screen = session.screenshot()
        if pf.shown_panels(screen) != [pf.RED]:
            break
        angle = box_text(screen, pf.RED.angle)
        if angle and angle != angles[-1]:
            angles.append(angle)
        if (half_typed is None and angle and angle != first_angle
                and box_text(screen, pf.RED.velocity) == first_velocity):
            half_typed = session.shot(f"{label}-typing", screen)
    return angles, half_typed


def case_red_answers(session):
    panel, _ = start_round(session)
    panel, _ = green_to_play(session, panel)
    check(panel is pf.GREEN, f"{panel} is to play, not green")

    pf.enter_shot(session, pf.GREEN, "45", "35")
    session.key("Return")
    shot = pf.watch_shot(session, pf.GREEN, "green")
    if shot.messages:
        return  # green's ball won the round; rare, and nothing of red's to see
    angles, half_typed = watch_red_type(session, "red")
    # "20", then each typed key in turn: at least one more picture, and
    # each of them different from the one before.
    check(len(angles) >= 2, "red's angle box never changed while red's panel was shown")
    check(half_typed is not None, "no screenshot showed red's angle typed before its velocity")
    check(pf.panel_shown(half_typed, pf.RED) and not pf.panel_shown(half_typed, pf.GREEN),
          "red's typing was not on red's panel alone")
    # Red's shot flies and hands the turn back (or wins the round).
    after = session.wait_for(lambda s: pf.shown_panels(s) == [pf.GREEN] or len(session.visible_windows()) > 1,
                             "green's turn after red's shot", timeout=40)
    session.shot("back-to-green", after)


class GameMenu:
    """Where the Game menu's caption and its New item stand, seen by opening
    the menu once; then the menu opens with one click and no screenshot."""

    def __init__(self, session):
        self.session = session
        screen = session.wait_for(lambda s: len(session.menu_bar_items(s)) >= 2, "the menu bar")
        first, last = session.menu_bar_items(screen)[0]
        self.caption = ((first + last) // 2, -session.menu_bar_height // 2)
        popup = self.open()
        screen = session.wait_for(lambda s: len(session.popup_rows(popup, s)) == 3,
                                  "three items in the Game menu", timeout=5)
        top, bottom = session.popup_rows(popup, screen)[0]
        self.new = (popup.x + popup.w // 3, (top + bottom) // 2)
        self.close()

    def open(self):
        self.known = set(self.session.visible_windows())
        self.session.click(*self.caption)
        return self.session.wait_popup(self.known, "the Game menu")

    def close(self):
        self.session.key("Escape")
        deadline = time.monotonic() + 5
        while set(self.session.visible_windows()) != self.known:
            check(time.monotonic() < deadline, "the Game menu did not close on Escape")
            time.sleep(0.05)


def green_to_play_again(session):
    """After red's turn began: red's shot, and a won round's red opening."""
    shot = pf.watch_shot(session, pf.RED, "red")
    panel = pf.shown_panels(shot.after)[0]
    panel, _ = green_to_play(session, panel)
    check(panel is pf.GREEN, f"{panel} is to play, not green")


def new_while_red_types(session, menu):
    """Green fires; once red types its first key the Game menu opens, red
    holds its move while the menu is open, and New is clicked. The
    screenshot of red held in the middle of its typing, or None when red
    was done before the menu was open."""
    pf.enter_shot(session, pf.GREEN, "45", "5")  # lands by green's own cannon: never wins the round
    session.key("Return")
    turn = session.wait_for(lambda s: pf.shown_panels(s) == [pf.RED], "red's turn", timeout=30)
    at_turn = (box_text(turn, pf.RED.angle), box_text(turn, pf.RED.velocity))
    session.wait_for(lambda s: pf.shown_panels(s) != [pf.RED] or box_text(s, pf.RED.angle) != at_turn[0],
                     "red to start typing", timeout=10)
    menu.open()
    opened = session.screenshot()
    if pf.shown_panels(opened) != [pf.RED]:
        menu.close()
        return None
    typed = (box_text(opened, pf.RED.angle), box_text(opened, pf.RED.velocity))
    # Longer than the rest of its typing and its Enter would take.
    time.sleep(2.5)
    held = session.screenshot()
    check(pf.shown_panels(held) == [pf.RED], "red fired with the Game menu open")
    check((box_text(held, pf.RED.angle), box_text(held, pf.RED.velocity)) == typed,
          "red typed on with the Game menu open")
    session.click(*menu.new)
    return held


def case_new_while_typing(session):
    panel, _ = start_round(session)
    panel, _ = green_to_play(session, panel)
    check(panel is pf.GREEN, f"{panel} is to play, not green")
    menu = GameMenu(session)
    typing = None
    for _ in range(3):
        typing = new_while_red_types(session, menu)
        if typing is not None:
            break
        green_to_play_again(session)
    check(typing is not None, "red was done typing before the Game menu was open, three times")
    session.shot("held-typing", typing)
    fresh = session.wait_for(lambda s: s.region(pf.BATTLEFIELD) != typing.region(pf.BATTLEFIELD)
                             and len(pf.shown_panels(s)) == 1, "a new battlefield", timeout=15)
    session.shot("new-round", fresh)

    # Red plays on in the new round: its boxes fill and its ball flies.
    panel = pf.shown_panels(fresh)[0]
    if panel is pf.GREEN:
        pf.enter_shot(session, pf.GREEN, "45", "35")
        session.key("Return")
        shot = pf.watch_shot(session, pf.GREEN, "green-new-round")
        check(not shot.messages, "green's test shot won the new round")
    angles, _ = watch_red_type(session, "red-new-round")
    check(len(angles) >= 2, "red typed nothing in the new round")
    after = session.wait_for(lambda s: pf.shown_panels(s) == [pf.GREEN] or len(session.visible_windows()) > 1,
                             "green's turn after red's shot in the new round", timeout=40)
    session.shot("back-to-green", after)


def case_both(session):
    # Skill 4 misses its first shot nearly always, so both sides shoot, and
    # hits within a few, so a round ends: some 15 s, now and then 40 s on a
    # steep mountain in a strong wind; a minute leaves room for those.
    start_round(session)
    started = session.shot("round")
    scores = (started.region(pf.SCOR1.inset(2)), started.region(pf.SCOR2.inset(2)))
    seen_panels = set()
    balls = 0
    scored = False
    deadline = time.monotonic() + 60
    # Now and then neither side can hit on the battlefield drawn; a new one
    # is a menu command away, as for two people (the scores stay "0").
    fresh_field = time.monotonic() + 25
    while time.monotonic() < deadline:
        if not scored and time.monotonic() > fresh_field:
            session.choose("New")
            fresh_field = time.monotonic() + 25
        screen = session.screenshot()
        for p in pf.shown_panels(screen):
            seen_panels.add(p.name)
        if pf.ball_at(screen, pf.BATTLEFIELD):
            balls += 1
            if balls == 1:
                session.shot("ball", screen)
        if (screen.region(pf.SCOR1.inset(2)), screen.region(pf.SCOR2.inset(2))) != scores \
                and pf.score_box_shown(screen, pf.SCOR1) and pf.score_box_shown(screen, pf.SCOR2):
            if not scored:
                session.shot("scored", screen)
            scored = True
        if scored and seen_panels == {"green", "red"} and balls:
            break
    check(seen_panels == {"green", "red"}, f"only these panels were seen: {sorted(seen_panels)}")
    check(balls > 0, "no ball was seen in flight")
    check(scored, "no score box changed: no round was finished")




def case_captions(session):
    """Red's caption says the computer plays it, green's is a person's; both
    stand within their panel's frame."""
    panel, _ = start_round(session)
    panel, green_screen = green_to_play(session, panel)
    check(panel is pf.GREEN, f"{panel} is to play, not green")
    session.shot("green-panel", green_screen)
    pf.enter_shot(session, pf.GREEN, "45", "5")  # lands by green's own cannon: never wins the round
    session.key("Return")
    red_screen = session.wait_for(lambda s: pf.shown_panels(s) == [pf.RED], "red's turn", timeout=30)
    session.shot("red-panel", red_screen)
    green = pf.caption_extent(green_screen, pf.GREEN)
    red = pf.caption_extent(red_screen, pf.RED)
    check(green is not None and red is not None, f"no caption seen: green {green}, red {red}")
    green_width = green[1] - green[0]
    red_width = red[1] - red[0]
    # "RED'S INPUT (COMPUTER)" against "GREEN'S INPUT": " (COMPUTER)" is
    # far wider than the two letters "GREEN" has more than "RED".
    check(red_width > green_width + 40,
          f"red's caption is {red_width} px wide, green's {green_width}: no (COMPUTER) on red's")
    # The frame's top line goes on right of the caption, to the frame's corner.
    frame_right = pf.RED.rect.x + pf.RED.rect.w - 2
    check(red[1] + 8 < frame_right, f"red's caption ends at {red[1]}, the frame at {frame_right}")
    line_y = pf.RED.rect.y + 7
    line = [x for x in range(red[1] + 4, frame_right - 2) if red_screen.pixel(x, line_y) != pf.SKY
            or red_screen.pixel(x, line_y + 1) != pf.SKY]
    check(len(line) > 0, "no frame line right of red's caption")


def case_demo_starts(session):
    """--computer both: the title screen waits a little, then the demo starts
    its first round without any key or click."""
    first = session.shot("title")
    check(not pf.ground_at_bottom(first), "the first round had started at the first look")
    started = session.wait_for(pf.ground_at_bottom, "the demo to start by itself", timeout=10)
    session.shot("started", started)
    # And it plays: a panel, then a ball in flight.
    session.wait_for(lambda s: len(pf.shown_panels(s)) == 1, "a panel of the demo's first round", timeout=10)
    session.wait_for(lambda s: pf.ball_at(s, pf.BATTLEFIELD) is not None, "the demo's first ball", timeout=30)


CASES = {
    "computer_red_answers": case_red_answers,
    "computer_new_while_typing": case_new_while_typing,
    "computer_both": case_both,
    "computer_captions": case_captions,
    "computer_captions_managed": case_captions,
    "computer_demo_starts": case_demo_starts,
    "computer_demo_starts_managed": case_demo_starts,
}

OPTIONS = {
    "computer_red_answers": ["--computer", "red"],
    "computer_new_while_typing": ["--computer", "red"],
    "computer_both": ["--computer", "both", "--skill", "4"],
    "computer_captions": ["--computer", "red"],
    "computer_captions_managed": ["--computer", "red"],
    "computer_demo_starts": ["--computer", "both"],
    "computer_demo_starts_managed": ["--computer", "both"],
}

UNDER_WINDOW_MANAGER = {"computer_captions_managed", "computer_demo_starts_managed"}


if __name__ == "__main__":
    sys.exit(run_cases(__doc__, CASES, options_of=OPTIONS, managed=UNDER_WINDOW_MANAGER))
