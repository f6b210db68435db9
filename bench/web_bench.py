#!/usr/bin/python3
"""The web page as a player meets it, in headless Chromium on loopback:

  - weight: every file the page is served with, gzipped as a server would
    (gzip -9), and which of them a browser fetches to play alone and which
    more to join a hosting game;
  - start-up: from the navigation to the title screen drawn (the core
    started, its controls built, the title's faces and pictures in, the
    playfield sky-coloured), seen by a probe the browser runs in the page
    before the page's own scripts, on each animation frame; 20 loads from
    a static server in this script, with the browser's cache off (a first
    visit) and on (a visit again), beside the desktop game's start-up to
    its first frame by startup_probe, as app_bench.py measures it, the
    launches taken in turns with the page's loads;
  - the 253-step example shot (green, angle 20, velocity 50, wind 20 to the
    right, over a battlefield it cannot strike: the draws of
    bench/battlefields.cpp): a match file of that one round, played back
    by the page (?replay=), then a real Enter in green's velocity box; each
    step timed in the page from the Enter to the last, 10 times, and the
    animation frames drawn;
  - CPU of the browser at rest over 10 s, on the title screen and in a
    round waiting for a move (the caret in an angle box): each process of
    the Chromium the driver started (renderers, GPU, browser, utilities),
    every thread, from /proc;
  - a desktop host (its computer plays green) and the page joined by its
    pairing code (the page plays red, a person's keys): from red's Enter
    in the page to the shot's line in the host's --record file (watched
    every 0.5 ms), ~20 shots, beside a WebSocket round trip from the same
    page to this script on loopback; the page's clock is set against this
    script's by the same socket (the sample of the shortest round trip).

    web_bench.py --build BUILD_DIR --page PAGE_DIR [--loads 20] [--shots 10]
                 [--net-shots 20] [--json FILE]

BUILD_DIR holds the game built with the benchmarks and the page compiled
in (ZWACK_WEB_DIR=PAGE_DIR); PAGE_DIR is what scripts/web builds. Every
connection is to 127.0.0.1; the browser resolves nothing else. Exit status
1 when a budget is missed, 77 when a tool is missing."""

import argparse
import base64
import functools
import hashlib
import http.server
import json
import os
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
for folder in (HERE, ROOT / "tests" / "web", ROOT / "tests" / "netplay", ROOT / "tests" / "e2e"):
    sys.path.insert(0, str(folder))

import app_bench  # noqa: E402
from page_test import CHROMEDRIVER, CHROMIUM, browser_options, webdriver  # noqa: E402

SKIP = 77
LOOPBACK = "127.0.0.1"
STEP_MS = 4.0
EXAMPLE_STEPS = 253
IDLE_SECONDS = app_bench.IDLE_SECONDS
WAITING_MOVE, WAITING_STEP, WAITING_BOX = 0, 1, 2

# bench/battlefields.cpp, example_shot_battlefield(): every draw 0.5 but
# these (counted from 1). The bits as a match file writes them.
HALF, ZERO, HIGHEST = "3f000000", "00000000", "3f7fffff"
EXAMPLE_DRAWS = [HALF] * 35
for number, bits in ((1, ZERO), (2, ZERO), (27, ZERO), (28, HIGHEST), (29, HALF), (30, ZERO), (31, ZERO),
                     (32, ZERO), (33, HALF), (34, ZERO), (35, ZERO)):
    EXAMPLE_DRAWS[number - 1] = bits
MATCH_PATH = "example-shot.zpm"
# The floor for the CPU at rest: a page with a canvas of the playfield's
# size and nothing else, from the same server.
BLANK_PATH = "blank.html"
BLANK_PAGE = b'<!DOCTYPE html><html><body><canvas width="800" height="600"></canvas></body></html>'
SETTLE_SECONDS = 5

if webdriver is not None:
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait


def median(values):
    return statistics.median(values) if values else float("nan")


def percentile(values, p):
    return app_bench.percentile(values, p)


# --- 1. What the page weighs ----------------------------------------------------

def gzipped_size(path):
    out = subprocess.run(["gzip", "-9", "-n", "-c", str(path)], capture_output=True, check=True, timeout=60)
    return len(out.stdout)


def kind_of(name):
    if name.endswith(".wasm"):
        return "core (wasm)"
    if name == "zwack_core.js":
        return "core's JS glue"
    if name.startswith("sodium/"):
        return "libsodium"
    if name.startswith("pictures/") or name == "icon.png":
        return "pictures"
    if name.startswith("fonts/"):
        return "fonts" if not name.endswith(".copyright") else "licences"
    return name


