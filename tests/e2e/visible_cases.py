#!/usr/bin/env python3
"""What a player sees of the panels and the message boxes, in the built game,
one case per run:

    visible_cases.py --binary path/to/zwackpliff --layout layout.json --shots folder CASE

The panel cases run the game alone on its X server; the message box cases
put a window manager (openbox) beside it, as on a desktop, and the cases of
where the keys go after a menu or a box, and of closing the window under a
box, run both ways. Screenshots are
left in the shots folder as CASE-NN-what.png. Exit status 0 on success, 1 on
a failed check, 77 when a needed X tool is missing."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import playfield as pf  # noqa: E402
from driver import SKY, Failure, Rect, check, clusters, luma, run_cases  # noqa: E402

# A shot that only passes the turn: straight up and short, it falls back
# before the other cannon, so no round is won.
SHORT_SHOT = ("90", "10")
# A high arc that stays a while on the screen, to be seen in flight.
HIGH_SHOT = ("90", "100")


def start_round(session):
    session.key("Return")
    session.wait_for(pf.ground_at_bottom, "green ground at the bottom edge")
    return pf.the_one_panel(session)


def short_shot(session, panel, label):
    pf.enter_shot(session, panel, *SHORT_SHOT)
    session.key("Return")
    shot = pf.watch_shot(session, panel, label)
    check(not shot.messages, f"{panel}'s short shot won the round")
    pf.expect_turn_passed(shot, panel)
    return pf.other(panel), shot.after


# --- the panel's look --------------------------------------------------------------

def is_frame(p):
    """The frame's dark line: grey, clearly darker than the sky."""
    return p[0] == p[1] == p[2] and luma(p) < luma(SKY) - 30


class PanelChildren:
    """The rectangles of a panel's children, labels too, from the table."""

    def __init__(self, layout, panel):
        prefix = {"green": "g", "red": "r"}[panel.name]
        names = [c["name"] for c in layout.controls.values()
                 if c["panel"] == prefix + "panel"]
        self.rects = [layout.rect(name) for name in names]


def frame_lines(screen, rect):
    """The frame's dark lines in a panel: the rows and columns where most
    pixels are frame grey. (top, bottom, left, right) in client pixels."""
    rows = [y for y in range(rect.y, rect.y + rect.h)
            if screen.fraction(Rect(rect.x, y, rect.w, 1), is_frame) > 0.5]
    columns = [x for x in range(rect.x, rect.x + rect.w)
               if screen.fraction(Rect(x, rect.y, 1, rect.h), is_frame) > 0.5]
    check(len(rows) >= 2 and len(columns) >= 2,
          f"no frame: rows {rows}, columns {columns} are mostly dark grey")
    return rows[0], rows[-1], columns[0], columns[-1]


