"""Where the window's controls stand, and how to tell from a screenshot what
is shown there. Nothing here knows which player the game picked: every
question is answered by looking."""

import json
import time

from driver import (BALL, CLIENT_HEIGHT, CLIENT_WIDTH, GROUND, SKY, TWIPS_PER_PIXEL, WHITE, Failure,
                    Rect, check, clusters, luma, to_pixel)


class Layout:
    """The window's layout table as print_layout wrote it, and where each
    control stands on the screen."""

    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        self.caption = data["caption"]
        self.client = (to_pixel(data["client_width"]), to_pixel(data["client_height"]))
        self.controls = {c["name"]: c for c in data["controls"]}

    def rect(self, name):
        """The control's rectangle in client pixels, placed as the window
        places it: each edge on its own nearest pixel, a panel's child from
        the panel's corner, and a picture as large as its picture."""
        c = self.controls[name]
        x, y = to_pixel(c["left"]), to_pixel(c["top"])
        if c["panel"] is not None:
            panel = self.rect(c["panel"])
            x, y = panel.x + x, panel.y + y
        if c["kind"] == "picture":
            check(c["width"] % TWIPS_PER_PIXEL == 0 and c["height"] % TWIPS_PER_PIXEL == 0,
                  f"the picture {name} is not a whole number of pixels")
            return Rect(x, y, int(c["width"] // TWIPS_PER_PIXEL), int(c["height"] // TWIPS_PER_PIXEL))
        return Rect(x, y, to_pixel(c["width"]), to_pixel(c["height"]))


class Panel:
    def __init__(self, name, layout, panel, angle, velocity, button):
        self.name = name
        self.rect = layout.rect(panel)
        self.angle = layout.rect(angle)
        self.velocity = layout.rect(velocity)
        self.button = layout.rect(button)

    def __repr__(self):
        return self.name


# Where the controls stand; use_layout() sets them from the table.
LAYOUT = None
CAPTION = None
INTRO1 = INTRO2 = LCANON = RCANON = FIRE = WINDBAR = SCOR1 = SCOR2 = None
GREEN = RED = None
PANELS = ()
PLAYFIELD = Rect(0, 0, CLIENT_WIDTH, CLIENT_HEIGHT)
# Below the panels and above the score boxes and the wind label: only the
# battlefield is drawn here.
BATTLEFIELD = None


def use_layout(path):
    global LAYOUT, CAPTION, INTRO1, INTRO2, LCANON, RCANON, FIRE, WINDBAR, SCOR1, SCOR2
    global GREEN, RED, PANELS, BATTLEFIELD
    layout = Layout(path)
    check(layout.client == (CLIENT_WIDTH, CLIENT_HEIGHT),
          f"the layout's client area is {layout.client}, not {(CLIENT_WIDTH, CLIENT_HEIGHT)}")
    LAYOUT = layout
    CAPTION = layout.caption
    INTRO1 = layout.rect("intro1")
    INTRO2 = layout.rect("intro2")
    LCANON = layout.rect("lcanon")
    RCANON = layout.rect("rcanon")
    FIRE = layout.rect("fire")
    WINDBAR = layout.rect("windbar")
    SCOR1 = layout.rect("scor1")
    SCOR2 = layout.rect("scor2")
    GREEN = Panel("green", layout, "gpanel", "gangle", "gvelocity", "Command1")
    RED = Panel("red", layout, "rpanel", "rangle", "rvelocity", "Command2")
    PANELS = (GREEN, RED)
    # A few pixels clear of the controls around it.
    top = max(p.rect.y + p.rect.h for p in PANELS) + 5
    bottom = min(r.y for r in (SCOR1, SCOR2, WINDBAR)) - 5
    BATTLEFIELD = Rect(0, top, CLIENT_WIDTH, bottom - top)


def other(panel):
    return RED if panel is GREEN else GREEN


def is_white(p):
    return p == WHITE


def is_sky(p):
    return p == SKY


def not_sky(p):
    return p != SKY


def is_dark(p):
    return luma(p) < 100


def caption_extent(screen, panel):
    """Where the caption's dark text stands along the panel's top edge:
    (first, last) column, or None."""
    band = Rect(panel.rect.x + 2, panel.rect.y, panel.rect.w - 4, 14)
    dark = [any(is_dark(screen.pixel(x, y)) for y in range(band.y, band.y + band.h))
            for x in range(band.x, band.x + band.w)]
    runs = clusters(dark, gap=8)
    return (runs[0][0] + band.x, runs[-1][1] + band.x) if runs else None


def is_button_face(p):
    r, g, b = p
    return r == g == b and 220 <= r < 255


def is_colourful(p):
    return max(p) - min(p) > 24


def is_ground(p):
    return p == GROUND


def panel_shown(screen, panel):
    """Both entry boxes white and the "X" button's face grey: no sky
    sprite looks like that."""
    return (screen.fraction(panel.angle.inset(2), is_white) > 0.6
            and screen.fraction(panel.velocity.inset(2), is_white) > 0.6
            and screen.fraction(panel.button.inset(4), is_button_face) > 0.6)


def shown_panels(screen):
    return [p for p in PANELS if panel_shown(screen, p)]


def score_box_shown(screen, rect):
    return screen.fraction(rect.inset(2), is_white) > 0.6


def ground_at_bottom(screen):
    bottom = Rect(0, CLIENT_HEIGHT - 2, CLIENT_WIDTH, 2)
    return screen.fraction(bottom, is_ground) == 1.0


def ball_at(screen, area=PLAYFIELD):
    """The ball's solid dark grey middle (the disc is 17 px across)."""
    return screen.find_block(BALL, 9, area)


def the_one_panel(session):
    screen = session.wait_for(lambda s: len(shown_panels(s)) == 1, "exactly one panel")
    return shown_panels(screen)[0], screen


def set_box(session, rect, text):
    """Replaces a box's text as a player does: click, select all, type."""
    session.click_rect(rect)
    session.key("ctrl+a")
    if text:
        session.type(text)
    else:
        session.key("BackSpace")


def paste_box(session, rect, piece, times):
    """Fills a box with `times` copies of `piece` through the clipboard."""
    set_box(session, rect, piece)
    session.key("ctrl+a", "ctrl+c", "End")
    session.xdo("key", "--delay", "8", *(["ctrl+v"] * (times - 1)), timeout=120)


def enter_shot(session, panel, angle, velocity):
    set_box(session, panel.angle, angle)
    session.key("Tab")
    # Tab selects the box's text; select it anyway, as a careful player does.
    session.key("ctrl+a")
    if velocity:
        session.type(velocity)
    else:
        session.key("BackSpace")


class Shot:
    """What was seen of one shot: a frame with the ball, whether the round
    was won (a message box came up), and the screen after it."""

    def __init__(self):
        self.ball_frame = None
        self.messages = 0
        self.after = None


def watch_shot(session, shooter, label, timeout=30):
    """Screenshots from the trigger until the other player's panel is shown
    (or, after a won round, any one panel). A message box naming the loser is
    closed with Return."""
    shot = Shot()
    main_windows = set(session.visible_windows())
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        screen = session.screenshot()
        if shot.ball_frame is None and ball_at(screen):
            shot.ball_frame = session.shot(f"{label}-flight", screen)
        panels = shown_panels(screen)
        if len(panels) == 1 and (panels[0] is not shooter or shot.messages):
            shot.after = screen
            return shot
        extra = [w for w in session.visible_windows() if w not in main_windows]
        if extra:
            session.shot(f"{label}-message", screen)
            session.xdo("windowfocus", "--sync", str(extra[0]))
            session.key("Return")
            shot.messages += 1
    session.shot(f"{label}-stuck")
    raise Failure(f"{shooter}'s shot did not hand the turn over within {timeout} s")


def fire(session, panel, trigger):
    """Fires with Enter (the focus is where the entries left it) or "X"."""
    if trigger == "enter":
        session.key("Return")
    elif trigger == "x":
        session.click_rect(panel.button)
    else:
        raise ValueError(trigger)


def expect_turn_passed(shot, shooter):
    if shot.messages:
        return  # a won round starts anew; either player may be next
    panels = shown_panels(shot.after)
    check(panels == [other(shooter)],
          f"after {shooter}'s shot the panels shown are {panels}, not [{other(shooter)}]")
