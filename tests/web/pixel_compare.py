"""The page's pictures against the desktop window's, at the same rest
points of the same recorded match: the title screen, the first round
once it is drawn and before the playback types its first key, and red's
first turn (the second round's), its angle box with the keyboard, its
text selected and the cursor at the selection's end blinking on, before
the playback types over it. The desktop window is active beside a window
manager, as on a desktop, so that it draws its focus.

  pixel_compare.py PAGE_DIR BINARY [--shots FOLDER]

The desktop game runs on its own Xvfb (tests/e2e/driver.py), the page in
headless Chromium at a pixel ratio of 1, served on loopback by this script.
Both client areas (800 x 600, below the menu bar) are compared pixel by
pixel; what differs is counted by the control it falls in (the layout the
page is built from), the rest is the playfield's own drawing. The text the
controls show is drawn by two font engines, so their glyphs may differ
where the page lays its text out (a pixel or two around); everything
else, the playfield and the controls' frames and fields, must be the same
to the pixel. Exit status 77 when a tool is missing."""

import argparse
import math
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)

import page_test  # noqa: E402

SKIP = 77
WIDTH, HEIGHT = 800, 600
MATCH = os.path.join(HERE, "..", "record", "matches", "demo.zpm")
GROUND = (0, 128, 0)
MARGIN = 3
# A shade apart: counted apart, to tell anti-aliasing from a wrong colour.
SHADE = 8
# How far around the page's text the other engine's glyphs may reach.
GLYPH_REACH = 2
# All the glyphs of either screen differ in no more than this share of
# its pixels (their anti-aliasing), and nothing else differs at all.
TEXT_SHARE = 0.01


def rgb_of_png(png):
    """The PNG's pixels as RGB bytes, by ImageMagick."""
    result = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png, capture_output=True,
                            timeout=30, check=True)
    return result.stdout


class Picture:
    def __init__(self, data, width, ox, oy):
        self.data, self.width, self.ox, self.oy = data, width, ox, oy

    def pixel(self, x, y):
        i = ((self.oy + y) * self.width + self.ox + x) * 3
        return tuple(self.data[i:i + 3])


# The highlight behind selected text, and the cursor over it, which
# inverts it.
HIGHLIGHT = (48, 140, 198)
CURSOR_ON_HIGHLIGHT = tuple(255 - v for v in HIGHLIGHT)


def desktop_pictures(binary, shots, red_angle):
    import driver
    pictures = {}
    with driver.Session(binary, shots, "pixels-title") as session:
        screen = session.screenshot()
        pictures["title"] = Picture(screen.data, driver.SCREEN_WIDTH, *session.origin)
        screen.save(os.path.join(shots, "desktop-title.png"), driver.Rect(0, 0, WIDTH, HEIGHT))
    with tempfile.TemporaryDirectory(prefix="zwack-pixels-") as folder:
        match = os.path.join(folder, "demo.zpm")
        with open(MATCH, "rb") as source, open(match, "wb") as copy:
            copy.write(source.read())
        with driver.Session(binary, shots, "pixels-round", options=("--replay", match),
                            window_manager=True) as session:
            session.xdo("windowactivate", "--sync", str(session.window))
            screen = session.wait_for(lambda s: s.pixel(400, 599) == GROUND, "the first round")
            pictures["round"] = Picture(screen.data, driver.SCREEN_WIDTH, *session.origin)
            screen.save(os.path.join(shots, "desktop-round.png"), driver.Rect(0, 0, WIDTH, HEIGHT))
            # Red's angle box selected, the row above the glyphs across "20",
            # and the cursor on at its end.
            left, top = red_angle[1], red_angle[2]
            screen = session.wait_for(lambda s: s.pixel(left + 4, top + 4) == HIGHLIGHT
                                      and s.pixel(left + 14, top + 4) == HIGHLIGHT
                                      and s.pixel(left + 15, top + 4) == CURSOR_ON_HIGHLIGHT,
                                      "red's turn", timeout=40)
            pictures["turn"] = Picture(screen.data, driver.SCREEN_WIDTH, *session.origin)
            screen.save(os.path.join(shots, "desktop-turn.png"), driver.Rect(0, 0, WIDTH, HEIGHT))
    return pictures