def page_weight(page_dir, fetched_alone, fetched_to_join):
    """Each file the page is served with (what scripts/web lays out, less
    its build folder): bytes and gzip -9 bytes, and who fetches it."""
    files = []
    for path in sorted(page_dir.rglob("*")):
        name = path.relative_to(page_dir).as_posix()
        if not path.is_file() or name.startswith("cmake/"):
            continue
        if name in fetched_alone:
            use = "alone"
        elif name in fetched_to_join:
            use = "join"
        else:
            use = "served, not fetched"
        files.append({"file": name, "kind": kind_of(name), "bytes": path.stat().st_size,
                      "gzip_bytes": gzipped_size(path), "fetched": use})
    totals = {}
    for use in ("alone", "join", "all"):
        chosen = [f for f in files if use == "all" or f["fetched"] == "alone"
                  or (use == "join" and f["fetched"] == "join")]
        totals[use] = {"files": len(chosen), "bytes": sum(f["bytes"] for f in chosen),
                       "gzip_bytes": sum(f["gzip_bytes"] for f in chosen)}
    kinds = {}
    for f in files:
        k = kinds.setdefault(f["kind"], {"files": 0, "bytes": 0, "gzip_bytes": 0, "fetched": set()})
        k["files"] += 1
        k["bytes"] += f["bytes"]
        k["gzip_bytes"] += f["gzip_bytes"]
        k["fetched"].add(f["fetched"])
    for k in kinds.values():
        k["fetched"] = ", ".join(sorted(k["fetched"]))
    return {"files": files, "kinds": kinds, "totals": totals}


# --- The static server and the browser --------------------------------------------

class StaticHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}
    match_text = b""

    def do_GET(self):
        made = {"/" + MATCH_PATH: (self.match_text, "text/plain"), "/" + BLANK_PATH: (BLANK_PAGE, "text/html")}
        path = self.path.split("?")[0]
        if path in made:
            body, kind = made[path]
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, *args):
        pass


class StaticServer:
    def __init__(self, page_dir):
        handler = functools.partial(StaticHandler, directory=str(page_dir))
        self.server = http.server.ThreadingHTTPServer((LOOPBACK, 0), handler)
        self.server.daemon_threads = True
        self.url = f"http://{LOOPBACK}:{self.server.server_address[1]}/"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """Headless Chromium under its driver, with its own profile."""

    def __init__(self, folder):
        self.profile = tempfile.mkdtemp(prefix="zwack-web-bench-", dir=folder)
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=browser_options(self.profile))
        self.driver.set_page_load_timeout(30)
        self.driver.set_script_timeout(30)
        self.driver.execute_cdp_cmd("Network.enable", {})

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_for(self, what, condition, seconds=20, poll=0.02):
        try:
            return WebDriverWait(self.driver, seconds, poll_frequency=poll).until(lambda _: condition())
        except Exception as error:
            raise RuntimeError(f"timed out waiting for {what}") from error

    def open(self, url):
        self.driver.get(url)
        self.wait_for("the page to start", lambda: self.js("return Boolean(window.zwackPage && zwackPage.ready)"))

    def control(self, name):
        return self.driver.find_element(By.CSS_SELECTOR, f'[data-control="{name}"]')

    def processes(self):
        """Every process of this Chromium, by pid: its kind (browser,
        renderer, gpu-process, utility: its sub-type, zygote)."""
        children = {}
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                stat = (entry / "stat").read_text()
                ppid = int(stat[stat.rindex(")") + 2:].split()[1])
            except (OSError, ValueError):
                continue
            children.setdefault(ppid, []).append(int(entry.name))
        found, todo = {}, list(children.get(self.driver.service.process.pid, []))
        while todo:
            pid = todo.pop()
            try:
                # Chromium's children rewrite their command lines as one string.
                argv = Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ").split()
            except OSError:
                continue
            kind = "browser"
            for arg in argv:
                if arg.startswith(b"--type="):
                    kind = arg[7:].decode()
                if arg.startswith(b"--utility-sub-type="):
                    sub = arg[19:].decode()
                    kind = "utility: " + sub.split(".")[0]
            found[pid] = kind
            todo += children.get(pid, [])
        return found

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)


# --- 2. Start-up ------------------------------------------------------------------

# Runs in each page before its own scripts: on every animation frame until
# the title screen is all there, the frame's time from the navigation's
# start (performance.now() counts from it). The frame whose callback sees
# it all is the one that paints it.
TITLE_PROBE = r"""
(() => {
  const probe = { drawn: null, ready: null, frames: 0 };
  window.zwackTitleProbe = probe;
  const faces = () => {
    const loaded = new Set([...document.fonts].filter((f) => f.status === "loaded")
                             .map((f) => f.family.replaceAll('"', "") + " " + f.weight));
    return loaded.has("Comic Neue 700") && loaded.has("Liberation Sans 400");
  };
  // Each sprite on the title screen is drawn into its canvas once its picture is in.
  const pictures = () => [...document.querySelectorAll("canvas.picture")].every((c) => {
    if (getComputedStyle(c).visibility !== "visible") return true;
    const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    for (let n = 3; n < data.length; n += 4) if (data[n] !== 0) return true;
    return false;
  });
  const sky = () => {
    const s = document.getElementById("surface");
    const p = s.getContext("2d").getImageData(400, 599, 1, 1).data;
    return p[0] === 0 && p[1] === 255 && p[2] === 255;
  };
  const title = () => {
    const t = document.querySelector('[data-control="intro1"]');
    return t !== null && t.textContent === "ZWACK" && getComputedStyle(t).visibility === "visible";
  };
  function check() {
    ++probe.frames;
    const now = performance.now();
    if (probe.ready === null && document.body && document.body.dataset.ready === "true") probe.ready = now;
    if (probe.ready !== null && title() && faces() && sky() && pictures()) {
      probe.drawn = now;
      return;
    }
    requestAnimationFrame(check);
  }
  requestAnimationFrame(check);
})();
"""


