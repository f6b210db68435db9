#!/usr/bin/env python3
"""The game played through its window, one case per run:

    cases.py --binary path/to/zwackpliff --layout layout.json --shots folder CASE

layout.json is the window's layout table as print_layout writes it.

Screenshots are left in the shots folder as CASE-NN-what.png. Exit status 0
on success, 1 on a failed check, 77 when a needed X tool is missing."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import playfield as pf  # noqa: E402
from driver import SKY, Failure, check, run_cases  # noqa: E402

def start_round(session, how):
    """From the title screen, as a player may: a letter, Enter, a click on
    either title label, or Game > New."""
    if how == "letter":
        session.key("a")
    elif how == "enter":
        session.key("Return")
    elif how == "intro1":
        session.click_rect(pf.INTRO1)
    elif how == "intro2":
        session.click_rect(pf.INTRO2)
    elif how == "new":
        session.choose("New")
    else:
        raise ValueError(how)
    session.wait_for(pf.ground_at_bottom, "green ground at the bottom edge")
    return pf.the_one_panel(session)


def expect_scores(session, green, red):
    check((session.read_box(pf.SCOR1), session.read_box(pf.SCOR2)) == (green, red),
          f"the score boxes do not read {green!r} and {red!r}")


# --- start-up ------------------------------------------------------------------

def case_start_up(session):
    screen = session.shot("title")

    for name in ("WM_NAME", "_NET_WM_NAME"):
        title = session.window_title(name)
        session.expect(title == pf.CAPTION, f"the window's {name} is {title!r}, not {pf.CAPTION!r}")

    session.expect(session.menu_bar_height > 0, "no menu bar above the client area")
    session.expect((session.window_w, session.window_h - session.menu_bar_height) == (800, 600),
          f"the window is {session.window_w} x {session.window_h} with a menu bar of "
          f"{session.menu_bar_height}: the client area is not 800 x 600")
    session.expect(screen.pixel(2, -1) != SKY, "the menu bar is sky-coloured")
    for corner in ((0, 0), (799, 0), (0, 599), (799, 599)):
        session.expect(screen.pixel(*corner) == SKY, f"client corner {corner} is not the sky colour")
    for outside in ((0, 600), (800, 0)):
        session.expect(screen.pixel(*outside) != SKY, f"the sky reaches past the client area at {outside}")
    session.expect(len(session.menu_bar_items(screen)) == 2,
          f"the menu bar shows {len(session.menu_bar_items(screen))} captions, not Game and Credits")

    for name, rect in (("intro1", pf.INTRO1), ("intro2", pf.INTRO2)):
        session.expect(screen.count(rect, pf.is_dark) > 100, f"the title label {name} shows no text")
        session.expect(screen.fraction(rect, pf.is_sky) > 0.4,
              f"the title label {name} hides the sky: its background is not transparent")

    def reddish(p):
        return p[0] > 180 and p[1] < 90 and p[2] < 90

    def greenish(p):
        return p[1] > 120 and p[0] < 100 and p[2] < 100

    def yellowish(p):
        return p[0] > 200 and p[1] > 180 and p[2] < 120

    for name, rect, flag in (("lcanon", pf.LCANON, greenish), ("rcanon", pf.RCANON, reddish)):
        session.expect(screen.fraction(rect, pf.not_sky) > 0.1, f"the cannon {name} is not at its start place")
        session.expect(screen.count(rect, flag) > 10, f"the cannon {name} shows no flag of its colour")
    session.expect(screen.fraction(pf.FIRE, pf.not_sky) > 0.25, "the large blast is not shown")
    session.expect(screen.count(pf.FIRE, yellowish) > 20 and screen.count(pf.FIRE, reddish) > 20,
          "the large blast shows no yellow flames around a red core")

    session.expect(pf.shown_panels(screen) == [], f"panels shown on the title screen: {pf.shown_panels(screen)}")
    for name, rect in (("scor1", pf.SCOR1), ("scor2", pf.SCOR2)):
        session.expect(screen.fraction(rect, pf.is_sky) == 1.0, f"the score box {name} is visible")
    session.expect(screen.count(pf.WINDBAR, pf.is_dark) > 30, "the wind label shows no start text")


# --- a round begins --------------------------------------------------------------

def case_round_start(session, how):
    title = session.screenshot()
    panel, screen = start_round(session, how)
    screen = session.shot("round", screen)

    check(pf.ground_at_bottom(screen), "no green ground along the bottom edge")
    check(screen.region(pf.WINDBAR) != title.region(pf.WINDBAR),
          "the wind label still shows its start text")
    check(screen.count(pf.WINDBAR, pf.is_dark) > 30, "the wind label is empty")
    for name, rect in (("intro1", pf.INTRO1), ("intro2", pf.INTRO2)):
        check(screen.region(rect) != title.region(rect), f"the title label {name} is still shown")
    for name, rect in (("scor1", pf.SCOR1), ("scor2", pf.SCOR2)):
        check(pf.score_box_shown(screen, rect), f"the score box {name} is not shown")
    # Both boxes read "0": their pictures are the same.
    check(screen.region(pf.SCOR1.inset(2)) == screen.region(pf.SCOR2.inset(2)),
          "the two score boxes show different texts")

    # A second key does not start another round. Red's player has the
    # keyboard in the angle box, its "20" selected so typing replaces it;
    # green's must click into a box first.
    session.key("b")
    time.sleep(0.3)
    again = session.shot("second-key")
    check(again.region(pf.BATTLEFIELD) == screen.region(pf.BATTLEFIELD),
          "a key press after the title screen changed the battlefield")
    check(pf.shown_panels(again) == [panel], "a key press after the title screen changed the panel")
    angle = session.read_box(panel.angle)
    expected = "b" if panel is pf.RED else "20"
    check(angle == expected, f"{panel}'s angle box reads {angle!r}, not {expected!r}")
    check(session.read_box(panel.velocity) == "50", f"{panel}'s velocity box does not read '50'")
    expect_scores(session, "0", "0")


# --- shots -----------------------------------------------------------------------

# Every shot: a high arc that stays a while on the screen.
ANGLE, VELOCITY = "90", "100"


def aim(session, panel, fire_from):
    """Types the shot; the key that fires it will land in `fire_from`."""
    if fire_from == "velocity":
        pf.enter_shot(session, panel, ANGLE, VELOCITY)
    else:
        pf.set_box(session, panel.velocity, VELOCITY)
        pf.set_box(session, panel.angle, ANGLE)


def case_shots(session, triggers):
    """One shot for each side, fired as `triggers` say; each one's ball is
    seen in flight and hands the turn over."""
    panel, screen = start_round(session, "letter")
    check(pf.ball_at(screen) is None, "before any shot something already looks like the ball")
    won = False
    for n, (trigger, fire_from) in enumerate(triggers, 1):
        aim(session, panel, fire_from)
        session.shot(f"shot{n}-aimed")
        pf.fire(session, panel, trigger)
        shot = pf.watch_shot(session, panel, f"shot{n}")
        session.shot(f"shot{n}-after", shot.after)
        check(shot.ball_frame is not None, f"no screenshot of {panel}'s flight showed the ball")
        pf.expect_turn_passed(shot, panel)
        won = won or shot.messages > 0
        panel = pf.shown_panels(shot.after)[0]
    if not won:
        # Entries keep their text from one turn to the next.
        check((session.read_box(panel.angle), session.read_box(panel.velocity)) == (ANGLE, VELOCITY),
              f"{panel}'s entries changed between its turns")


# --- menus -----------------------------------------------------------------------

def case_new_game(session):
    start_round(session, "new")
    expect_scores(session, "0", "0")

    for rect, text in ((pf.SCOR1, "7"), (pf.SCOR2, "3")):
        pf.set_box(session, rect, text)
    expect_scores(session, "7", "3")
    before = session.shot("before-new")

    # The Network submenu cannot be opened.
    known = set(session.visible_windows())
    session.click_menu_bar(0)
    popup = session.wait_popup(known, "the Game menu")
    screen = session.wait_for(lambda s: len(session.popup_rows(popup, s)) == 3,
                              "the Game menu's three items", timeout=5)
    session.shot("game-menu", screen)
    top, bottom = session.popup_rows(popup, screen)[1]
    with_menu = set(session.visible_windows())
    session.click(popup.x + popup.w // 3, (top + bottom) // 2)
    time.sleep(1.0)
    check(set(session.visible_windows()) == with_menu, "the disabled Network item opened something")
    session.key("Escape")
    session.wait_for(lambda s: set(session.visible_windows()) == known, "the Game menu to close",
                     timeout=5)

    session.choose("New")
    screen = session.wait_for(
        lambda s: (s.region(pf.BATTLEFIELD) != before.region(pf.BATTLEFIELD)
                   and pf.ground_at_bottom(s) and len(pf.shown_panels(s)) == 1),
        "a new battlefield")
    session.shot("after-new", screen)
    panel = pf.shown_panels(screen)[0]
    expect_scores(session, "0", "0")
    check((session.read_box(panel.angle), session.read_box(panel.velocity)) == ("20", "50"),
          f"{panel}'s entries were not reset by the new game")


def menu_places(session):
    """Where the Game menu's caption and its New item stand, seen by opening
    the menu once, so that it is opened and chosen quickly in a flight."""
    screen = session.wait_for(lambda s: len(session.menu_bar_items(s)) >= 2, "the menu bar")
    first, last = session.menu_bar_items(screen)[0]
    caption = ((first + last) // 2, -session.menu_bar_height // 2)
    known = set(session.visible_windows())
    session.click(*caption)
    popup = session.wait_popup(known, "the Game menu")
    screen = session.wait_for(lambda s: len(session.popup_rows(popup, s)) == 3,
                              "the Game menu's three items", timeout=5)
    top, bottom = session.popup_rows(popup, screen)[0]
    session.key("Escape")
    session.wait_for(lambda s: set(session.visible_windows()) == known, "the Game menu to close", timeout=5)
    return caption, (popup.x + popup.w // 3, (top + bottom) // 2)


def still(session, seconds, what):
    """Screenshots over `seconds` in which neither the battlefield nor the
    panel shown changes."""
    first = session.screenshot()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        screen = session.screenshot()
        if (screen.region(pf.BATTLEFIELD) != first.region(pf.BATTLEFIELD)
                or pf.shown_panels(screen) != pf.shown_panels(first)):
            session.shot("moved", screen)
            raise Failure(what)
    return first


def case_new_in_flight(session, computer):
    """New while a ball is in the air, from a person's Enter in the velocity
    box or the computer's own: the ball is gone at once, nothing explodes or
    scores after it, the scores read 0 and 0, and the next shot flies and
    hands the turn over. The old ball used to fly on unseen, and could win
    the new game's first point."""
    panel, first = start_round(session, "letter")
    # Both scores "0" as the first round shows them; the boxes cannot be read
    # through the clipboard while the computer holds the keyboard.
    zero = [first.region(rect.inset(2)) for rect in (pf.SCOR1, pf.SCOR2)]
    caption, new_item = menu_places(session)
    shooter = pf.RED if computer else panel
    for attempt in range(1, 6):
        known = set(session.visible_windows())
        if computer and panel is pf.GREEN:
            aim(session, panel, "velocity")
            session.key("Return")
            pf.watch_shot(session, panel, f"green{attempt}")
        elif not computer:
            aim(session, panel, "velocity")
            session.key("Return")
        # The ball in the air, then the menu opened over it and New chosen.
        deadline = time.monotonic() + 20
        seen = None
        while time.monotonic() < deadline and seen is None:
            screen = session.screenshot()
            if pf.ball_at(screen) is not None and pf.shown_panels(screen) == [shooter]:
                seen = screen
            boxes = [w for w in session.visible_windows() if w not in known]
            if boxes:
                # The computer won a round: on to the next.
                session.xdo("windowfocus", "--sync", str(boxes[0]))
                session.key("Return")
        if seen is None:
            # A short flight on a busy machine can end between two
            # screenshots: the next shot, as when the menu came too late.
            panel, _ = pf.the_one_panel(session)
            continue
        session.click(*caption)
        session.wait_popup(known, "the Game menu")
        screen = session.screenshot()
        if pf.ball_at(screen) is not None:
            session.shot(f"flight{attempt}-menu", screen)
            session.click(*new_item)
            break
        # The flight ended before the menu was up: again.
        session.key("Escape")
        session.wait_for(lambda s: set(session.visible_windows()) == known, "the Game menu to close", timeout=5)
        panel, _ = pf.the_one_panel(session)
        if computer and panel is pf.RED:
            panel, _ = pf.the_one_panel(session)
    else:
        raise Failure("five shots ended before New could be chosen in mid-flight")

    after = session.wait_for(lambda s: pf.ball_at(s) is None and len(pf.shown_panels(s)) == 1
                             and len(session.visible_windows()) == len(known), "the new game's panel", timeout=5)
    session.shot("after-new", after)
    # Nothing moves until a player fires: two people long, the computer
    # while it thinks and types.
    after = still(session, 0.5 if computer else 2.5,
                  "the battlefield or the panel changed after New: the old ball flew on")
    panel = pf.shown_panels(after)[0]
    check(len(session.visible_windows()) == len(known), "a message box came up after New")
    check([after.region(rect.inset(2)) for rect in (pf.SCOR1, pf.SCOR2)] == zero,
          "the score boxes do not show 0 and 0 after New")
    if not computer:
        expect_scores(session, "0", "0")
    if computer and panel is pf.RED:
        shot = pf.watch_shot(session, pf.RED, "red-new-game", timeout=40)
    else:
        aim(session, panel, "velocity")
        session.key("Return")
        shot = pf.watch_shot(session, panel, "new-game")
    check(shot.ball_frame is not None, "the new game's first shot showed no ball")
    pf.expect_turn_passed(shot, panel)