# Where the page's shown text lies in the client area, as boxes of its
# glyphs' ink (boxes' values measured in their own face) or its lines.
TEXT_BOXES = """
const client = document.getElementById('client').getBoundingClientRect();
const measure = document.createElement('canvas').getContext('2d');
const boxes = [];
const add = (l, t, r, b) => boxes.push([l - client.left, t - client.top, r - client.left, b - client.top]);
for (const e of document.querySelectorAll('#client input')) {
  if (getComputedStyle(e).visibility !== 'visible' || e.value === '') continue;
  const style = getComputedStyle(e);
  measure.font = style.font;
  const m = measure.measureText(e.value);
  const r = e.getBoundingClientRect();
  const [pl, pr] = [parseFloat(style.paddingLeft), parseFloat(style.paddingRight)];
  const left = style.textAlign === 'center' ? r.left + pl + (r.width - pl - pr - m.width) / 2 : r.left + pl;
  const baseline = r.top + (r.height - m.fontBoundingBoxAscent - m.fontBoundingBoxDescent) / 2 + m.fontBoundingBoxAscent;
  add(left - m.actualBoundingBoxLeft, baseline - m.actualBoundingBoxAscent,
      left + m.actualBoundingBoxRight, baseline + m.actualBoundingBoxDescent);
}
const walker = document.createTreeWalker(document.getElementById('client'), NodeFilter.SHOW_TEXT);
for (let n = walker.nextNode(); n; n = walker.nextNode()) {
  if (n.textContent.trim() === '' || getComputedStyle(n.parentElement).visibility !== 'visible') continue;
  const range = document.createRange();
  range.selectNodeContents(n);
  for (const q of range.getClientRects()) add(q.left, q.top, q.right, q.bottom);
}
return boxes;
"""


def page_pictures(page_dir, shots):
    page_test.PAGE_DIR = page_dir
    case = page_test.PageTest("test_core_fingerprint_is_the_desktops")
    page_test.PageTest.setUpClass()
    pictures = {}
    controls = {}
    texts = {}
    try:
        case.setUp()
        driver = case.driver

        def picture(name):
            png = driver.get_screenshot_as_png()
            with open(os.path.join(shots, f"page-{name}-whole.png"), "wb") as out:
                out.write(png)
            size = driver.execute_script("return [window.innerWidth, window.innerHeight, devicePixelRatio]")
            assert size[2] == 1, f"pixel ratio {size[2]}"
            # A page with a scroll bar centres the window half a pixel in;
            # the browser draws it from the whole pixel the half rounds to.
            where = [math.floor(v + 0.5) for v in driver.execute_script(
                "const r = document.getElementById('client').getBoundingClientRect(); return [r.left, r.top]")]
            shown = driver.execute_script(
                "const c = document.getElementById('client').getBoundingClientRect();"
                "return [...document.querySelectorAll('#client [data-control]')]"
                ".filter((e) => getComputedStyle(e).visibility === 'visible')"
                ".map((e) => { const r = e.getBoundingClientRect();"
                " const top = e.parentElement.id === 'client' ? e : e.parentElement;"
                " const z = Number(getComputedStyle(top).zIndex) + (top === e ? 0 : 0.5);"
                " return [z, e.dataset.control, r.left - c.left, r.top - c.top, r.right - c.left, r.bottom - c.top]; })")
            # Front to back: a pixel is the frontmost control's that holds it.
            shown.sort(key=lambda control: -control[0])
            controls[name] = [(n, *map(int, box)) for _, n, *box in shown]
            texts[name] = [tuple(box) for box in driver.execute_script(TEXT_BOXES)]
            subprocess.run(["convert", "png:-", "-crop", f"{WIDTH}x{HEIGHT}+{int(where[0])}+{int(where[1])}", "+repage",
                            os.path.join(shots, f"page-{name}.png")], input=png, timeout=30, check=True)
            return Picture(rgb_of_png(png), int(size[0]), int(where[0]), int(where[1]))

        case.wait_for("the fonts", lambda: driver.execute_script("return document.fonts.status") == "loaded")
        time.sleep(0.3)
        pictures["title"] = picture("title")
        case.open_page("?replay")
        driver.find_element(page_test.By.ID, "replay-file").send_keys(os.path.abspath(MATCH))
        case.wait_for("the first round", lambda: driver.execute_script(
            "return zwackPage.core.round_number() >= 1 && zwackPage.core.waiting() === 0"), seconds=10)
        pictures["round"] = picture("round")
        # The turn passed, the box handed the keyboard with its "20" selected.
        case.wait_for("red's turn", lambda: driver.execute_script(
            "const box = document.activeElement;"
            "return zwackPage.core.round_number() === 2 && zwackPage.core.turn() === 1"
            " && zwackPage.core.waiting() === 0 && box.dataset.control === 'rangle'"
            " && box.value === '20' && box.selectionStart === 0 && box.selectionEnd === 2"
            " && box.style.getPropertyValue('--caret') !== ''"), seconds=40)
        pictures["turn"] = picture("turn")
    finally:
        page_test.PageTest.tearDownClass()
    return pictures, controls, texts