def check_panel_look(session, panel, screen):
    r = panel.rect
    top, bottom, left, right = frame_lines(screen, r)
    # The dark line at the panel's left and bottom edges, a white one beside
    # it at the right and bottom; the top line some pixels down, for the
    # caption standing on it.
    session.expect((left, right, bottom) == (r.x, r.x + r.w - 2, r.y + r.h - 2),
                   f"{panel}'s frame lines are at x {left}, {right}, y {bottom}, not at the "
                   f"panel's edges x {r.x}, {r.x + r.w - 2}, y {r.y + r.h - 2}")
    session.expect(r.y + 3 <= top <= r.y + 10, f"{panel}'s frame top line is at y {top}, panel top {r.y}")
    # The side and bottom lines run unbroken: nothing covers them.
    for name, line in (("left", Rect(left, top, 1, bottom - top + 1)),
                       ("right", Rect(right, top, 1, bottom - top + 1)),
                       ("bottom", Rect(left, bottom, right - left + 1, 1))):
        session.expect(screen.fraction(line, is_frame) == 1.0, f"{panel}'s {name} frame line is broken")

    # The caption: dark text above the children, in the top line's gap.
    children = PanelChildren(pf.LAYOUT, panel).rects
    children_top = min(c.y for c in children)
    band = Rect(left + 1, r.y, right - left - 1, children_top - r.y - 1)
    text = [(x, y) for y in range(band.y, band.y + band.h) for x in range(band.x, band.x + band.w)
            if pf.is_dark(screen.pixel(x, y))]
    check(len(text) > 50, f"{panel}'s caption shows no text ({len(text)} dark pixels)")
    xs = [x for x, _ in text]
    ys = [y for _, y in text]
    caption = Rect(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
    session.expect(caption.y < top < caption.y + caption.h - 1,
                   f"{panel}'s caption spans rows {caption.y}..{caption.y + caption.h - 1}: "
                   f"the frame's top line at {top} does not run through it")
    middle = caption.y + (caption.h - 1) / 2
    session.expect(abs(top - middle) <= 2,
                   f"{panel}'s frame top line at {top} is not at the caption's middle {middle}")
    session.expect(any(y == top for _, y in text), f"no caption text pixel on the top line's row {top}")
    session.expect(left + 4 <= caption.x < r.x + r.w // 2,
                   f"{panel}'s caption starts at x {caption.x}, not a little in from the frame's left end")
    # The top line breaks off around the caption, on sky, and only there.
    top_row = [is_frame(screen.pixel(x, top)) for x in range(left, right + 1)]
    gaps = clusters([not on for on in top_row], gap=2)
    session.expect(len(gaps) == 1, f"{panel}'s top frame line has {len(gaps)} gaps, not one for the caption")
    if gaps:
        first, last = gaps[0][0] + left, gaps[0][1] + left
        session.expect(first < caption.x and last > caption.x + caption.w - 1,
                       f"the top line's gap {first}..{last} does not hold the caption "
                       f"{caption.x}..{caption.x + caption.w - 1}")
        session.expect(screen.pixel(first, top) == SKY and screen.pixel(last, top) == SKY,
                       f"{panel}'s top line does not break off on sky")

    # The children stand inside the frame, clear of its lines, where the
    # table puts them: the boxes white, the "X" a button's face.
    inside = Rect(left + 2, top + 2, right - left - 3, bottom - top - 3)
    for c in children:
        session.expect(inside.x <= c.x and inside.y <= c.y and c.x + c.w <= inside.x + inside.w
                       and c.y + c.h <= inside.y + inside.h, f"{panel}'s child {c} is not inside the frame")
    session.expect(pf.panel_shown(screen, panel), f"{panel}'s boxes and X are not where the table puts them")

    # Everything else inside is exactly the sky's colour.
    def near_child(x, y):
        return any(c.x - 1 <= x <= c.x + c.w and c.y - 1 <= y <= c.y + c.h for c in children)

    odd = [(x, y) for y in range(inside.y, inside.y + inside.h) for x in range(inside.x, inside.x + inside.w)
           if not (y <= caption.y + caption.h and caption.x - 3 <= x <= caption.x + caption.w + 2)
           and not near_child(x, y) and screen.pixel(x, y) != SKY]
    session.expect(not odd, f"{len(odd)} pixels inside {panel}'s frame are not RGB{SKY}, "
                   f"the first at {odd[:1]}: {[screen.pixel(*p) for p in odd[:1]]}")
    session.shot(f"{panel.name}-panel", screen)


def case_panel_look(session):
    panel, screen = start_round(session)
    check_panel_look(session, panel, screen)
    # The other side's panel after a shot.
    panel, screen = short_shot(session, panel, "short")
    check_panel_look(session, panel, screen)


# --- Enter on a focused "X" ------------------------------------------------------

# From the angle box to the "X": green's "X" follows its velocity box in
# the Tab order, red's comes before its angle box.
TO_FIRE_BUTTON = {"green": ("Tab",), "red": ("shift+Tab", "shift+Tab")}
# How far inside the button's edge its focus rectangle runs.
FOCUS_INSET = 4


def case_enter_on_x(session):
    panel, _ = start_round(session)
    for key in ("Return", "KP_Enter"):
        pf.enter_shot(session, panel, *HIGH_SHOT)
        # The focus is in the velocity box: Enter there would fire too. The
        # "X" shows the focus when it has it, and the velocity box no more.
        time.sleep(0.3)
        in_box = session.screenshot()
        session.key(*TO_FIRE_BUTTON[panel.name])
        time.sleep(0.3)
        on_x = session.shot(f"{panel.name}-focus-on-x")
        check(on_x.region(panel.button) != in_box.region(panel.button),
              f"{panel}'s X does not change when Tab gives it the focus")
        # The focus shows as a dotted rectangle inside the button's edge:
        # every other pixel dark along its top line, none before.
        inset = FOCUS_INSET
        line = Rect(panel.button.x + inset, panel.button.y + inset, panel.button.w - 2 * inset, 1)
        dots = on_x.count(line, pf.is_dark)
        check(abs(dots - line.w // 2) <= 1 and in_box.count(line, pf.is_dark) == 0,
              f"{panel}'s focused X shows {dots} dark pixels along its focus line of {line.w}, "
              f"{in_box.count(line, pf.is_dark)} before it had the focus")
        check(pf.shown_panels(on_x) == [panel], f"moving the focus to {panel}'s X changed the panels")
        session.key(key)
        shot = pf.watch_shot(session, panel, f"{panel.name}-{key}")
        check(shot.ball_frame is not None, f"{key} on {panel}'s X: no ball was seen")
        pf.expect_turn_passed(shot, panel)
        panel = pf.shown_panels(shot.after)[0]


# --- typing replaces the angle handed over -----------------------------------------

def case_typing_replaces(session):
    """Each side, handed the focus in its angle box by the game, types "45":
    the box reads "45", whatever it showed before."""
    panel, screen = start_round(session)
    handed = panel is pf.RED  # a round starting with red hands red the focus
    tried = set()
    for turn in range(1, 4):
        if handed:
            session.type("45")
            typed = session.shot(f"{panel.name}-typed-45")
            check(typed.region(panel.angle.inset(2)) != screen.region(panel.angle.inset(2)),
                  f"typing 45 left {panel}'s angle box as it was")
            got = session.read_box(panel.angle)
            check(got == "45", f"{panel}'s angle box handed over by the game reads {got!r} after "
                  f"typing 45: the old value was not replaced")
            tried.add(panel.name)
            if tried == {"green", "red"}:
                return
        panel, screen = short_shot(session, panel, f"turn{turn}")
        handed = True
    check(False, f"only {sorted(tried)} were handed the focus in three turns")


# --- message boxes under a window manager ------------------------------------------

def title_bar(session, window):
    """The window manager's title bar above a client window, in screen
    pixels: the rows between the frame's top edge and the client area."""
    x, y, w, h = session.geometry(window)
    out = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], env=session.env,
                         capture_output=True, text=True, timeout=15).stdout
    extents = [int(n) for n in re.findall(r"\d+", out.partition("=")[2])]
    check(len(extents) == 4 and extents[2] > 8, f"window {window} has no title bar: {out.strip()!r}")
    left, right, top, _ = extents
    return Rect(x, y - top + 1, w, top - 2)


