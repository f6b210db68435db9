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
  - the page reloaded mid-round takes its seat again with the match's key
    from the tab's storage: it catches up from the first input, stands
    where it stood (scores, turn, round), the host's caption no longer
    says paused, and a further shot each way keeps the records alike;
  - the page's WebSocket dropped, the page comes back by itself;
  - a seat the host refuses is forgotten: the next reload tries nothing;
  - the tab closed, the host's player is told; a new tab holds no seat;
    Quit leaves the match and the seat with it;
  - the page's computer is refused green, and plays red against the
    host's computer round after round, closing its own boxes.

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
from driver import REQUIRED_TOOLS, Failure, Rect, check, to_pixel  # noqa: E402
from page_test import CHROMEDRIVER, CHROMIUM, browser_options, webdriver  # noqa: E402
from served_page_test import LOOPBACK, free_port_pair, wait_for_page  # noqa: E402
from two_games import CODE, Game, read_events, rounds, shots  # noqa: E402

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
    # The code is spent: Join would only give the seat up.
    check(browser.execute_script("return [document.getElementById('join-code').disabled, "
                                 "document.getElementById('join-button').disabled]") == [True, True],
          "the code box still takes a code while the page holds the seat")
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


def play_on(browser, game, enough, what, timeout=240):
    """Red's shots typed in the page and the boxes closed on both screens,
    until enough(host_events, page_events, page_boxes_closed, page_state) holds."""
    page_boxes = 0
    red_shots_told = sum(1 for e in browser.execute_script(PAGE_STATE)["told"]
                         if e.get("event") == "shot" and e["side"] == "red")
    fired = red_shots_told
    next_box_check = 0.0
    deadline = time.monotonic() + timeout
    while True:
        state = browser.execute_script(PAGE_STATE)
        check(state["stopped"] is None, f"the page's match stopped: {state['stopped']}")
        check(state["playing"], f"the page's match ended: {state['ended']}")
        check(game.running(), "the host ended")
        told = state["told"]
        host = game.events()
        if enough(host, told, page_boxes, state) and not state["box"]:
            return state
        check(time.monotonic() < deadline,
              f"{what}: after {fired} red shots typed, the host has {len(shots(host))} shots and the page "
              f"{len(shots(told))}")
        if time.monotonic() >= next_box_check:
            # The host's round box, closed by its player.
            game.close_boxes()
            next_box_check = time.monotonic() + 1.5
        if state["box"]:
            page_boxes += 1
            browser.find_element(By.ID, "message-ok").click()
        else:
            red_told = sum(1 for e in shots(told) if e["side"] == "red")
            red_shots_told = max(red_shots_told, red_told)
            # Red's turn with nothing running, and the last shot typed come back numbered.
            if (state["started"] and state["turn"] == 1 and state["waiting"] == 0
                    and red_shots_told >= fired):
                aim = browser.execute_script(RED_AIM)
                type_into(browser, "rangle", aim["angle"])
                type_into(browser, "rvelocity", aim["velocity"]).send_keys(Keys.ENTER)
                fired += 1
        time.sleep(0.3)


def events_alike(browser, game):
    """Both quiet again: the same events, field for field, digest for digest."""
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
    return host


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

    def enough(host, told, page_boxes, _state):
        return (sum(1 for e in shots(host) if e["side"] == "red") >= 2
                and sum(1 for e in shots(host) if e["side"] == "green") >= 2
                and sum(1 for e in shots(told) if e["side"] == "green") >= 2
                and rounds(host) >= 2 and rounds(told) >= 2 and page_boxes >= 1)

    play_on(browser, game, enough, "the match")
    check(browser.execute_script(PAGE_STATE)["frames"] > frames_before, "the page drew no flight")
    host = events_alike(browser, game)
    print(f"   {len(host)} events alike, {rounds(host)} rounds, {len(shots(host))} shots")