def align(desktop, page):
    """The desktop's client area where it matches the page best, within a
    few pixels of where the driver found it: the driver finds the client's
    top edge by the sky and takes the window's left edge from the X server,
    which a window that has just moved may give a pixel off."""
    def differing(dx, dy):
        return sum(1 for y in range(8, HEIGHT - 8, 3) for x in range(8, WIDTH - 8, 3)
                   if desktop.pixel(x + dx, y + dy) != page.pixel(x, y))
    shifts = [(dx, dy) for dy in range(-3, 4) for dx in range(-3, 4)]
    dx, dy = min(shifts, key=lambda shift: (differing(*shift), abs(shift[0]) + abs(shift[1])))
    return Picture(desktop.data, desktop.width, desktop.ox + dx, desktop.oy + dy), (dx, dy)


def compare(desktop, page, controls, texts):
    """What differs, by the control it falls in (or the playfield), and
    whether it lies in the page's text or in the drawing around it."""
    differing = {}
    total = clear = 0
    reach = [(left - GLYPH_REACH, top - GLYPH_REACH, right + GLYPH_REACH, bottom + GLYPH_REACH)
             for left, top, right, bottom in texts]
    # Inside a margin as wide as the alignment's reach, where both have a pixel.
    for y in range(MARGIN, HEIGHT - MARGIN):
        for x in range(MARGIN, WIDTH - MARGIN):
            a, b = desktop.pixel(x, y), page.pixel(x, y)
            if a == b:
                continue
            total += 1
            clear += max(abs(i - j) for i, j in zip(a, b)) > SHADE
            owner = next((name for name, left, top, right, bottom in controls
                          if left <= x < right and top <= y < bottom), "playfield")
            text = any(left <= x + 0.5 < right and top <= y + 0.5 < bottom for left, top, right, bottom in reach)
            box = differing.setdefault((owner, "text" if text else "drawing"), [0, x, y, x, y])
            box[0] += 1
            box[1], box[2] = min(box[1], x), min(box[2], y)
            box[3], box[4] = max(box[3], x), max(box[4], y)
    return total, clear, differing


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("page_dir")
    parser.add_argument("binary")
    parser.add_argument("--shots", default=tempfile.mkdtemp(prefix="zwack-pixel-shots-"))
    arguments = parser.parse_args()
    import shutil
    missing = [tool for tool in ("Xvfb", "xdotool", "import", "xprop", "convert") if shutil.which(tool) is None]
    if page_test.webdriver is None or not os.access(arguments.binary, os.X_OK) or missing \
            or not os.path.isfile(os.path.join(arguments.page_dir, "zwack_core.wasm")):
        print("skipped: no Selenium, no page, no desktop game or none of " + ", ".join(missing))
        sys.exit(SKIP)
    os.makedirs(arguments.shots, exist_ok=True)
    page_dir = os.path.abspath(arguments.page_dir)
    pages, controls, texts = page_pictures(page_dir, arguments.shots)
    red_angle = next(control for control in controls["turn"] if control[0] == "rangle")
    desktops = desktop_pictures(os.path.abspath(arguments.binary), arguments.shots, red_angle)
    failures = []
    for name in ("title", "round", "turn"):
        desktop, shift = align(desktops[name], pages[name])
        total, clear, differing = compare(desktop, pages[name], controls[name], texts[name])
        print(f"{name}: {total} of {WIDTH * HEIGHT} pixels differ, {clear} of them by more than {SHADE} "
              f"(the desktop's client area found {shift} off)")
        for (owner, part), (count, left, top, right, bottom) in sorted(differing.items(), key=lambda i: -i[1][0]):
            print(f"  {owner} ({part}): {count} in x {left}-{right}, y {top}-{bottom}")
        for (owner, part), (count, left, top, right, bottom) in differing.items():
            if part == "drawing":
                failures.append(f"{name}: {count} pixels of {owner}'s own drawing differ, "
                                f"in x {left}-{right}, y {top}-{bottom}")
        glyphs = sum(count for (_, part), (count, *_) in differing.items() if part == "text")
        if glyphs > TEXT_SHARE * WIDTH * HEIGHT:
            failures.append(f"{name}: {glyphs} pixels of its text differ")
    print(f"screenshots in {arguments.shots}")
    for failure in failures:
        print("FAILED: " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
