"""The page's pictures against the desktop window's, at the same rest
points of the same recorded match: the title screen, and the first round
once it is drawn and before the playback types its first key.

  pixel_compare.py PAGE_DIR BINARY [--shots FOLDER]

The desktop game runs on its own Xvfb (tests/e2e/driver.py), the page in
headless Chromium at a pixel ratio of 1, served on loopback by this script.
Both client areas (800 x 600, below the menu bar) are compared pixel by
pixel; what differs is counted by the control it falls in (the layout the
page is built from), the rest is the playfield's own drawing. The text the
controls show is drawn by two font engines, so their anti-aliasing may
differ; the playfield itself must be the same to the pixel. Exit status 77
when a tool is missing."""

import argparse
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
# A shade apart, as two gradients' rounding are: counted apart.
SHADE = 8
# The playfield's own drawing (sky, ground, sprites), outside every
# control, is the same to the pixel but for this many, and the whole
# title screen, which is drawing and three lines of text, differs in no
# more than this share of its pixels (the text's anti-aliasing).
PLAYFIELD_DIFFERING = 20
TITLE_SHARE = 0.01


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


def desktop_pictures(binary, shots):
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
        with driver.Session(binary, shots, "pixels-round", options=("--replay", match)) as session:
            screen = session.wait_for(lambda s: s.pixel(400, 599) == GROUND, "the first round")
            pictures["round"] = Picture(screen.data, driver.SCREEN_WIDTH, *session.origin)
            screen.save(os.path.join(shots, "desktop-round.png"), driver.Rect(0, 0, WIDTH, HEIGHT))
    return pictures


def page_pictures(page_dir, shots):
    page_test.PAGE_DIR = page_dir
    case = page_test.PageTest("test_core_fingerprint_is_the_desktops")
    page_test.PageTest.setUpClass()
    pictures = {}
    controls = {}
    try:
        case.setUp()
        driver = case.driver

        def picture(name):
            png = driver.get_screenshot_as_png()
            with open(os.path.join(shots, f"page-{name}-whole.png"), "wb") as out:
                out.write(png)
            size = driver.execute_script("return [window.innerWidth, window.innerHeight, devicePixelRatio]")
            assert size[2] == 1, f"pixel ratio {size[2]}"
            where = driver.execute_script(
                "const r = document.getElementById('client').getBoundingClientRect(); return [r.left, r.top]")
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
    finally:
        page_test.PageTest.tearDownClass()
    return pictures, controls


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


def compare(desktop, page, controls):
    differing = {}
    total = clear = 0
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
            box = differing.setdefault(owner, [0, x, y, x, y])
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
    pages, controls = page_pictures(page_dir, arguments.shots)
    desktops = desktop_pictures(os.path.abspath(arguments.binary), arguments.shots)
    failures = []
    for name in ("title", "round"):
        desktop, shift = align(desktops[name], pages[name])
        total, clear, differing = compare(desktop, pages[name], controls[name])
        print(f"{name}: {total} of {WIDTH * HEIGHT} pixels differ, {clear} of them by more than {SHADE} "
              f"(the desktop's client area found {shift} off)")
        for owner, (count, left, top, right, bottom) in sorted(differing.items(), key=lambda i: -i[1][0]):
            print(f"  {owner}: {count} in x {left}-{right}, y {top}-{bottom}")
        playfield = differing.get("playfield", [0])[0]
        if playfield > PLAYFIELD_DIFFERING:
            failures.append(f"{name}: {playfield} pixels of the playfield's own drawing differ")
        if name == "title" and total > TITLE_SHARE * WIDTH * HEIGHT:
            failures.append(f"title: {total} pixels differ")
    print(f"screenshots in {arguments.shots}")
    for failure in failures:
        print("FAILED: " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