# What the page shows of the match: both scores, the turn, the round.
STANDING = """
const p = window.zwackPage, core = p.core;
const value = (name) => document.getElementById(`control-${name}`).value;
return { scores: [value("scor1"), value("scor2")], turn: core.turn(), round: core.round_number(),
         started: core.round_started(), waiting: core.waiting(), caught_up: p.net.caughtUp,
         catch_up_ms: p.net.catchUpMilliseconds, playing: p.net.playing(),
         status: document.getElementById("join-status").textContent,
         seat: sessionStorage.getItem("zwackpliff.seat") !== null, received: window.zwackJoin.received.length };
"""

# The seat the tab keeps, name and key: handed back to a tab, never printed.
KEPT_SEAT = 'return sessionStorage.getItem("zwackpliff.seat");'



def standing(browser):
    return browser.execute_script(STANDING)


def wait_page(browser, test, what, timeout=30):
    deadline = time.monotonic() + timeout
    while True:
        state = standing(browser)
        if test(state):
            return state
        check(time.monotonic() < deadline, f"{what}: the page stands at {state}")
        time.sleep(0.2)


def resumed(browser, game, before, what):
    """The page reloaded takes its seat again: it says so, catches up with
    every input from the first, and shows the match as it stood."""
    status_says(browser, "Back in match", timeout=30)
    after = wait_page(browser, lambda s: s["playing"] and s["caught_up"] >= 1 and s["waiting"] == 0,
                      f"{what}: the page did not catch up")
    for name in ("scores", "turn", "round", "started"):
        check(after[name] == before[name], f"{what}: the page's {name} is {after[name]!r}, not {before[name]!r}")
    told = browser.execute_script(PAGE_STATE)["told"]
    host = game.events()
    check([event_key(e) for e in told] == [event_key(e) for e in host][:len(told)] and len(told) >= len(before["told"]),
          f"{what}: the page caught up with {len(told)} events unlike the host's {len(host)}")
    return after


def mid_round(host, told, _boxes, state):
    """Red's turn after green's shot, both games alike: the host waits on
    the page."""
    return (bool(told) and told[-1].get("event") == "shot" and told[-1]["side"] == "green"
            and state["started"] and state["turn"] == 1 and state["waiting"] == 0
            and [event_key(e) for e in host] == [event_key(e) for e in told])


def host_caption(browser, game):
    """The picture of the caption of red's panel on the host's screen,
    where it says whether red's link is there or lost (paused)."""
    left, top, width, _ = browser.execute_script(
        'return window.zwackPage.layout.controls.find((c) => c.name === "rpanel").box;')
    band = Rect(to_pixel(left) + 2, to_pixel(top), to_pixel(width) - 4, 14)
    return game.session.screenshot().region(band)


def wait_caption(browser, game, test, what, timeout=15):
    deadline = time.monotonic() + timeout
    while not test(host_caption(browser, game)):
        check(time.monotonic() < deadline, f"the host's caption of red's panel never showed {what}")
        time.sleep(0.2)


# The seat the tab held, for a tab of its own later.
KEPT = {}


def reloaded_mid_round_resumes(browser, game):
    """The page reloaded in the middle of a round, red on turn after
    green's shot: the host is told red is back, the page stands where it
    stood, and the match plays on, shot for shot alike."""
    play_on(browser, game, mid_round, "a round's middle")
    before = standing(browser)
    before["told"] = browser.execute_script(PAGE_STATE)["told"]
    check(before["seat"], "the tab keeps no seat of the match it plays")
    check(before["turn"] == 1 and before["started"], f"not red's turn mid-round: {before}")
    KEPT["seat"] = browser.execute_script(KEPT_SEAT)
    pictures = game.box_pictures()
    playing_caption = host_caption(browser, game)
    browser.refresh()
    after = resumed(browser, game, before, "reloaded mid-round")
    # The host's player is told (the link lost, then red back, often too
    # quick to see between) and the caption no longer says paused.
    game.wait_new_words(pictures, timeout=10, what="red is back")
    wait_caption(browser, game, lambda c: c == playing_caption, "red back")
    game.session.shot("red-back")
    print(f"   caught up with {len(before['told'])} events in {after['catch_up_ms']:.0f} ms")
    one_more_each = one_more_shot_each(game)
    play_on(browser, game, one_more_each, "after the reload")
    host = events_alike(browser, game)
    print(f"   {len(host)} events alike after the reload")