def title_bar_runs(screen, bar, gap):
    """The runs of columns where something stands out in a title bar. Each
    row's most common colour is its background (the bar's gradient runs top
    to bottom); the icon, the text and the buttons stand out from it."""
    rows = []
    for y in range(bar.y, bar.y + bar.h):
        row = [screen.root_pixel(x, y) for x in range(bar.x, bar.x + bar.w)]
        background = max(set(row), key=row.count)
        rows.append([abs(luma(p) - luma(background)) > 40 for p in row])
    marked = [any(row[i] for row in rows) for i in range(bar.w)]
    runs = clusters(marked, gap=gap)
    check(runs, "nothing stands out in the title bar")
    return runs


def title_text_extent(screen, bar):
    """The horizontal extent of the title bar's text: of what stands out,
    far apart, the run nearest the bar's middle. (first, last) in screen
    pixels."""
    runs = title_bar_runs(screen, bar, gap=8)
    middle = bar.w / 2
    first, last = min(runs, key=lambda r: abs((r[0] + r[1]) / 2 - middle))
    return bar.x + first, bar.x + last


def wait_for_title(session, bar, seconds, poll):
    """The screenshot once a title is drawn in `bar` (its frame comes a
    moment before its text), or the last one taken when `seconds` ran out;
    with it, whether the title was seen."""
    deadline = time.monotonic() + seconds
    while True:
        screen = session.screenshot()
        try:
            first, last = title_text_extent(screen, bar)
            if last - first > 10:
                return screen, True
        except Failure:
            pass
        if time.monotonic() > deadline:
            return screen, False
        time.sleep(poll)