def page_load(browser, url, cache):
    browser.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": not cache})
    browser.driver.get("about:blank")
    browser.driver.get(url)
    browser.wait_for("the title screen drawn", lambda: browser.js("return zwackTitleProbe.drawn !== null"),
                     seconds=30)
    probe = browser.js("return zwackTitleProbe")
    fetched = browser.js("return performance.getEntriesByType('resource').map((e) => e.name)")
    return {"drawn_ms": probe["drawn"], "ready_ms": probe["ready"], "frames": probe["frames"],
            "fetched": fetched}


def desktop_launch(build, env):
    """app_bench's launch, start-up alone: exec to the window mapped and to
    its first frame, by startup_probe."""
    probe, game = build / "bench" / "startup_probe", build / "ui" / "zwackpliff"
    proc = subprocess.Popen([str(probe), str(app_bench.SKY_PIXEL[0]), str(app_bench.SKY_PIXEL[1]), "10000",
                             str(game)], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        fields = dict(item.split("=") for item in proc.stdout.readline().split())
        os.kill(int(fields["pid"]), signal.SIGTERM)
        return {"mapped_ms": float(fields["mapped_ms"]), "frame_ms": float(fields["frame_ms"])}
    finally:
        proc.wait(timeout=10)


def start_up(browser, server, build, loads):
    probe = browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": TITLE_PROBE})
    xvfb, display = app_bench.start_xvfb()
    runtime = tempfile.TemporaryDirectory(prefix="web-bench-")
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime.name)
    env.pop("WAYLAND_DISPLAY", None)
    url = server.url + "index.html"
    cold, warm, desktop = [], [], []
    try:
        # One of each first, not counted: the files in the system's cache.
        page_load(browser, url, cache=False)
        desktop_launch(build, env)
        for run in range(loads):
            cold.append(page_load(browser, url, cache=False))
            warm.append(page_load(browser, url, cache=True))
            desktop.append(desktop_launch(build, env))
            print(f"load {run + 1}/{loads}: page {cold[-1]['drawn_ms']:.0f} ms (cached {warm[-1]['drawn_ms']:.0f}),"
                  f" desktop {desktop[-1]['frame_ms']:.0f} ms", file=sys.stderr, flush=True)
    finally:
        xvfb.terminate()
        xvfb.wait()
        runtime.cleanup()
        browser.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": False})
        # The probe polls every frame of a page that never shows the title.
        browser.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                       {"identifier": probe["identifier"]})
    return {"cold": cold, "warm": warm, "desktop": desktop}


# --- 3. The 253-step shot -----------------------------------------------------------

# In the page after it started: the example round as the desktop's match
# would deal it, through the page's own network match with a link that
# goes nowhere; the events its game tells carry the digests a match file
# holds.
ROUND_DIGEST = r"""
const draws = arguments[0];
const p = window.zwackPage;
p.net.start({ send() {}, fail() {}, leave() {} });
p.net.message({ m: "input", n: 0, input: { event: "round", draws } });
p.net.message({ m: "input", n: 1, input: { event: "begin" } });
return { told: p.core.net_told(), fingerprint: p.core.core_fingerprint() };
"""

# Every step the page's core takes, timed, with whether the ball is still
# shown after it (the step that hides it ends the flight; the explosion's
# pause that follows is stepped too), and each Enter as it reaches the page.
SHOT_WATCH = r"""
const p = window.zwackPage, core = p.core;
const ball = p.elements[p.controls.ball];
const watch = { steps: [], shown: [], enters: [], frames0: p.frames, frameTimes: [], movedAt: null };
window.zwackShotWatch = watch;
const step = core.step;
core.step = function () {
  const result = step.apply(this, arguments);
  watch.steps.push(performance.now());
  watch.shown.push(ball.style.visibility !== "hidden");
  if (core.waiting() !== 1 && watch.movedAt === null) watch.movedAt = performance.now();
  return result;
};
window.addEventListener("keydown", (event) => {
  if (event.key === "Enter") watch.enters.push({ now: performance.now(), stamp: event.timeStamp });
}, true);
const frame = (t) => { watch.frameTimes.push(t); if (watch.frameTimes.length < 2000) requestAnimationFrame(frame); };
requestAnimationFrame(frame);
"""