def one_more_shot_each(game):
    """A play_on() goal: a shot more of each side in the host's record than
    it holds now, and green's in the page's too."""
    def count(events, side):
        return sum(1 for e in shots(events) if e["side"] == side)

    red, green = count(game.events(), "red"), count(game.events(), "green")
    return lambda host, told, _boxes, _state: (count(host, "red") > red and count(host, "green") > green
                                               and count(told, "green") > green)


def lost_link_comes_back(browser, game):
    """The page's WebSocket drops while the page stays open: it takes its
    seat again by itself, goes on from the inputs it has (no catch-up from
    the first), and the match plays on alike."""
    play_on(browser, game, mid_round, "a round's middle")
    before = standing(browser)
    before["told"] = browser.execute_script(PAGE_STATE)["told"]
    playing_caption = host_caption(browser, game)
    browser.execute_script("window.zwackJoin.joiner.socket.close();")
    status_says(browser, "taking the seat again", timeout=10)
    after = resumed(browser, game, before, "the link dropped")
    wait_caption(browser, game, lambda c: c == playing_caption, "red back")
    check(after["caught_up"] == before["caught_up"], "the page caught up from the first input again")
    one_more_each = one_more_shot_each(game)
    play_on(browser, game, one_more_each, "after the link came back")
    events_alike(browser, game)


def refused_resume_forgets(browser, game):
    """A seat the host does not hold (another match's name) is refused
    in words and forgotten: the next reload pairs anew and tries nothing.
    The real seat, given back to the tab, takes its place again."""
    play_on(browser, game, mid_round, "a round's middle")
    seat = browser.execute_script(KEPT_SEAT)
    check(seat is not None, "the tab keeps no seat")
    kept = json.loads(seat)
    other = dict(kept, match=("0" if kept["match"][0] != "0" else "1") + kept["match"][1:])
    browser.execute_script("sessionStorage.setItem('zwackpliff.seat', arguments[0]);", json.dumps(other))
    before = standing(browser)
    before["told"] = browser.execute_script(PAGE_STATE)["told"]
    browser.refresh()
    status_says(browser, "another match", timeout=30)
    state = standing(browser)
    check(not state["seat"], "the tab still keeps the seat the host refused")
    check(not state["playing"], "the page plays a match the host refused")
    browser.refresh()
    WebDriverWait(browser, 10).until(lambda b: b.find_element(By.ID, "join-code"))
    time.sleep(3)
    state = standing(browser)
    check(state["status"] == "" and state["received"] == 0 and not state["playing"],
          f"a reload after the refused seat tried something: {state}")
    # The seat given back, this tab takes it again.
    browser.execute_script("sessionStorage.setItem('zwackpliff.seat', arguments[0]);", seat)
    browser.refresh()
    resumed(browser, game, before, "the seat given back")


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


def quit_forgets_the_seat(browser, game):
    """A tab of its own holds no seat and tries nothing; given the seat it
    takes it; Quit then leaves the match (the host's player is told) and
    the tab keeps no seat, so a reload would pair anew."""
    browser.get(game.page_address)
    WebDriverWait(browser, 10).until(lambda b: b.find_element(By.ID, "join-code"))
    time.sleep(3)
    state = standing(browser)
    check(not state["seat"] and state["status"] == "" and state["received"] == 0,
          f"a new tab took a seat it never held: {state}")
    browser.execute_script("sessionStorage.setItem('zwackpliff.seat', arguments[0]);", KEPT["seat"])
    browser.refresh()
    status_says(browser, "Back in match", timeout=30)
    wait_page(browser, lambda s: s["playing"] and s["caught_up"] >= 1, "the seat taken in a new tab")
    pictures = game.box_pictures()
    browser.find_element(By.ID, "menu-game").click()
    browser.find_element(By.ID, "menu-quit").click()
    game.wait_new_words(pictures, timeout=10, what="red left")
    state = standing(browser)
    check(not state["seat"], "the tab still keeps the seat of the match it quit")
    check(not state["playing"], "the page still plays the match it quit")