def reference_title(session, title):
    """The title's text width in openbox's title bar, measured on a wide
    window of our own that carries the same title."""
    session.start_helper(["xmessage", "-name", "zwackref", "-title", title, "-geometry", "700x60+0+0",
                          "reference"])
    found = session.xdo("search", "--sync", "--onlyvisible", "--classname", "zwackref", timeout=15).split()
    check(found, "the reference window did not appear")
    window = int(found[0])
    bar = title_bar(session, window)
    screen, drawn = wait_for_title(session, bar, 5, 0.1)
    check(drawn, "the reference window's title was not drawn")
    first, last = title_text_extent(screen, bar)
    return last - first + 1


def check_title_whole(session, window, title, reference, screen, label):
    bar = title_bar(session, window)
    first, last = title_text_extent(screen, bar)
    width = last - first + 1
    crop = Rect(bar.x - 1 - session.origin[0], bar.y - 2 - session.origin[1], bar.w + 2,
                session.geometry(window)[3] + bar.h + 4)
    screen.save(os.path.join(session.shots_dir, f"{session.name}-{label}.png"), crop)
    # Shortened, the title would end in an ellipsis: narrower than whole.
    session.expect(abs(width - reference) <= 2,
                   f"the {label}'s title {title!r} is drawn {width} px wide in a {bar.w} px title "
                   f"bar; whole it takes {reference} px")


