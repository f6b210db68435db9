"""A browser joins a real hosting game, on loopback: headless Chromium opens
the page the game serves on the port after its own, and there
  - the page's CPace, on libsodium's web build, gives the draft's test
    vectors and the confirmation tags and link keys the desktop's tests pin;
  - a wrong code typed into the page is refused in words;
  - the right code pairs, the sealed link carries the join, and the host
    starts the match with the browser as red (its record begins);
  - the match plays: the host's computer shoots green, a person's keys
    shoot red in the page, each game flies both sides' shots and closes
    its round boxes, and the page's events are the host's record, digest
    for digest, with neither game finding them out of step;
  - the tab closed, the host's player is told.

    browser_join_test.py --binary zwackpliff --page build-web --shots DIR

Exit status 0 on success, 1 on a failed check, 77 when a tool is missing
or the game was built without the page."""

import argparse
import json
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "netplay"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import check_fake_peer as vectors  # noqa: E402
from driver import REQUIRED_TOOLS, Failure, check  # noqa: E402
from page_test import CHROMEDRIVER, CHROMIUM, browser_options, webdriver  # noqa: E402
from served_page_test import LOOPBACK, free_port_pair, wait_for_page  # noqa: E402
from two_games import CODE, Game, read_events, rounds  # noqa: E402

if webdriver is not None:
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait

# Each value the page computes, from the inputs the draft gives, by name.
PAGE_VECTORS = r"""
const done = arguments[arguments.length - 1];
const v = arguments[0];
const j = window.zwackJoin, c = j.cpace, h = c.fromHex;
const ascii = (t) => new TextEncoder().encode(t);
j.loadSodium().then(() => {
  const ya = c.shareOf(h(v.ya_scalar), ascii("Password"), h(v.ci), h(v.sid));
  const yb = c.shareOf(h(v.yb_scalar), ascii("Password"), h(v.ci), h(v.sid));
  const k = c.scalarMultVfy(h(v.ya_scalar), yb);
  const isk = c.iskOf(k, h(v.sid), ya, ascii("ADa"), yb, ascii("ADb"));
  const out = {
    prepend_empty: c.toHex(c.prependLen(new Uint8Array(0))),
    prepend_128: c.toHex(c.prependLen(new Uint8Array(128)).subarray(0, 3)),
    lv_cat: c.toHex(c.lvCat(ascii("1234"), ascii("5"), new Uint8Array(0), ascii("678"))),
    generator_string: c.toHex(c.generatorString(c.CPACE_DSI, ascii("Password"), h(v.ci), h(v.sid))),
    g: c.toHex(c.calculateGenerator(ascii("Password"), h(v.ci), h(v.sid))),
    ya: c.toHex(ya), yb: c.toHex(yb), k: c.toHex(k),
    k_other_way: c.toHex(c.scalarMultVfy(h(v.yb_scalar), ya)),
    isk: c.toHex(isk),
    mult: c.toHex(c.scalarMultVfy(h(v.mult_s), h(v.mult_x))),
    invalid: c.scalarMultVfy(h(v.mult_s), h(v.invalid)),
    neutral: c.scalarMultVfy(h(v.mult_s), new Uint8Array(32)),
    mac_key: c.toHex(c.macKey(h(v.sid), h(v.isk_ir))),
    ta: c.toHex(c.initiatorTag(h(v.isk_ir), h(v.sid), h(v.ya), ascii("ADa"))),
    tb: c.toHex(c.responderTag(h(v.isk_ir), h(v.sid), h(v.yb), ascii("ADb"))),
    keys: c.linkKeys(h(v.isk_ir)).map(c.toHex),
  };
  done(out);
}, (error) => done({ error: String(error) }));
"""


def cpace_vectors(browser, _game):
    given = {name: getattr(vectors, name.upper()).hex()
             for name in ("ya_scalar", "yb_scalar", "ci", "sid", "mult_s", "mult_x", "isk_ir", "ya", "yb")}
    given["invalid"] = vectors.INVALID_Y1.hex()
    browser.set_script_timeout(30)
    out = browser.execute_async_script(PAGE_VECTORS, given)
    check("error" not in out, f"libsodium did not load in the page: {out.get('error')}")
    wanted = {
        "prepend_empty": "00", "prepend_128": "800100",
        "lv_cat": "043132333401350003363738",
        "generator_string": vectors.GENERATOR_STRING.hex(), "g": vectors.G.hex(),
        "ya": vectors.YA.hex(), "yb": vectors.YB.hex(), "k": vectors.K.hex(),
        "k_other_way": vectors.K.hex(), "isk": vectors.ISK_IR.hex(),
        "mult": vectors.MULT_SX.hex(), "invalid": None, "neutral": None,
        "mac_key": vectors.MAC_KEY.hex(), "ta": vectors.TA.hex(), "tb": vectors.TB.hex(),
        "keys": [vectors.HOST_TO_JOINER.hex(), vectors.JOINER_TO_HOST.hex(), vectors.MATCH_KEY.hex()],
    }
    for name, value in wanted.items():
        check(out.get(name) == value, f"the page's {name} is {out.get(name)}, not {value}")