def open_credits(session):
    known = set(session.visible_windows())
    session.click_menu_bar(1)
    box = session.wait_popup(known, "the credits box")
    screen = session.wait_for(lambda s: len(session.popup_rows(box, s)) >= 2,
                              "the credits box's text and button", timeout=5)
    session.shot("credits", screen)
    rows = session.popup_rows(box, screen)
    # The last line is the OK button: one thing, at the right.
    top, bottom = rows[-1]
    band = pf.Rect(box.x + 4, top, box.w - 8, bottom - top + 1)
    items = session.columns(band, screen)
    check(len(items) == 1, f"the credits box's bottom line holds {len(items)} things, not one button")
    left, right = items[0]
    check(left > box.x + box.w // 2, "the credits box's button is not at its right")

    # No icon, in the box or on its button; only the button's frame may
    # show the focus colour.
    button = pf.Rect(left, top, right - left + 1, bottom - top + 1)
    colour = (screen.count(box.inset(1), pf.is_colourful) - screen.count(button, pf.is_colourful)
              + screen.count(button.inset(3), pf.is_colourful))
    session.expect(colour == 0, f"the credits box shows an icon ({colour} coloured pixels)")
    window = [w for w in session.visible_windows() if w not in known][0]
    title = session.window_title("WM_NAME", window)
    session.expect(title and title != pf.CAPTION, f"the credits box's title is {title!r}")
    return known, window, ((left + right) // 2, (top + bottom) // 2)


def close_credits(session, how):
    known, window, ok = open_credits(session)
    if how == "return":
        session.xdo("windowfocus", "--sync", str(window))
        session.key("Return")
    else:
        session.click(*ok)
    session.wait_for(lambda s: set(session.visible_windows()) == known, "the credits box to close",
                     timeout=5)


def case_credits(session):
    close_credits(session, "return")
    screen = session.shot("title-after-credits")
    check(pf.shown_panels(screen) == [] and screen.count(pf.INTRO1, pf.is_dark) > 100,
          "closing the credits box left the title screen")

    panel, _ = start_round(session, "letter")
    close_credits(session, "click")
    screen = session.shot("round-after-credits")
    check(pf.shown_panels(screen) == [panel], "closing the credits box changed the panel")
    aim(session, panel, "velocity")
    pf.fire(session, panel, "enter")
    shot = pf.watch_shot(session, panel, "shot")
    pf.expect_turn_passed(shot, panel)


# --- ending ----------------------------------------------------------------------

def end_game(session, how):
    if how == "menu":
        session.choose("Quit")
    else:
        session.close_window()


def case_quit(session, how, when):
    if when == "flight":
        panel, _ = start_round(session, "letter")
        quit_in_flight(session, panel, how)
    else:
        end_game(session, how)
    status = session.wait_exit()
    check(status == 0, f"the game ended with status {status}")


def quit_in_flight(session, panel, how):
    """Ends the game while a ball is seen in the air. The Game menu's place
    is measured first, so that it opens at once after the trigger."""
    menu_bar_item = None
    if how == "menu":
        known = set(session.visible_windows())
        session.click_menu_bar(0)
        popup = session.wait_popup(known, "the Game menu")
        screen = session.wait_for(lambda s: len(session.popup_rows(popup, s)) == 3,
                                  "the Game menu's three items", timeout=5)
        top, bottom = session.popup_rows(popup, screen)[2]
        quit_item = (popup.x + popup.w // 3, (top + bottom) // 2)
        first, last = session.menu_bar_items(screen)[0]
        menu_bar_item = ((first + last) // 2, -session.menu_bar_height // 2)
        session.key("Escape")
        session.wait_for(lambda s: set(session.visible_windows()) == known,
                         "the Game menu to close", timeout=5)

    for attempt in range(1, 4):
        aim(session, panel, "velocity")
        if menu_bar_item:
            x, y = session.root(*menu_bar_item)
            session.xdo("key", "Return", "mousemove", str(x), str(y), "click", "1")
        else:
            session.key("Return")
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            screen = session.screenshot()
            in_flight = pf.ball_at(screen) is not None and pf.shown_panels(screen) == [panel]
            if in_flight and (not menu_bar_item or len(session.visible_windows()) > 1):
                session.shot(f"flight{attempt}", screen)
                if menu_bar_item:
                    session.click(*quit_item)
                else:
                    session.close_window()
                return
            if pf.shown_panels(screen) == [pf.other(panel)]:
                break
        # The flight ended before it was seen: try again from the other side.
        session.shot(f"missed{attempt}")
        if menu_bar_item:
            session.key("Escape")
        panel, _ = pf.the_one_panel(session)
    raise Failure("three shots ended before the game could be ended in mid-flight")


# --- entries ---------------------------------------------------------------------

# (angle typed, velocity typed, angle box afterwards, velocity box afterwards)
GARBAGE = (
    ("abc", "", "20", "5"),
    ("", "abc", "20", "5"),
    ("1e999", "1e999", "20", "1e999"),
    ("19", "4.9", "20", "5"),
    ("90", "5", "90", "5"),
)

# A shot that only passes the turn: too short to reach the other cannon,
# so no won round resets the entries still to be read.
FILLER = ("90", "10", "90", "10")

LONG_PIECE = 100
LONG_COPIES = 100


def case_entries(session, rows, paste=False):
    """Each row is fired by the side whose turn it is; its boxes are read
    when that side's panel comes back."""
    panel, _ = start_round(session, "letter")
    queue = list(rows)
    pending = {}
    n = 0
    while queue or pending:
        if panel.name in pending:
            angle_was, velocity_was, angle, velocity = pending.pop(panel.name)
            got = (session.read_box(panel.angle), session.read_box(panel.velocity))
            shown = tuple(t if len(t) < 40 else t[:20] + "..." for t in got)
            check(got == (angle, velocity),
                  f"after {angle_was[:20]!r} / {velocity_was[:20]!r} {panel}'s boxes read "
                  f"{shown}, not {(angle, velocity)}")
            if not queue and not pending:
                break
        n += 1
        plain = not queue
        row = FILLER if plain else queue.pop(0)
        if paste and not plain:
            pf.paste_box(session, panel.angle, row[0], LONG_COPIES)
            pf.paste_box(session, panel.velocity, row[1], LONG_COPIES)
            for rect in (panel.angle, panel.velocity):
                length = len(session.read_box(rect))
                check(length == LONG_PIECE * LONG_COPIES, f"a pasted box holds {length} characters")
            session.click_rect(panel.velocity)
            session.key("End")
        else:
            pf.enter_shot(session, panel, row[0], row[1])
        session.shot(f"shot{n}-aimed")
        pf.fire(session, panel, "enter")
        shot = pf.watch_shot(session, panel, f"shot{n}", timeout=40)
        session.shot(f"shot{n}-after", shot.after)
        if shot.messages:
            raise Failure("a shot won the round, which resets the entries; run again")
        pf.expect_turn_passed(shot, panel)
        if not plain:
            pending[panel.name] = row
        panel = pf.other(panel)
    # The game goes on: the panel whose turn it is takes input.
    pf.the_one_panel(session)


LONG_ROWS = (("9" * LONG_PIECE, "x" * LONG_PIECE, "20", "5"),)


CASES = {
    "start_up": case_start_up,
    "round_start_letter": lambda s: case_round_start(s, "letter"),
    "round_start_enter": lambda s: case_round_start(s, "enter"),
    "round_start_click_intro1": lambda s: case_round_start(s, "intro1"),
    "round_start_click_intro2": lambda s: case_round_start(s, "intro2"),
    "shots_enter": lambda s: case_shots(s, (("enter", "velocity"), ("enter", "angle"))),
    "shots_x": lambda s: case_shots(s, (("x", "velocity"), ("x", "velocity"))),
    "new_game": case_new_game,
    "credits": case_credits,
    "new_in_flight": lambda s: case_new_in_flight(s, computer=False),
    "new_in_computer_flight": lambda s: case_new_in_flight(s, computer=True),
    "quit_menu_title": lambda s: case_quit(s, "menu", "title"),
    "quit_menu_flight": lambda s: case_quit(s, "menu", "flight"),
    "close_window_title": lambda s: case_quit(s, "close", "title"),
    "close_window_flight": lambda s: case_quit(s, "close", "flight"),
    "entries_garbage": lambda s: case_entries(s, GARBAGE),
    "entries_long_paste": lambda s: case_entries(s, LONG_ROWS, paste=True),
}


OPTIONS = {
    "new_in_computer_flight": ("--computer", "red"),
}


if __name__ == "__main__":
    sys.exit(run_cases(__doc__, CASES, options_of=OPTIONS))