def computer_for_green_refused(browser, game):
    """In a joined match green is the host's: the page's computer asked to
    play it is refused in words, and nothing is paired."""
    browser.get(game.page_address + "?computer=both")
    type_code(browser, CODE)
    status_says(browser, "computer plays red only", timeout=10)
    time.sleep(1)
    check(standing(browser)["received"] == 0 and not game.events(),
          "a page whose computer would play green paired")
    browser.get(game.page_address)


def computer_plays_red(browser, game):
    """?computer=red: the page's computer plays red against the host's,
    round after round: it closes its own round boxes, fires only when the
    match lets it (the host's box closed late here), and both records hold
    the same events."""
    browser.get(game.page_address + "?computer=red&skill=5")
    type_code(browser, CODE)
    status_says(browser, "You play red in match")
    caption = browser.execute_script('return document.querySelector("#control-rpanel > .caption").textContent;')
    check(caption.endswith("(COMPUTER)"), f"red's panel says {caption!r}, not that the computer plays it")
    boxes_seen = 0
    box_up = False
    host_box_since = None
    # A battlefield nobody hits takes the host's computer 30 shots to give up.
    deadline = time.monotonic() + 200
    while True:
        state = browser.execute_script(PAGE_STATE)
        check(state["stopped"] is None, f"the page's match stopped: {state['stopped']}")
        host = game.events()
        if state["box"] and not box_up:
            boxes_seen += 1
        box_up = state["box"]
        if (boxes_seen >= 1 and not box_up and rounds(host) >= 2
                and sum(1 for e in shots(host) if e["side"] == "red") >= 2):
            break
        check(time.monotonic() < deadline,
              f"the computers played {len(shots(host))} shots in {rounds(host)} rounds; the page showed "
              f"{boxes_seen} round boxes")
        # The host's player is slow to close the round's box: red waits.
        if not game.boxes():
            host_box_since = None
        elif host_box_since is None:
            host_box_since = time.monotonic()
        elif time.monotonic() - host_box_since > 2:
            game.close_boxes()
            host_box_since = None
        time.sleep(0.3)
    host = events_alike(browser, game)
    print(f"   {len(host)} events alike, {rounds(host)} rounds, {len(shots(host))} shots")


CASES = [cpace_vectors, computer_for_green_refused, wrong_code_refused, right_code_pairs, plays_the_match,
         reloaded_mid_round_resumes, lost_link_comes_back, refused_resume_forgets, tab_closed,
         quit_forgets_the_seat]
# Each hosting game, its options and the cases a browser runs against it.
HOSTS = [("host", ["--computer", "green"], CASES),
         ("computers", ["--computer", "green", "--skill", "5"], [computer_plays_red])]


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
    passed = 0
    for name, options, cases in HOSTS:
        ran = run_host(args, name, options, cases)
        if ran is None:
            return 1
        passed += ran
    print(f"{passed} passed, 0 failed")
    return 0


def run_host(args, name, options, cases):
    """One hosting game and one browser through `cases`: how many passed,
    or None after a failure."""
    port = free_port_pair()
    passed = 0
    with tempfile.TemporaryDirectory() as folder:
        game = Game(args.binary, args.shots, name,
                    ["--host", "--listen", f"{LOOPBACK}:{port}", "--code", CODE, *options],
                    os.path.join(folder, "host.zwack"))
        browser = None
        failed = True
        try:
            game.start()
            wait_for_page(port + 1)
            browser = webdriver.Chrome(service=Service(CHROMEDRIVER),
                                       options=browser_options(os.path.join(folder, "profile")))
            game.page_address = f"http://{LOOPBACK}:{port + 1}/"
            browser.get(game.page_address)
            for case in cases:
                case(browser, game)
                check(game.running(), f"the game ended after {case.__name__}")
                print(f"ok {case.__name__}")
                passed += 1
            failed = False
        except Failure as failure:
            print(f"FAILED: {failure}")
            if browser is not None:
                try:
                    print(f"the page stands at {standing(browser)}")
                except Exception as error:  # noqa: BLE001 - only words for the failure
                    print(f"the page cannot be read: {error}")
            return None
        finally:
            if browser is not None:
                browser.quit()
            game.stop(failed)
    return passed

if __name__ == "__main__":
    sys.exit(main())