def type_code(browser, code):
    box = WebDriverWait(browser, 10).until(lambda b: b.find_element(By.ID, "join-code"))
    box.clear()
    box.send_keys(code, Keys.ENTER)


def status_says(browser, words, timeout=20):
    try:
        WebDriverWait(browser, timeout).until(
            lambda b: words in b.find_element(By.ID, "join-status").text)
    except Exception:
        raise Failure(f"the page never said {words!r}; it says "
                      f"{browser.find_element(By.ID, 'join-status').text!r}")


def wrong_code_refused(browser, _game):
    type_code(browser, f"{(int(CODE) + 1) % 1000000:06d}")
    status_says(browser, "rong pairing code")
    # The host waits a moment before the next guess from the same address.
    time.sleep(1.5)


def right_code_pairs(browser, game):
    type_code(browser, CODE)
    status_says(browser, "You play red in match")
    deadline = time.monotonic() + 20
    while not read_events(game.record)[0]:
        check(time.monotonic() < deadline, "the host wrote no match with the browser")
        time.sleep(0.2)


PAGE_STATE = """
const p = window.zwackPage, core = p.core;
return { playing: p.net.playing(), stopped: p.net.stopped, ended: p.net.ended,
         turn: core.turn(), waiting: core.waiting(), started: core.round_started(),
         box: !document.getElementById("message-shade").hidden, frames: p.frames,
         told: p.net.told() };
"""

# The record's fields of an event, as both games write them.
EVENT_FIELDS = ("event", "side", "angle", "velocity", "draws", "flight_step", "text", "digest")


def event_key(event):
    return tuple((name, json.dumps(event.get(name))) for name in EVENT_FIELDS)


def type_into(browser, name, text):
    box = browser.find_element(By.ID, f"control-{name}")
    box.click()
    box.send_keys(Keys.CONTROL, "a")
    box.send_keys(text)
    return box


# What the page's computer would type for red at its best skill, for the
# person to type: the round ends sooner.
RED_AIM = """
const core = window.zwackPage.core;
if (!window.testAimsRed) { core.play_computer(1, 5, 2212); window.testAimsRed = true; }
return core.computer_choice(1);
"""