def example_match(browser, server):
    """The match file of the example round, its digest from the page."""
    browser.open(server.url + "index.html")
    out = browser.js(ROUND_DIGEST, EXAMPLE_DRAWS)
    rounds = [e for e in out["told"] if e["event"] == "round"]
    if len(rounds) != 1 or rounds[0]["draws"] != EXAMPLE_DRAWS:
        raise RuntimeError(f"the page's match did not begin the example round: {out['told']}")
    header = {"file": "zwackpliff-match", "format": 1, "game": "web-bench", "core": out["fingerprint"]}
    line = {"event": "round", "draws": EXAMPLE_DRAWS, "digest": rounds[0]["digest"]}
    return (json.dumps(header) + "\n" + json.dumps(line) + "\n").encode()


def one_shot(browser, server):
    browser.open(server.url + "index.html?replay=" + MATCH_PATH)
    browser.wait_for("the round played back", lambda: "1 events played back" in browser.js(
        "return zwackPage.replay.line"), seconds=20)
    browser.wait_for("the end box", lambda: browser.driver.find_element(By.ID, "message-shade").is_displayed())
    browser.driver.find_element(By.ID, "message-ok").click()
    browser.wait_for("the box closed", lambda: browser.js("return zwackPage.core.waiting()") == WAITING_MOVE)
    if browser.js("return zwackPage.core.turn()") != 0:
        raise RuntimeError("red starts the example round")
    angle, velocity = (browser.control(n).get_property("value") for n in ("gangle", "gvelocity"))
    if (angle, velocity) != ("20", "50"):
        raise RuntimeError(f"green's boxes hold {angle} and {velocity}, not 20 and 50")
    box = browser.control("gvelocity")
    box.click()
    time.sleep(0.3)
    browser.js(SHOT_WATCH)
    time.sleep(0.1)
    box.send_keys(Keys.ENTER)
    browser.wait_for("the shot's end", lambda: browser.js("return zwackPage.core.waiting()") != WAITING_STEP,
                     seconds=10)
    time.sleep(0.1)
    watch = browser.js("return zwackShotWatch")
    frames = browser.js("return zwackPage.frames") - watch["frames0"]
    enter = watch["enters"][0]["now"]
    every = watch["steps"]
    hidden = watch["shown"].index(False) if False in watch["shown"] else len(every) - 1
    steps = every[:hidden + 1]
    # The animation frames of the flight: those after its first step up to
    # the one that took its last.
    flight_frames = [t for t in watch["frameTimes"] if steps[0] < t <= steps[-1]]
    per_frame = [sum(1 for s in steps if a < s <= b) for a, b in zip([steps[0]] + flight_frames, flight_frames)]
    gaps = [b - a for a, b in zip(flight_frames, flight_frames[1:])]
    late = [s - (steps[0] + k * STEP_MS) for k, s in enumerate(steps)]
    return {"steps": len(steps), "flight_ms": steps[-1] - steps[0], "enter_to_first_step_ms": steps[0] - enter,
            "enter_to_last_step_ms": steps[-1] - enter,
            "key_stamp_to_handler_ms": enter - watch["enters"][0]["stamp"],
            "frames_in_flight": len(flight_frames), "page_frames_to_rest": frames,
            "worst_frame_gap_ms": max(gaps) if gaps else None,
            "most_steps_per_frame": max(per_frame) if per_frame else None,
            "worst_step_late_ms": max(late),
            "pause_ms": (every[-1] - steps[-1]), "pause_steps": len(every) - len(steps),
            "waiting_after": browser.js("return zwackPage.core.waiting()")}


def shot_pace(browser, server, shots):
    StaticHandler.match_text = example_match(browser, server)
    return [one_shot(browser, server) for _ in range(shots)]


# --- 4. CPU at rest -----------------------------------------------------------------

def process_cpu(pids):
    out = {}
    for pid in pids:
        try:
            out[pid] = app_bench.cpu_ns(pid)
        except (FileNotFoundError, ProcessLookupError):
            pass
    return out


def page_renderer(browser, kinds):
    """The renderer that runs the page: the one whose CPU time grows while
    the page computes for 0.2 s."""
    renderers = [pid for pid, kind in kinds.items() if kind == "renderer"]
    before = process_cpu(renderers)
    browser.js("const end = performance.now() + 200; while (performance.now() < end) {}")
    after = process_cpu(renderers)
    return max(renderers, key=lambda pid: after.get(pid, 0) - before.get(pid, 0))