def new_window(session, known, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for window in session.visible_windows():
            if window not in known:
                _, _, w, h = session.geometry(window)
                if w > 10 and h > 10:
                    return window
        time.sleep(0.05)
    session.shot("timeout")
    raise Failure(f"no new window of the game in {timeout} s")


def case_credits_box(session):
    title = "Go on, Krendle Interactive, sue me!"
    reference = reference_title(session, title)
    known = set(session.visible_windows())
    session.click_menu_bar(1)
    window = new_window(session, known, 15)
    check(session.window_title("WM_NAME", window) == title,
          f"the credits box's title is {session.window_title('WM_NAME', window)!r}")
    x, y, w, h = session.geometry(window)
    box = Rect(x - session.origin[0], y - session.origin[1], w, h)
    screen = session.wait_for(lambda s: len(session.popup_rows(box, s)) >= 2,
                              "the credits box's text and button", timeout=5)
    time.sleep(0.3)
    screen = session.shot("credits", session.screenshot())
    rows = session.popup_rows(box, screen)
    # One line of text, then the button: a second line would be a row of
    # its own, or make the text's row taller than one line of the box's
    # font (cap to descender about 13 px) can be.
    session.expect(len(rows) == 2, f"the credits box shows {len(rows)} rows of text and button, not 2: {rows}")
    top, bottom = rows[0]
    session.expect(bottom - top + 1 <= 20, f"the credits text's row is {bottom - top + 1} px tall: not one line")
    band = Rect(box.x + 2, top, box.w - 4, bottom - top + 1)
    extent = session.columns(band, screen, gap=20)
    width = extent[-1][1] - extent[0][0] + 1 if extent else 0
    # The box would wrap text wider than 500 px; on one line it is wider.
    session.expect(width > 500, f"the credits text's line is {width} px wide: it was wrapped")
    check_title_whole(session, window, title, reference, screen, "credits-box")
    session.key("Return")
    session.wait_for(lambda s: window not in session.visible_windows(), "the credits box to close", timeout=5)


def demo_round_box(session):
    """The demo started from the title; the window of its first won round's
    box."""
    known = set(session.visible_windows())
    session.xdo("windowfocus", "--sync", str(session.window))
    session.key("Return")
    # Now and then neither side can hit on the battlefield drawn; a new one
    # is a menu command away, as for two people.
    for attempt in range(4):
        try:
            return new_window(session, known, 20)
        except Failure:
            if attempt == 3:
                raise
            session.choose("New")
            time.sleep(0.3)
            known = set(session.visible_windows())
    raise Failure("no round's box")


def case_round_box(session):
    """The computer plays both sides; its won round's box stays 2 s."""
    title = "Zwack Pliff"
    reference = reference_title(session, title)
    window = demo_round_box(session)
    check(session.window_title("WM_NAME", window) == title,
          f"the round's box is titled {session.window_title('WM_NAME', window)!r}, not {title!r}")
    # The box stays only 2 s: whatever the title looks like by then is
    # judged below.
    screen, _ = wait_for_title(session, title_bar(session, window), 1.5, 0.05)
    session.shot("round-box", screen)
    check_title_whole(session, window, title, reference, screen, "round-box")


# --- where the keys go after a menu or a box -----------------------------------

def menu_bar(session):
    return Rect(0, -session.menu_bar_height, 800, session.menu_bar_height)


def handed_the_focus(session):
    """A round, and a short shot that hands the other side the focus in its
    angle box, with its text marked to be typed over."""
    panel, _ = start_round(session)
    panel, _ = short_shot(session, panel, "short")
    time.sleep(0.3)
    return panel


def is_focus_blue(p):
    """The focus frame's colour: blue well above red."""
    return p[2] - p[0] > 60


def focus_frame(screen, rect):
    """The pixels of the box's focus-frame colour on its edge."""
    ring = [(x, y) for x in range(rect.x, rect.x + rect.w) for y in (rect.y, rect.y + 1, rect.y + rect.h - 2, rect.y + rect.h - 1)]
    ring += [(x, y) for y in range(rect.y, rect.y + rect.h) for x in (rect.x, rect.x + 1, rect.x + rect.w - 2, rect.x + rect.w - 1)]
    return sum(1 for x, y in ring if is_focus_blue(screen.pixel(x, y)))


def x_focus(session):
    return int(session.xdo("getwindowfocus").split()[0])


def wait_x_focus(session, seconds=3):
    """A moment for the X focus to come to the game's window."""
    deadline = time.monotonic() + seconds
    while x_focus(session) != session.window and time.monotonic() < deadline:
        time.sleep(0.05)


def case_menu_escape(session):
    """The Game menu opened with the mouse and closed with Escape: the keys
    go back to the angle box that had them, and the menu bar shows no
    marked title (it used to keep one, invisible or not, that took them)."""
    panel = handed_the_focus(session)
    before = session.shot("before-menu")
    known = set(session.visible_windows())
    session.click_menu_bar(0)
    session.wait_popup(known, "the Game menu")
    session.shot("menu-open")
    session.key("Escape")
    session.wait_for(lambda s: set(session.visible_windows()) == known, "the Game menu to close", timeout=5)
    time.sleep(0.3)
    after = session.shot("after-escape")
    session.expect(after.region(menu_bar(session)) == before.region(menu_bar(session)),
                   "the menu bar looks otherwise after Escape than before the menu was opened")
    session.expect(focus_frame(after, panel.angle) > 20, f"{panel}'s angle box shows no focus frame after Escape")
    session.type("45")
    typed = session.shot("typed-45")
    got = session.read_box(panel.angle)
    check(got == "45", f"after Escape typing 45 left {panel}'s angle box reading {got!r}")
    check(pf.shown_panels(typed) == [panel], "the keys after Escape changed the panels")


def case_active_after_credits(session):
    """Without a window manager nothing gave the window back the keyboard
    once the credits box had closed: no focus frame, no caret. With one it
    does so itself."""
    panel = handed_the_focus(session)
    before = session.shot("before-credits")
    check(focus_frame(before, panel.angle) > 20, f"{panel}'s angle box shows no focus frame to begin with")
    known = set(session.visible_windows())
    session.click_menu_bar(1)
    window = new_window(session, known, 15)
    session.xdo("windowfocus", "--sync", str(window))
    session.key("Return")
    session.wait_for(lambda s: window not in session.visible_windows(), "the credits box to close", timeout=5)
    wait_x_focus(session)
    session.expect(x_focus(session) == session.window,
                   f"the X focus is on window {x_focus(session)}, not the game's {session.window}")
    time.sleep(0.3)
    after = session.shot("after-credits")
    session.expect(focus_frame(after, panel.angle) > 20, f"{panel}'s angle box shows no focus frame after the box")
    session.type("45")
    got = session.read_box(panel.angle)
    check(got == "45", f"after the credits box typing 45 left {panel}'s angle box reading {got!r}")


def case_active_after_round_box(session):
    """The computer plays both sides and closes its won round's box itself;
    without a window manager the window is then active again."""
    window = demo_round_box(session)
    session.shot("round-box")
    session.wait_for(lambda s: window not in session.visible_windows(), "the round's box to close", timeout=10)
    wait_x_focus(session)
    session.shot("after-round-box")
    check(x_focus(session) == session.window,
          f"after the round's box the X focus is on window {x_focus(session)}, not the game's {session.window}")


def close_box_of(session, window):
    """The centre of the window manager's close button: the rightmost thing
    that stands out in the window's title bar, in screen pixels."""
    bar = title_bar(session, window)
    first, last = title_bar_runs(session.screenshot(), bar, gap=3)[-1]
    return bar.x + (first + last) // 2, bar.y + bar.h // 2


def case_close_during_box(session):
    """Closing the window while the credits box is up ends the game at once,
    as it does otherwise; it used to be ignored while the box was modal."""
    known = set(session.visible_windows())
    session.click_menu_bar(1)
    new_window(session, known, 15)
    session.shot("credits-up")
    if session.window_manager:
        x, y = close_box_of(session, session.window)
        session.xdo("mousemove", str(x), str(y), "click", "1")
    else:
        session.close_window()
    try:
        status = session.wait_exit(timeout=5)
    except Exception:
        session.shot("still-running")
        raise Failure("the game did not end when its window was closed under the credits box")
    check(status == 0, f"the game ended with status {status}")


CASES = {
    "visible_panel_look": case_panel_look,
    "visible_enter_on_x": case_enter_on_x,
    "visible_typing_replaces": case_typing_replaces,
    "visible_credits_box": case_credits_box,
    "visible_round_box": case_round_box,
    "visible_menu_escape": case_menu_escape,
    "visible_menu_escape_wm": case_menu_escape,
    "visible_active_after_credits": case_active_after_credits,
    "visible_active_after_credits_wm": case_active_after_credits,
    "visible_active_after_round_box": case_active_after_round_box,
    "visible_close_during_box": case_close_during_box,
    "visible_close_during_box_wm": case_close_during_box,
}

OPTIONS = {
    "visible_round_box": ("--computer", "both", "--skill", "5"),
    "visible_active_after_round_box": ("--computer", "both", "--skill", "5"),
}

# The message boxes as on a desktop; the reference title is an xmessage.
UNDER_WINDOW_MANAGER = {"visible_credits_box", "visible_round_box", "visible_menu_escape_wm",
                        "visible_active_after_credits_wm", "visible_close_during_box_wm"}


if __name__ == "__main__":
    sys.exit(run_cases(__doc__, CASES, options_of=OPTIONS, managed=UNDER_WINDOW_MANAGER,
                       managed_tools=("xmessage",)))