def plays_the_match(browser, game):
    """Shots each way until a round is won: the page's red keys, the host's
    computer's green; each game's round box shown and closed."""
    state = {}
    deadline = time.monotonic() + 30
    while not state.get("playing"):
        check(time.monotonic() < deadline, "the page never began the match the host started")
        time.sleep(0.2)
        state = browser.execute_script(PAGE_STATE)
    frames_before = state["frames"]
    # Green's panel is the host's: nothing on it takes the person's keys.
    locked = browser.execute_script("""
        return ["gangle", "gvelocity", "Command1"].map((name) => {
          const element = document.getElementById(`control-${name}`);
          return element.disabled && (element.tagName !== "INPUT" || element.readOnly);
        });""")
    check(all(locked), f"green's angle, velocity and Fire are not all locked in the page: {locked}")
    caption = browser.execute_script('return document.querySelector("#control-gpanel > .caption").textContent;')
    check(caption.endswith("(NETWORK)"), f"green's panel says {caption!r}, not whose keyboard types there")
    fired = 0
    page_boxes = 0
    red_shots_told = 0
    next_box_check = 0.0
    deadline = time.monotonic() + 240
    while True:
        state = browser.execute_script(PAGE_STATE)
        check(state["stopped"] is None, f"the page's match stopped: {state['stopped']}")
        check(state["playing"], f"the page's match ended: {state['ended']}")
        check(game.running(), "the host ended")
        told = state["told"]
        host_shots = [e for e in game.events() if e.get("event") == "shot"]
        page_shots = [e for e in told if e.get("event") == "shot"]
        if (sum(1 for e in host_shots if e["side"] == "red") >= 2
                and sum(1 for e in host_shots if e["side"] == "green") >= 2
                and sum(1 for e in page_shots if e["side"] == "green") >= 2
                and rounds(game.events()) >= 2 and rounds(told) >= 2 and page_boxes >= 1):
            break
        check(time.monotonic() < deadline,
              f"after {fired} red shots typed, the host has {len(host_shots)} shots and the page "
              f"{len(page_shots)}")
        if time.monotonic() >= next_box_check:
            # The host's round box, closed by its player.
            game.close_boxes()
            next_box_check = time.monotonic() + 1.5
        if state["box"]:
            page_boxes += 1
            browser.find_element(By.ID, "message-ok").click()
        else:
            red_told = sum(1 for e in page_shots if e["side"] == "red")
            if red_told > red_shots_told:
                red_shots_told = red_told
            # Red's turn with nothing running, and the last shot typed come back numbered.
            if (state["started"] and state["turn"] == 1 and state["waiting"] == 0
                    and red_shots_told >= fired):
                aim = browser.execute_script(RED_AIM)
                angle, velocity = aim["angle"], aim["velocity"]
                type_into(browser, "rangle", angle)
                type_into(browser, "rvelocity", velocity).send_keys(Keys.ENTER)
                fired += 1
        time.sleep(0.3)
    check(browser.execute_script(PAGE_STATE)["frames"] > frames_before, "the page drew no flight")
    # Both quiet again: the same events, digest for digest.
    deadline = time.monotonic() + 30
    while True:
        state = browser.execute_script(PAGE_STATE)
        if state["box"]:
            browser.find_element(By.ID, "message-ok").click()
        host = game.events()
        page = state["told"]
        if [event_key(e) for e in host] == [event_key(e) for e in page]:
            break
        if time.monotonic() >= deadline:
            first = next((n for n, (a, b) in enumerate(zip(host, page)) if event_key(a) != event_key(b)),
                         min(len(host), len(page)))
            raise Failure(f"the host recorded {len(host)} events and the page told {len(page)}; "
                          f"they differ from event {first}: host {host[first:first + 1]}, "
                          f"page {page[first:first + 1]}")
        time.sleep(0.5)
    check(state["stopped"] is None, f"the page's match stopped: {state['stopped']}")
    written = [path for path in game.data_files() if "out-of-step" in os.path.basename(path)]
    check(not written, f"the host found the games out of step: {written}")
    print(f"   {len(host)} events alike, {rounds(host)} rounds, "
          f"{sum(1 for e in host if e.get('event') == 'shot')} shots")


def tab_closed(browser, game):
    """The browser's tab goes away mid-match: the host's player is told."""
    time.sleep(3)
    before = game.box_pictures()
    tab = browser.current_window_handle
    browser.switch_to.new_window("tab")
    other = browser.current_window_handle
    browser.switch_to.window(tab)
    browser.close()
    browser.switch_to.window(other)
    # At once, not after the silence the link allows (20 s).
    game.wait_new_words(before, timeout=10, what="red left")
    game.session.shot("red-left")


CASES = [cpace_vectors, wrong_code_refused, right_code_pairs, plays_the_match, tab_closed]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    missing = [tool for tool in REQUIRED_TOOLS if shutil.which(tool) is None]
    if webdriver is None or not os.path.exists(CHROMIUM) or not os.path.exists(CHROMEDRIVER):
        missing.append("chromium, its driver and Selenium")
    if missing:
        print("missing: " + ", ".join(missing))
        return 77
    if not os.path.exists(os.path.join(args.page, "sodium", "libsodium-wrappers.js")):
        print(f"no page with libsodium in {args.page}: scripts/web builds it")
        return 77
    os.makedirs(args.shots, exist_ok=True)
    port = free_port_pair()
    passed = 0
    with tempfile.TemporaryDirectory() as folder:
        game = Game(args.binary, args.shots, "host",
                    ["--host", "--listen", f"{LOOPBACK}:{port}", "--code", CODE, "--computer", "green"],
                    os.path.join(folder, "host.zwack"))
        browser = None
        failed = True
        try:
            game.start()
            wait_for_page(port + 1)
            browser = webdriver.Chrome(service=Service(CHROMEDRIVER),
                                       options=browser_options(os.path.join(folder, "profile")))
            browser.get(f"http://{LOOPBACK}:{port + 1}/")
            for case in CASES:
                case(browser, game)
                check(game.running(), f"the game ended after {case.__name__}")
                print(f"ok {case.__name__}")
                passed += 1
            failed = False
        except Failure as failure:
            print(f"FAILED: {failure}")
            return 1
        finally:
            if browser is not None:
                browser.quit()
            game.stop(failed)
    print(f"{passed} passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