def resting_cpu(browser, seconds, windows=3):
    """Each process's share of a core over `windows` spells of `seconds`
    (a browser's housekeeping comes in bursts): per kind, the median of
    the spells, and every spell."""
    kinds = browser.processes()
    kinds[page_renderer(browser, kinds)] = "renderer of the page"
    time.sleep(1)
    spells = []
    for _ in range(windows):
        before, started = process_cpu(kinds), time.monotonic()
        time.sleep(seconds)
        after, wall = process_cpu(kinds), time.monotonic() - started
        shares = {}
        for pid, kind in kinds.items():
            if pid in before and pid in after:
                entry = shares.setdefault(kind, {"processes": 0, "cpu_percent": 0.0})
                entry["processes"] += 1
                entry["cpu_percent"] += 100 * (after[pid] - before[pid]) / 1e9 / wall
        spells.append(shares)
    by_kind = {kind: {"processes": spells[-1][kind]["processes"],
                      "cpu_percent": median([s[kind]["cpu_percent"] for s in spells if kind in s]),
                      "spells": [round(s[kind]["cpu_percent"], 4) for s in spells if kind in s]}
               for kind in spells[-1]}
    totals = [sum(v["cpu_percent"] for v in s.values()) for s in spells]
    return {"by_kind": by_kind, "total_percent": median(totals), "total_spells": totals}


def at_rest(browser, server):
    browser.driver.get(server.url + BLANK_PATH)
    time.sleep(SETTLE_SECONDS)
    blank = resting_cpu(browser, IDLE_SECONDS)
    browser.open(server.url + "index.html")
    time.sleep(SETTLE_SECONDS)
    title = resting_cpu(browser, IDLE_SECONDS)
    ActionChains(browser.driver).send_keys("a").perform()
    browser.wait_for("the first round", lambda: browser.js("return zwackPage.core.round_started()"))
    side = "g" if browser.js("return zwackPage.core.turn()") == 0 else "r"
    browser.control(side + "angle").click()
    time.sleep(0.5)
    caret = browser.js("return document.activeElement.dataset.control")
    waiting = resting_cpu(browser, IDLE_SECONDS)
    frames = browser.js("return zwackPage.frames")
    return {"blank_page": blank, "title": title, "waiting_for_a_move": waiting, "focus": caret,
            "page_frames_drawn": frames}


# --- 5. Red's Enter in the page to the host's record --------------------------------

class EchoServer:
    """A WebSocket server on loopback that answers each text message with
    this script's monotonic clock in ms: the page's clock set against it,
    and the round trip. At most two connections, each for a bounded time."""

    GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"

    def __init__(self):
        self.server = socket.create_server((LOOPBACK, 0))
        self.server.settimeout(0.5)
        self.port = self.server.getsockname()[1]
        self.stopping = False
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        for _ in range(2):
            connection = None
            deadline = time.monotonic() + 600
            while not self.stopping and time.monotonic() < deadline:
                try:
                    connection, _ = self.server.accept()
                    break
                except socket.timeout:
                    continue
                except OSError:
                    return
            if connection is None:
                return
            connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            connection.settimeout(600)
            try:
                self._talk(connection)
            except (OSError, ValueError):
                pass
            finally:
                connection.close()

    def _read(self, connection, n):
        data = b""
        while len(data) < n:
            chunk = connection.recv(n - len(data))
            if not chunk:
                raise ValueError("closed")
            data += chunk
        return data

    def _talk(self, connection):
        head = b""
        while b"\r\n\r\n" not in head and len(head) < 8192:
            chunk = connection.recv(4096)
            if not chunk:
                return
            head += chunk
        key = next(line.split(b":", 1)[1].strip() for line in head.split(b"\r\n")
                   if line.lower().startswith(b"sec-websocket-key:"))
        accept = base64.b64encode(hashlib.sha1(key + self.GUID).digest())
        connection.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                           b"Sec-WebSocket-Accept: " + accept + b"\r\n\r\n")
        while not self.stopping:
            first, second = self._read(connection, 2)
            size = second & 0x7F
            if size == 126:
                size = struct.unpack(">H", self._read(connection, 2))[0]
            elif size == 127:
                size = struct.unpack(">Q", self._read(connection, 8))[0]
            if size > 4096:
                return
            # The page's message is only a signal: its (masked) bytes go unread.
            self._read(connection, size + (4 if second & 0x80 else 0))
            now = time.monotonic()
            if first & 0x0F == 0x8:
                return
            reply = f"{now * 1000:.4f}".encode()
            connection.sendall(bytes([0x81, len(reply)]) + reply)

    def stop(self):
        self.stopping = True
        self.server.close()


# The page's side: {rtt, offset} samples, offset = script's ms - page's ms
# at the middle of each round trip.
CLOCK_SAMPLES = r"""
const done = arguments[arguments.length - 1];
const [port, count] = [arguments[0], arguments[1]];
const socket = new WebSocket(`ws://127.0.0.1:${port}/`);
const samples = [];
let sent = 0;
const next = () => { sent = performance.now(); socket.send("t"); };
socket.onopen = () => setTimeout(next, 50);
socket.onmessage = (event) => {
  const back = performance.now();
  samples.push({ rtt: back - sent, offset: Number(event.data) - (sent + back) / 2 });
  if (samples.length < count) setTimeout(next, 20); else { socket.close(); done(samples); }
};
socket.onerror = () => done({ error: "the clock's socket failed" });
"""

