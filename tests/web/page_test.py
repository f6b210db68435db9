"""The web page in a real browser: headless Chromium driven by its
WebDriver with real key and mouse events, on a page server this test runs
itself on loopback.

  page_test.py PAGE_DIR [--desktop BINARY] [--long]

PAGE_DIR is what scripts/web builds (build-web/). Without it, or without
Chromium, its driver or Selenium, the test is skipped (exit 77). BINARY is
the desktop game, whose lines the page's must equal; without it those
cases are skipped. --long runs only the cases that take minutes."""

import argparse
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SKIP = 77
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# The desktop build's fingerprint: the same draws and the same bits.
DESKTOP_FINGERPRINT = "84da9d5e0459f40e"
# What the core's waiting() says (game/game.h).
WAITING_MOVE, WAITING_STEP, WAITING_BOX = 0, 1, 2

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    webdriver = None

PAGE_DIR = None
DESKTOP = None
MATCHES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "record", "matches")
REPLAY_END_TEXT = "The recorded match has ended. The players may play on from here."


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def browser_options(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in (
        "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
        f"--user-data-dir={profile}", "--window-size=1000,800",
        "--no-first-run", "--no-default-browser-check", "--disable-extensions",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--disable-default-apps", "--metrics-recording-only", "--safebrowsing-disable-auto-update",
        # Nothing but loopback resolves, so the browser reaches no other address.
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
    ):
        options.add_argument(argument)
    return options


class PageTest(unittest.TestCase):
    """One server and one browser for the whole run; each test opens the
    page afresh."""

    @classmethod
    def setUpClass(cls):
        handler = functools.partial(QuietHandler, directory=PAGE_DIR)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        cls.server.daemon_threads = True
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.address = f"http://127.0.0.1:{cls.server.server_address[1]}/index.html"
        cls.profile = tempfile.mkdtemp(prefix="zwack-web-")
        cls.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=browser_options(cls.profile))
        cls.driver.set_page_load_timeout(30)
        cls.driver.set_script_timeout(30)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        cls.server.server_close()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def setUp(self):
        self.driver.get(self.address)
        self.wait_for("the page to start",
                      lambda: self.js("return Boolean(window.zwackPage && zwackPage.ready)"))

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_for(self, what, condition, seconds=20):
        try:
            return WebDriverWait(self.driver, seconds, poll_frequency=0.02).until(lambda _: condition())
        except Exception as error:  # the message says what never came
            raise AssertionError(f"timed out waiting for {what}") from error

    def control(self, name):
        return self.driver.find_element(By.CSS_SELECTOR, f'[data-control="{name}"]')

    def shown(self, name):
        return self.js("return getComputedStyle(arguments[0]).visibility", self.control(name)) == "visible"

    def caption(self, panel):
        return self.js("return arguments[0].querySelector('.caption').textContent", self.control(panel))

    def waiting(self):
        return self.js("return zwackPage.core.waiting()")

    def turn(self):
        return self.js("return zwackPage.core.turn()")

    def start_round(self):
        ActionChains(self.driver).send_keys("a").perform()
        self.wait_for("the first round", lambda: self.shown("gpanel") or self.shown("rpanel"))
        # The title screen's key is not typed into the box the round gives
        # the focus to.
        prefix = "g" if self.turn() == 0 else "r"
        self.assertEqual((self.control(prefix + "angle").get_property("value"),
                          self.control(prefix + "velocity").get_property("value")), ("20", "50"))

    def test_core_fingerprint_is_the_desktops(self):
        self.assertEqual(self.js("return zwackPage.core.core_fingerprint()"), DESKTOP_FINGERPRINT)

    def test_title_screen_as_the_window_opens(self):
        self.assertTrue(self.shown("intro1"))
        self.assertEqual(self.control("intro1").text, "ZWACK")
        self.assertEqual(self.control("intro2").text, "!! PLIFF !!")
        for panel in ("gpanel", "rpanel"):
            self.assertFalse(self.shown(panel), panel)
        # The title screen's faces come with the page.
        loaded = self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "document.fonts.ready.then(() => done([...document.fonts]"
            ".filter((f) => f.status === 'loaded').map((f) => f.family.replaceAll('\"', '') + ' ' + f.weight)))")
        self.assertLessEqual({"Comic Neue 700", "Liberation Sans 400"}, set(loaded))
        # A sprite is its picture, keyed: the sun's corner is see-through,
        # its middle is not, and it stands at its place.
        self.wait_for("the sun's picture", lambda: self.js(
            "const c = arguments[0].getContext('2d');"
            "return c.getImageData(39, 36, 1, 1).data[3] === 255", self.control("Image1(0)")))
        corner_alpha = self.js("return arguments[0].getContext('2d').getImageData(0, 0, 1, 1).data[3]",
                               self.control("Image1(0)"))
        self.assertEqual(corner_alpha, 0)
        sun = self.control("Image1(0)")
        self.assertEqual((sun.location["x"] - self.control("Image1(0)").find_element(By.XPATH, "..").location["x"],
                          sun.size["width"], sun.size["height"]), (56, 79, 72))

    def fire_by_typing(self, side, angle, velocity, press):
        prefix = "g" if side == 0 else "r"
        for name, text in ((prefix + "angle", angle), (prefix + "velocity", velocity)):
            box = self.control(name)
            box.click()
            box.send_keys(Keys.CONTROL, "a")
            box.send_keys(text)
        if press == "enter":
            self.control(prefix + "velocity").send_keys(Keys.ENTER)
        else:
            self.control("Command1" if side == 0 else "Command2").click()

    def surface_pixel(self, x, y):
        return self.js("const s = document.getElementById('surface');"
                       "return Array.from(s.getContext('2d').getImageData(arguments[0], arguments[1], 1, 1).data)"
                       ".slice(0, 3)", x, y)

    def test_shots_run_to_their_end_and_pass_the_turn(self):
        self.assertEqual(self.surface_pixel(400, 599), [0, 255, 255], "the title screen's surface is sky")
        self.start_round()
        # The battlefield's ground boxes reach down to the bottom edge.
        self.assertEqual(self.surface_pixel(400, 599), [0, 128, 0])
        self.assertEqual(self.surface_pixel(400, 0), [0, 255, 255])
        # Enter in a box and the X button both fire; each shot runs its
        # steps to the end and the turn passes, or the round's box opens.
        for press in ("enter", "x"):
            side = self.turn()
            self.assertTrue(self.shown("gpanel" if side == 0 else "rpanel"))
            self.fire_by_typing(side, "45", "60", press)
            self.wait_for(f"the shot fired by {press} to start", lambda: self.waiting() != WAITING_MOVE
                          or self.turn() != side, seconds=5)
            self.wait_for(f"the shot fired by {press} to end",
                          lambda: self.waiting() != WAITING_STEP, seconds=20)
            if self.waiting() == WAITING_BOX:
                self.driver.find_element(By.ID, "message-ok").click()
                self.wait_for("the next round", lambda: self.waiting() == WAITING_MOVE)
                continue
            self.assertEqual(self.waiting(), WAITING_MOVE)
            self.assertNotEqual(self.turn(), side, f"the turn did not pass after the shot fired by {press}")
            self.assertTrue(self.shown("rpanel" if side == 0 else "gpanel"))
            # The turn hands the keyboard to the angle box, its text
            # selected for the next player to type over.
            angle = "rangle" if side == 0 else "gangle"
            self.assertEqual(self.focus_and_selection(), (angle, self.control(angle).get_property("value")))
        # At rest the page draws no frames.
        frames = self.js("return zwackPage.frames")
        time.sleep(0.3)
        self.assertEqual(self.js("return zwackPage.frames"), frames, "frames drawn while nothing moves")

    def test_tab_goes_round_the_side_on_turn_and_the_scores(self):
        self.start_round()
        # From the angle box of the side on turn, as the desktop window's
        # Tab order has it, past the other side's hidden panel, and round.
        rounds = {
            0: ["gangle", "gvelocity", "Command1", "scor1", "scor2", "gangle"],
            1: ["rangle", "rvelocity", "scor1", "scor2", "Command2", "rangle"],
        }
        expected = rounds[self.turn()]
        # A click places the cursor; Tab into a box selects all it holds.
        self.control(expected[0]).click()
        self.assertEqual(self.focus_and_selection(), (expected[0], ""))
        seen = [self.js("return document.activeElement.dataset.control")]
        for _ in expected[1:]:
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            control, selected = self.focus_and_selection()
            seen.append(control)
            if self.js("return document.activeElement.tagName") == "INPUT":
                self.assertEqual(selected, self.control(control).get_property("value"), control)
        self.assertEqual(seen, expected)
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
        self.assertEqual(self.js("return document.activeElement.dataset.control"), expected[-2])

    def focus_and_selection(self):
        """The control with the keyboard, and the text selected in it."""
        return tuple(self.js(
            "const e = document.activeElement;"
            "return [e.dataset.control, e.tagName === 'INPUT' ? e.value.slice(e.selectionStart, e.selectionEnd) : '']"))

    def open_page(self, query):
        self.driver.get(self.address + query)
        self.wait_for("the page to start",
                      lambda: self.js("return Boolean(window.zwackPage && zwackPage.ready)"))

    def test_demo_plays_itself_at_each_skill(self):
        for skill in (1, 5):
            with self.subTest(skill=skill):
                self.open_page(f"?computer=both&skill={skill}")
                for panel in ("gpanel", "rpanel"):
                    self.assertEqual(self.caption(panel)[-11:], " (COMPUTER)", panel)
                # It starts from the title screen by itself, and the turn
                # goes back and forth.
                self.wait_for(f"the demo's third shot at skill {skill}",
                              lambda: self.js("return zwackPage.shots") >= 3, seconds=40)

    def test_computer_answers_a_persons_shot(self):
        self.open_page("?computer=red&skill=3")
        self.start_round()
        self.assertEqual((self.caption("gpanel"), self.caption("rpanel")),
                         ("GREEN'S INPUT", "RED'S INPUT (COMPUTER)"))
        self.wait_for("green's turn", lambda: self.turn() == 0 and self.waiting() == WAITING_MOVE
                      or self.waiting() == WAITING_BOX, seconds=30)
        if self.waiting() == WAITING_BOX:
            self.skipTest("the computer's first shot ended the round")
        # The person cannot type into the computer's boxes.
        self.assertTrue(self.control("rangle").get_property("readOnly"))
        shots = self.js("return zwackPage.shots")
        self.fire_by_typing(0, "45", "60", "enter")
        self.wait_for("the computer's answer",
                      lambda: self.js("return zwackPage.shots") >= shots + 2 or self.waiting() == WAITING_BOX,
                      seconds=30)

    def test_persons_first_turn_against_the_computer_has_the_keys(self):
        # Two people click into their box at a round's first turn; against
        # the computer the person's keys go straight into the angle box.
        self.open_page("?computer=red&skill=1")
        self.start_round()
        for _ in range(20):
            if self.turn() == 0:
                break
            self.driver.find_element(By.ID, "menu-game").click()
            self.driver.find_element(By.ID, "menu-new").click()
        else:
            self.skipTest("no round began on green")
        self.assertEqual(self.js("return document.activeElement.dataset.control"), "gangle")
        ActionChains(self.driver).send_keys("45").perform()
        self.assertEqual(self.control("gangle").get_property("value"), "45")

    def test_computer_types_into_the_box_with_the_keyboard(self):
        # As on the desktop: the angle box takes the focus and shows each
        # key as it comes, then the velocity box; a person sees the focus
        # frame on the box being typed into.
        self.open_page("?computer=both&skill=1")
        # What has the keyboard and what it shows, each time that changes,
        # sampled far more often than the computer's keys come.
        self.js("""
            const seen = [];
            window.typingSeen = seen;
            setInterval(() => {
              const e = document.activeElement;
              const core = zwackPage.core;
              const now = [e.dataset.control || e.id, e.tagName === 'INPUT' ? e.value : '',
                           e.tagName === 'INPUT' ? e.value.slice(e.selectionStart, e.selectionEnd) : '',
                           core.turn(), zwackPage.shots, core.round_number()];
              const last = seen[seen.length - 1];
              if (!last || now.some((v, n) => v !== last[n])) seen.push(now);
            }, 2);""")
        self.wait_for("the demo's first shot", lambda: self.js("return zwackPage.shots") >= 1, seconds=30)
        seen = self.js("return typingSeen")
        first_turn = [s for s in seen if s[4] == 0 and s[5] >= 1]
        prefix = "g" if first_turn[0][3] == 0 else "r"
        typed = {name: self.control(prefix + name).get_property("value") for name in ("angle", "velocity")}
        # Each key in the box with the keyboard, in order, the cursor after
        # it; a box's text all selected is the focus handed over, not a key.
        keys = [(control, value) for control, value, selected, *_ in first_turn
                if control in (prefix + "angle", prefix + "velocity") and selected != value]
        expected = [(prefix + name, typed[name][:n])
                    for name in ("angle", "velocity") for n in range(1, len(typed[name]) + 1)]
        self.assertEqual(keys, expected)

    def test_new_in_mid_flight_ends_the_shot_and_begins_a_round(self):
        self.start_round()
        first_round = self.js("return zwackPage.core.round_number()")
        # Steep and slow: a long flight, well within which New comes.
        self.fire_by_typing(self.turn(), "89", "60", "enter")
        self.assertEqual(self.waiting(), WAITING_STEP)
        self.driver.find_element(By.ID, "menu-game").click()
        self.driver.find_element(By.ID, "menu-new").click()
        self.assertEqual(self.waiting(), WAITING_MOVE)
        self.assertEqual(self.js("return zwackPage.core.round_number()"), first_round + 1)
        self.assertFalse(self.shown("ball"))
        frames = self.js("return zwackPage.frames")
        time.sleep(0.3)
        self.assertLessEqual(self.js("return zwackPage.frames"), frames + 1, "frames drawn after New")

    def test_credits_box_opens_and_closes(self):
        self.driver.find_element(By.ID, "menu-credits").click()
        self.assertEqual(self.waiting(), WAITING_BOX)
        self.assertIn("ZWACK PLIFF - a tek-demo", self.driver.find_element(By.ID, "message-text").text)
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.wait_for("the credits to close", lambda: self.waiting() == WAITING_MOVE)
        self.assertFalse(self.driver.find_element(By.ID, "message-shade").is_displayed())

    def test_quit_returns_to_the_title_screen(self):
        self.start_round()
        self.driver.find_element(By.ID, "menu-game").click()
        self.driver.find_element(By.ID, "menu-quit").click()
        self.wait_for("the title screen", lambda: self.shown("intro1"))
        self.assertFalse(self.shown("gpanel") or self.shown("rpanel"))
        self.assertEqual(self.waiting(), WAITING_MOVE)
        # And it plays again from there.
        self.start_round()

    def test_each_served_font_has_its_licence_beside_it(self):
        fonts = os.path.join(PAGE_DIR, "fonts")
        faces = [name for name in os.listdir(fonts) if name.endswith((".ttf", ".woff2"))]
        self.assertTrue(faces)
        for face in faces:
            with self.subTest(face=face):
                licence = os.path.join(fonts, face.split("-")[0] + ".copyright")
                with open(licence, encoding="utf-8") as text:
                    # The fonts themselves, not the packaging, under the SIL Open Font License.
                    self.assertIn("License: SIL-OFL-1.1", text.read())

    # --- A recorded match ---------------------------------------------------

    def choose_match(self, query, path):
        self.open_page(query)
        self.driver.find_element(By.ID, "replay-file").send_keys(os.path.abspath(path))

    def page_verify_line(self, path):
        self.choose_match("?replay&verify", path)
        self.wait_for(f"the page's verdict on {os.path.basename(path)}",
                      lambda: self.js("return zwackPage.replay.verified") == 1, seconds=10)
        return self.js("return zwackPage.replay.line")

    def test_verify_line_is_the_desktops(self):
        if DESKTOP is None:
            self.skipTest("no desktop game given (--desktop)")
        with tempfile.TemporaryDirectory(prefix="zwack-web-matches-") as folder:
            names = []
            for name in sorted(os.listdir(MATCHES)):
                shutil.copy(os.path.join(MATCHES, name), folder)
                names.append(name)
            # The ways a file goes wrong that a reader and a replay tell
            # apart: a digest, a side, a draw, the core, a cut-off end.
            with open(os.path.join(MATCHES, "demo.zpm"), encoding="utf-8") as match:
                lines = match.read().split("\n")
            shot = next(n for n, line in enumerate(lines) if '"event":"shot"' in line)
            round_line = next(n for n, line in enumerate(lines) if '"event":"round"' in line)
            variants = {
                "digest.zpm": {shot: lines[shot].replace(lines[shot][lines[shot].index('"digest":"') + 10:][:16],
                                                         "0123456789abcdef")},
                "side.zpm": {shot: lines[shot].replace('"side":"green"', '"side":"red"')
                             if '"side":"green"' in lines[shot] else lines[shot].replace('"side":"red"', '"side":"green"')},
                "core.zpm": {0: lines[0].replace(DESKTOP_FINGERPRINT, "0000000000000000")},
            }
            # A round keeps its 35 draws, the first one's bits those of 1.0.
            first_draw = lines[round_line].index('"draws":["') + 10
            variants["draw.zpm"] = {round_line: lines[round_line][:first_draw] + "3f800000"
                                    + lines[round_line][first_draw + 8:]}
            for name, changed in variants.items():
                edited = [changed.get(n, line) for n, line in enumerate(lines)]
                with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
                    out.write("\n".join(edited))
                names.append(name)
            with open(os.path.join(folder, "cut.zpm"), "w", encoding="utf-8") as out:
                out.write("\n".join(lines).rstrip("\n"))
            names.append("cut.zpm")
            for name in names:
                with self.subTest(match=name):
                    desktop = subprocess.run([DESKTOP, "--replay", name, "--verify"], cwd=folder, capture_output=True,
                                             text=True, timeout=60, env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
                    expected = (desktop.stdout + desktop.stderr).strip()
                    self.assertTrue(expected.startswith(f"zwackpliff: '{name}': "), expected)
                    self.assertEqual(self.page_verify_line(os.path.join(folder, name)), expected)

    def test_replay_plays_the_record_back_to_its_end(self):
        # The one with a New in mid-flight, at the step it came at.
        for name in ("new_in_flight.zpm", "score_edited.zpm"):
            with self.subTest(match=name):
                path = os.path.join(MATCHES, name)
                with open(path, encoding="utf-8") as match:
                    events = len(match.read().splitlines()) - 1
                self.choose_match("?replay", path)
                self.wait_for("the playback to start", lambda: self.js("return zwackPage.replay.playing"))
                for panel in ("gpanel", "rpanel"):
                    self.assertEqual(self.caption(panel)[-9:], " (REPLAY)", panel)
                # The person's keys do nothing while it plays.
                self.wait_for("the first round", lambda: self.shown("gpanel") or self.shown("rpanel"), seconds=10)
                prefix = "g" if self.turn() == 0 else "r"
                before = self.control(prefix + "angle").get_property("value")
                ActionChains(self.driver).send_keys("7").perform()
                self.assertEqual(self.control(prefix + "angle").get_property("value")[:len(before)], before[:len(before)])
                self.wait_for("the playback's end", lambda: not self.js("return zwackPage.replay.playing"), seconds=90)
                self.assertEqual(self.js("return zwackPage.replay.line"),
                                 f"zwackpliff: '{name}': {events} events played back, every digest as recorded")
                self.wait_for("the end box", lambda: self.driver.find_element(By.ID, "message-shade").is_displayed())
                self.assertEqual(self.driver.find_element(By.ID, "message-text").text, REPLAY_END_TEXT)
                self.assertEqual(self.driver.find_element(By.ID, "message-title").text, "Zwack Pliff")
                ActionChains(self.driver).send_keys(Keys.ENTER).perform()
                for panel in ("gpanel", "rpanel"):
                    self.assertFalse(self.caption(panel).endswith(" (REPLAY)"), panel)

    def test_new_from_the_menu_stops_the_playback_there(self):
        self.choose_match("?replay", os.path.join(MATCHES, "demo.zpm"))
        self.wait_for("the first round", lambda: self.js("return zwackPage.core.round_number()") >= 1, seconds=10)
        self.driver.find_element(By.ID, "menu-game").click()
        self.driver.find_element(By.ID, "menu-new").click()
        self.wait_for("the playback to stop", lambda: "New from the menu" in (self.js("return zwackPage.replay.line")))
        self.assertRegex(self.js("return zwackPage.replay.line"),
                         r"^zwackpliff: 'demo.zpm': line \d+: New from the menu: the playback stops here$")
        self.assertFalse(self.driver.find_element(By.ID, "message-shade").is_displayed())
        self.assertFalse(self.caption("gpanel").endswith(" (REPLAY)"))

    # --- Minutes long: run with --long ---------------------------------------

    def long_demo_runs_five_minutes(self):
        self.open_page("?computer=both&skill=3")
        started = time.monotonic()
        progress = None
        last_progress = started
        # Each shot or round comes within half a minute of the last: a
        # person's pace, a flight, a round's box.
        while time.monotonic() - started < 300:
            now = (self.js("return zwackPage.shots"), self.js("return zwackPage.core.round_number()"))
            if now != progress:
                progress, last_progress = now, time.monotonic()
            self.assertLess(time.monotonic() - last_progress, 30, f"the demo stuck at {progress} (shots, round)")
            self.assertFalse(self.js("return zwackPage.ended"))
            time.sleep(1)
        self.assertGreater(progress[0], 20, "shots in five minutes")


def main():
    global PAGE_DIR, DESKTOP
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("page_dir")
    parser.add_argument("--desktop")
    parser.add_argument("--long", action="store_true")
    arguments = parser.parse_args()
    PAGE_DIR = os.path.abspath(arguments.page_dir)
    if arguments.desktop and os.access(arguments.desktop, os.X_OK):
        DESKTOP = os.path.abspath(arguments.desktop)
    missing = [what for what, there in (
        ("the page (run scripts/web)", os.path.isfile(os.path.join(PAGE_DIR, "zwack_core.wasm"))),
        ("Selenium", webdriver is not None),
        ("Chromium", os.access(CHROMIUM, os.X_OK)),
        ("ChromeDriver", os.access(CHROMEDRIVER, os.X_OK)),
    ) if not there]
    if missing:
        print("skipped: no " + ", no ".join(missing))
        sys.exit(SKIP)
    if arguments.long:
        suite = unittest.TestSuite([PageTest("long_demo_runs_five_minutes")])
    else:
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(PageTest)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
