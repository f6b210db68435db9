#!/usr/bin/env python3
"""The menus from the keyboard, one case per run:

    key_cases.py --binary path/to/zwackpliff --layout layout.json --shots folder CASE

F10 opens the Game menu, drawn as the mouse opens it, with no key beside
its entries; Ctrl+N starts a new game, also with the keys in a box; Ctrl+Q
ends the program. The _managed cases run beside a window manager.
Screenshots are left in the shots folder as CASE-NN-what.png. Exit status
0 on success, 1 on a failed check, 77 when a needed X tool is missing."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import playfield as pf  # noqa: E402
from driver import Rect, check, run_cases  # noqa: E402


def wait_closed(session, known, what):
    deadline = time.monotonic() + 5
    while set(session.visible_windows()) != known:
        check(time.monotonic() < deadline, f"{what} did not close")
        time.sleep(0.05)


def menu_rows(session, popup):
    screen = session.wait_for(lambda s: len(session.popup_rows(popup, s)) == 3,
                              "three items in the Game menu", timeout=5)
    return screen, session.popup_rows(popup, screen)


def case_f10(session):
    """F10 opens the Game menu, which looks as the mouse opens it: New and
    Quit with nothing beside them. Escape closes it."""
    known = set(session.visible_windows())
    session.click_menu_bar(0)
    by_mouse = session.wait_popup(known, "the Game menu opened with the mouse")
    mouse_screen, mouse_rows = menu_rows(session, by_mouse)
    session.key("Escape")
    wait_closed(session, known, "the Game menu opened with the mouse")

    session.xdo("windowfocus", "--sync", str(session.window))
    session.key("F10")
    popup = session.wait_popup(known, "the Game menu opened with F10")
    screen, rows = menu_rows(session, popup)
    session.shot("f10-menu", screen)
    check(popup.w == by_mouse.w and popup.h == by_mouse.h,
          f"the menu F10 opens is {popup.w}x{popup.h}, the mouse's {by_mouse.w}x{by_mouse.h}")
    for name, index in (("New", 0), ("Quit", 2)):
        top, bottom = rows[index]
        band = Rect(popup.x + 2, top, popup.w - 4, bottom - top + 1)
        words = session.columns(band, screen, gap=20)
        session.expect(len(words) == 1, f"{name} in the menu F10 opens shows {len(words)} texts: {words}")
    session.key("Escape")
    wait_closed(session, known, "the Game menu opened with F10")
    check(session.game.poll() is None, "the game ended")


def case_ctrl_n(session):
    """Ctrl+N is New: both scores back to 0 and a new round, with the keys
    in a score box as on the window."""
    session.key("Return")
    session.wait_for(lambda s: pf.ground_at_bottom(s) and len(pf.shown_panels(s)) == 1, "the first round")
    pf.set_box(session, pf.SCOR1, "4")
    check(session.read_box(pf.SCOR1) == "4", "the score box did not take the 4")
    before = session.screenshot()
    session.key("ctrl+n")
    after = session.wait_for(lambda s: s.region(pf.BATTLEFIELD) != before.region(pf.BATTLEFIELD),
                             "a new battlefield after Ctrl+N")
    session.shot("after-ctrl-n", after)
    score = session.read_box(pf.SCOR1)
    session.expect(score == "0", f"after Ctrl+N green's score reads {score!r}")
    check(session.game.poll() is None, "the game ended")


def case_ctrl_q(session):
    """Ctrl+Q is Quit: the program ends, with status 0."""
    session.key("Return")
    session.wait_for(lambda s: pf.ground_at_bottom(s) and len(pf.shown_panels(s)) == 1, "the first round")
    session.key("ctrl+q")
    try:
        status = session.wait_exit(timeout=10)
    except Exception:
        session.shot("still-running")
        raise AssertionError("the game did not end on Ctrl+Q") from None
    check(status == 0, f"the game ended with status {status}")


CASES = {}
for key, case in (("f10", case_f10), ("ctrl_n", case_ctrl_n), ("ctrl_q", case_ctrl_q)):
    CASES[f"keys_{key}"] = case
    CASES[f"keys_{key}_managed"] = case

if __name__ == "__main__":
    sys.exit(run_cases(__doc__, CASES, managed=[name for name in CASES if name.endswith("_managed")]))