PAGE_STATE = r"""
const p = window.zwackPage, core = p.core;
return { playing: p.net.playing(), stopped: p.net.stopped, ended: p.net.ended,
         turn: core.turn(), waiting: core.waiting(), started: core.round_started(),
         box: !document.getElementById("message-shade").hidden,
         mayFire: core.net_may_fire(), enters: (window.zwackEnters || []).length };
"""

ENTER_WATCH = r"""
window.zwackEnters = [];
window.zwackFlights = [];
const core = window.zwackPage.core, step = core.step;
let flying = false;
core.step = function () {
  const result = step.apply(this, arguments);
  if (!flying) { window.zwackFlights.push({ at: performance.now(), side: core.turn() }); flying = true; }
  if (core.waiting() !== 1) flying = false;
  return result;
};
window.addEventListener("keydown", (event) => {
  if (event.key === "Enter") window.zwackEnters.push({ now: performance.now(), stamp: event.timeStamp });
}, true);
"""

# A shot for red that a person might type: the page's computer at its
# lowest skill, so that rounds last.
RED_AIM = r"""
const core = window.zwackPage.core;
if (!window.benchAimsRed) { core.play_computer(1, 1, 2027); window.benchAimsRed = true; }
return core.computer_choice(1);
"""


def clock_offset(browser, echo, count):
    samples = browser.driver.execute_async_script(CLOCK_SAMPLES, echo.port, count)
    if isinstance(samples, dict):
        raise RuntimeError(samples["error"])
    best = min(samples, key=lambda s: s["rtt"])
    return best["offset"], [s["rtt"] for s in samples], best["rtt"]


def type_into(browser, name, text):
    box = browser.driver.find_element(By.ID, f"control-{name}")
    box.click()
    box.send_keys(Keys.CONTROL, "a")
    box.send_keys(text)
    return box


def host_latency(build, browser, net_shots, folder):
    from net_bench import FileWatch
    from served_page_test import free_port_pair, wait_for_page
    from two_games import CODE, Game

    port = free_port_pair()
    record = os.path.join(folder, "host.zpm")
    shots_dir = os.path.join(folder, "shots")
    os.makedirs(shots_dir, exist_ok=True)
    game = Game(str(build / "ui" / "zwackpliff"), shots_dir, "web-bench-host",
                ["--host", "--listen", f"{LOOPBACK}:{port}", "--code", CODE, "--computer", "green", "--skill", "1"],
                record)
    echo = EchoServer()
    watch = None
    try:
        game.start()
        wait_for_page(port + 1)
        watch = FileWatch(record)
        browser.driver.get(f"http://{LOOPBACK}:{port + 1}/")
        box = WebDriverWait(browser.driver, 20).until(lambda b: b.find_element(By.ID, "join-code"))
        box.send_keys(CODE, Keys.ENTER)
        WebDriverWait(browser.driver, 30).until(
            lambda b: "You play red in match" in b.find_element(By.ID, "join-status").text)
        browser.wait_for("the match in the page", lambda: browser.js(PAGE_STATE)["playing"], seconds=30)
        browser.js(ENTER_WATCH)
        base = f"http://{LOOPBACK}:{port + 1}/"
        fetched = [url[len(base):].split("?")[0] for url in browser.js(
            "return performance.getEntriesByType('resource').map((e) => e.name)") if url.startswith(base)]
        offset_before, rtts, _ = clock_offset(browser, echo, 50)
        presses = []  # (the Enter's index in the page, red shots in the host's file before it)
        deadline = time.monotonic() + 60 + 15 * net_shots
        next_box_check = 0.0
        while len(presses) < net_shots:
            if time.monotonic() > deadline:
                raise RuntimeError(f"only {len(presses)} of {net_shots} red shots in time")
            if not game.running():
                raise RuntimeError("the host ended")
            state = browser.js(PAGE_STATE)
            if state["stopped"] is not None or not state["playing"]:
                raise RuntimeError(f"the page's match stopped: {state['stopped']} {state['ended']}")
            if time.monotonic() >= next_box_check:
                game.close_boxes()
                next_box_check = time.monotonic() + 1.5
            if state["box"]:
                browser.driver.find_element(By.ID, "message-ok").click()
                time.sleep(0.2)
                continue
            red_before = sum(1 for e in list(watch.events) if e.get("event") == "shot" and e.get("side") == "red")
            if not (state["started"] and state["turn"] == 1 and state["waiting"] == WAITING_MOVE
                    and state["mayFire"]):
                time.sleep(0.05)
                continue
            aim = browser.js(RED_AIM)
            type_into(browser, "rangle", aim["angle"])
            velocity = type_into(browser, "rvelocity", aim["velocity"])
            time.sleep(0.2)
            velocity.send_keys(Keys.ENTER)
            index = state["enters"]
            end = time.monotonic() + 5
            while time.monotonic() < end:
                if sum(1 for e in list(watch.events) if e.get("event") == "shot" and e.get("side") == "red") \
                        > red_before:
                    presses.append((index, red_before))
                    break
                time.sleep(0.01)
            else:
                raise RuntimeError("red's shot never reached the host's record")
            # The flight runs out before the next state is looked at.
            time.sleep(0.3)
        offset_after, rtts_after, _ = clock_offset(browser, echo, 50)
        enters = browser.js("return window.zwackEnters")
        flights = browser.js("return window.zwackFlights")
        times = list(watch.times)
        events = list(watch.events)
    finally:
        if watch is not None:
            watch.stop()
        echo.stop()
        game.stop()
    red_lines = [t for t, e in zip(times, events) if e.get("event") == "shot" and e.get("side") == "red"]
    offset = (offset_before + offset_after) / 2
    latencies, handler_latencies, own_flight = [], [], []
    for index, red_before in presses:
        line_ms = red_lines[red_before] * 1000
        latencies.append(line_ms - (enters[index]["stamp"] + offset))
        handler_latencies.append(line_ms - (enters[index]["now"] + offset))
        # Red's own flight in the page begins once the host's number is back.
        first = next((f["at"] for f in flights if f["at"] > enters[index]["now"] and f["side"] == 1), None)
        if first is not None:
            own_flight.append(first - enters[index]["stamp"])
    rtts = rtts + rtts_after
    return {"shots": len(latencies), "enter_to_host_line_ms": latencies,
            "handler_to_host_line_ms": handler_latencies, "enter_to_own_flight_ms": own_flight,
            "websocket_rtt_ms": rtts,
            "clock_drift_ms": offset_after - offset_before,
            "events_in_host_record": len(events), "fetched": fetched}


# --- The report -----------------------------------------------------------------------

def summary(figures):
    rows = []

    def row(what, value, unit, budget="-", held=True):
        rows.append({"what": what, "value": value, "unit": unit, "budget": budget, "held": bool(held)})

    w = figures["weight"]["totals"]
    row("page weight gzipped, to play alone", w["alone"]["gzip_bytes"] / 1024, "KiB")
    row("page weight gzipped, to join a host", w["join"]["gzip_bytes"] / 1024, "KiB")
    row("page weight gzipped, every file served", w["all"]["gzip_bytes"] / 1024, "KiB")
    s = figures["start_up"]
    cold = [r["drawn_ms"] for r in s["cold"]]
    warm = [r["drawn_ms"] for r in s["warm"]]
    row("navigation to title screen drawn, cache off", median(cold), "ms")
    row("navigation to title screen drawn, cached", median(warm), "ms")
    row("navigation to the page ready (controls built), cache off", median([r["ready_ms"] for r in s["cold"]]),
        "ms")
    row("desktop: exec to window mapped", median([r["mapped_ms"] for r in s["desktop"]]), "ms")
    row("desktop: exec to first frame", median([r["frame_ms"] for r in s["desktop"]]), "ms")
    if "desktop_shot_flight_ms" in figures:
        row("desktop: the 253-step shot, wall time (app_bench)", figures["desktop_shot_flight_ms"], "ms")
    shots = figures["shot"]
    flights = [x["flight_ms"] for x in shots]
    # As app_bench judges the desktop's flight: 253 steps of 4 ms, within
    # 3 % (the last step is due 1008 ms after the first).
    nominal = EXAMPLE_STEPS * STEP_MS
    row("253-step shot, first step to last (median)", median(flights), "ms",
        f"{nominal:.0f} ms within 3 %", abs(median(flights) - nominal) <= 0.03 * nominal)
    row("253-step shot, shortest", min(flights), "ms")
    row("253-step shot, longest", max(flights), "ms")
    row("steps taken, every shot", min(x["steps"] for x in shots), "",
        f"= {EXAMPLE_STEPS}", all(x["steps"] == EXAMPLE_STEPS for x in shots))
    row("Enter to the first step (median)", median([x["enter_to_first_step_ms"] for x in shots]), "ms")
    row("Enter to the last step (median)", median([x["enter_to_last_step_ms"] for x in shots]), "ms")
    row("animation frames in the flight (median)", median([x["frames_in_flight"] for x in shots]), "")
    row("explosion pause after the flight (median)", median([x["pause_ms"] for x in shots]), "ms")
    row("worst gap between two frames", max(x["worst_frame_gap_ms"] for x in shots), "ms")
    row("most steps in one frame", max(x["most_steps_per_frame"] for x in shots), "")
    rest = figures["at_rest"]
    for moment, label in (("blank_page", "a blank page"), ("title", "title screen"),
                          ("waiting_for_a_move", "waiting for a move")):
        kinds = rest[moment]["by_kind"]
        for kind, name in (("renderer of the page", "the page's renderer"), ("gpu-process", "GPU process"),
                           ("browser", "browser process"), ("utility: network", "network service"),
                           ("renderer", "other renderers")):
            if kind in kinds:
                row(f"CPU at rest, {label}: {name} ({kinds[kind]['processes']})", kinds[kind]["cpu_percent"],
                    "% core")
        row(f"CPU at rest, {label}: every process ({len(rest[moment]['total_spells'])} x 10 s)",
            rest[moment]["total_percent"], "% core")
    net = figures.get("net")
    if net:
        lat, rtt = net["enter_to_host_line_ms"], net["websocket_rtt_ms"]
        budget = median(rtt) + 10
        row(f"red's Enter in the page to the host's line, median ({net['shots']} shots)", median(lat), "ms",
            f"<= {budget:.2f} ms", median(lat) <= budget)
        row("red's Enter in the page to the host's line, p99", percentile(lat, 99), "ms",
            f"<= {budget:.2f} ms", percentile(lat, 99) <= budget)
        own = net["enter_to_own_flight_ms"]
        if own:
            row(f"red's Enter to red's own first step in the page, median ({len(own)})", median(own), "ms",
                f"<= {budget:.2f} ms", median(own) <= budget)
            row("red's Enter to red's own first step in the page, p99", percentile(own, 99), "ms",
                f"<= {budget:.2f} ms", percentile(own, 99) <= budget)
        row(f"WebSocket round trip, page to this script, median ({len(rtt)})", median(rtt), "ms")
        row("WebSocket round trip, p99", percentile(rtt, 99), "ms")
    return rows


def print_report(rows, figures):
    print("\nThe page's files (bytes, gzip -9 bytes, fetched):")
    for f in figures["weight"]["files"]:
        print(f"  {f['file']:<34} {f['bytes']:>9} {f['gzip_bytes']:>9}  {f['fetched']}")
    print("By kind:")
    for kind, k in figures["weight"]["kinds"].items():
        print(f"  {kind:<34} {k['bytes']:>9} {k['gzip_bytes']:>9}  {k['files']} files, {k['fetched']}")
    for use, t in figures["weight"]["totals"].items():
        print(f"  total, {use:<27} {t['bytes']:>9} {t['gzip_bytes']:>9}  {t['files']} files")
    print(f"\n{'measure':<72} {'value':>10} {'unit':<7} {'budget':<22} held")
    for r in rows:
        v = r["value"]
        text = f"{v:.3f}" if abs(v) < 10 else f"{v:.1f}"
        print(f"{r['what']:<72} {text:>10} {r['unit']:<7} {r['budget']:<22} {'yes' if r['held'] else 'NO'}")


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--build", required=True, type=Path)
    parser.add_argument("--page", required=True, type=Path)
    parser.add_argument("--loads", type=int, default=20)
    parser.add_argument("--shots", type=int, default=10)
    parser.add_argument("--net-shots", type=int, default=20)
    parser.add_argument("--json", type=Path)
    parser.add_argument("--app-json", type=Path, help="app_bench.py's figures of the same run, quoted beside")
    args = parser.parse_args()
    page_dir = args.page.resolve()
    missing = [what for what, there in (
        ("the page (scripts/web)", (page_dir / "zwack_core.wasm").exists()),
        ("Selenium", webdriver is not None), ("Chromium", os.access(CHROMIUM, os.X_OK)),
        ("ChromeDriver", os.access(CHROMEDRIVER, os.X_OK)),
        ("the game", (args.build / "ui" / "zwackpliff").exists()),
        ("startup_probe", (args.build / "bench" / "startup_probe").exists()),
    ) if not there]
    if missing:
        print("web_bench: no " + ", no ".join(missing))
        return SKIP
    folder = tempfile.mkdtemp(prefix="zwack-web-bench-")
    server = StaticServer(page_dir)
    browser = Browser(folder)
    figures = {}
    try:
        figures["start_up"] = start_up(browser, server, args.build, args.loads)
        figures["shot"] = shot_pace(browser, server, args.shots)
        figures["at_rest"] = at_rest(browser, server)
        # Each load fetched the same: the first load's list; a round adds a face.
        fetched_alone = set()
        for url in figures["start_up"]["cold"][0]["fetched"] + browser.js(
                "return performance.getEntriesByType('resource').map((e) => e.name)"):
            if url.startswith(server.url):
                fetched_alone.add(url[len(server.url):].split("?")[0])
        # The page itself and its icon, which resource timing does not list.
        fetched_alone |= {"index.html", "icon.png"}
        fetched_alone.discard(MATCH_PATH)
        net = host_latency(args.build, browser, args.net_shots, folder)
        figures["net"] = net
        fetched_join = set(net.pop("fetched")) - fetched_alone
        figures["weight"] = page_weight(page_dir, fetched_alone, fetched_join)
    finally:
        browser.quit()
        server.close()
    for r in figures["start_up"]["cold"] + figures["start_up"]["warm"]:
        r.pop("fetched", None)
    if args.app_json and args.app_json.exists():
        app = json.loads(args.app_json.read_text())
        figures["desktop_shot_flight_ms"] = median([x["flight_ms"] for x in app["shot_paced"]["shots"]])
    rows = summary(figures)
    print_report(rows, figures)
    if args.json:
        args.json.write_text(json.dumps({"summary": rows, **figures}, indent=2, default=str) + "\n")
    shutil.rmtree(folder, ignore_errors=True)
    return 0 if all(r["held"] for r in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
