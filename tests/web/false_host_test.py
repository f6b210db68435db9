"""The page holds a host to what its start promises, as the desktop joiner
does: a false host on loopback serves the page, pairs with it at /link
(the real pairing and sealed link, from fake_peer), and then
  - takes the seat back after a reload and promises four inputs, but
    sends only two, pinging all the while: once the
    silence a link allows has passed since the last input, the page ends
    the link in the desktop's words, on its status line and to the host,
    forgets its seat and tries no more;
  - promises three inputs and sends something else before them: the
    page ends the link at once, in the same words;
  - promises one input and sends two: the one beyond the promise is the
    match going on, and the page takes both and keeps the link.

    false_host_test.py --page build-web

Exit status 0 on success, 1 on a failed check, 77 when a tool is missing."""

import argparse
import base64
import functools
import hashlib
import http.server
import os
import queue
import socket
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "netplay"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import fake_peer as fp  # noqa: E402
from browser_join_test import status_says, type_code  # noqa: E402
from driver import Failure, check  # noqa: E402
from page_test import CHROMEDRIVER, CHROMIUM, QuietHandler, browser_options, webdriver  # noqa: E402
from ws_socket import GUID, ServerWebSocket  # noqa: E402

if webdriver is not None:
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.support.ui import WebDriverWait

LOOPBACK = "127.0.0.1"
CODE = "314159"
BROKEN = "the host promised inputs it did not send"
# net/link_times.h: the silence a link allows, which the page's promise
# allows between inputs too.
LOST_AFTER_SECONDS = 20
SLACK = 10
SEAT_STORE = "zwackpliff.seat"


class FalseHostHandler(QuietHandler):
    """The page's files, hosting.json as a hosting game serves it, and
    /link: each link handed to the test (server.links), held open until
    the test lets it go."""

    def do_GET(self):
        if self.path == "/hosting.json":
            body = b'{"link":"/link"}'
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if self.path != "/link":
            return super().do_GET()
        key = self.headers.get("Sec-WebSocket-Key", "").encode("ascii")
        accept = base64.b64encode(hashlib.sha1(key + GUID).digest())
        self.wfile.write(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                         b"Connection: Upgrade\r\nSec-WebSocket-Accept: " + accept + b"\r\n\r\n")
        self.wfile.flush()
        self.close_connection = True
        self.connection.settimeout(5)
        released = threading.Event()
        self.server.links.put((fp.Peer(ServerWebSocket(self.connection, b"")), released))
        released.wait(LOST_AFTER_SECONDS + 3 * SLACK)


class FalseHost:
    def __init__(self, page):
        handler = functools.partial(FalseHostHandler, directory=page)
        self.server = http.server.ThreadingHTTPServer((LOOPBACK, 0), handler)
        self.server.daemon_threads = True
        self.server.links = queue.Queue()
        self.held = []
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.address = f"http://{LOOPBACK}:{self.server.server_address[1]}/"

    def next_link(self, timeout=30):
        try:
            peer, released = self.server.links.get(timeout=timeout)
        except queue.Empty:
            raise Failure(f"the page opened no link in {timeout} s")
        self.held.append((peer, released))
        return peer

    def no_link(self, seconds):
        try:
            self.server.links.get(timeout=seconds)
        except queue.Empty:
            return
        raise Failure("the page tried the host again")

    def let_go(self):
        for peer, released in self.held:
            peer.close()
            released.set()
        self.held = []

    def close(self):
        self.let_go()
        self.server.shutdown()
        self.server.server_close()


def paired(peer, secret):
    """The page paired with `secret` (the code or the match key): its join."""
    # The host speaks first, as a hosting game does.
    shake = fp.Handshake(peer, "host", secret, version="0.0-false", core="0000000000000000", speak_first=True)
    said = shake.pair(timeout=15)
    check(said is None, f"the page did not pair: {said}")
    join, _ = peer.receive_until(("join",), 10)
    check(join["m"] == "join", f"the page sent no join: {join}")
    return shake, join


def send_inputs(peer, inputs, first=0):
    for n, event in enumerate(inputs, first):
        peer.send({"m": "input", "n": n, "input": event})


def words_within(peer, seconds):
    """The page's failure, refuse or bye within `seconds` (else None), and
    how long it took; a ping each second meanwhile, so the link itself
    never goes silent."""
    started = time.monotonic()
    pinged = started
    while time.monotonic() - started < seconds:
        if time.monotonic() - pinged >= 1:
            peer.send({"m": "ping"})
            pinged = time.monotonic()
        try:
            message = peer.receive(0.5)
        except fp.Silent:
            continue
        except fp.Closed:
            raise Failure("the page closed the link without a word")
        if message.get("m") in ("failure", "refuse", "bye"):
            return message, time.monotonic() - started
    return None, seconds


def page_value(browser, script):
    return browser.execute_script(script)


def seat(browser):
    return page_value(browser, f"return sessionStorage.getItem({SEAT_STORE!r});")


def match_on(browser):
    return page_value(browser, "return window.zwackPage.net.on;")


def ended_in_words(browser, host, peer, timeout, at_least=0.0):
    failure, seconds = words_within(peer, timeout)
    check(failure is not None, f"the page kept the link for {timeout} s")
    check(failure == {"m": "failure", "reason": BROKEN}, f"the page ended the link with {failure}")
    check(seconds >= at_least, f"the page gave up after {seconds:.1f} s, before {at_least} s")
    status_says(browser, BROKEN[0].upper() + BROKEN[1:] + ".")
    WebDriverWait(browser, 5).until(lambda b: not match_on(b))
    check(seat(browser) is None, "the page kept its seat after a broken promise")
    host.no_link(3)
    return f"{failure['reason']!r} after {seconds:.1f} s"


def fewer_after_reload(browser, host, draws):
    """Paired, a round dealt; reloaded, the seat taken again with the
    match's key; the start promises four, the host sends two."""
    browser.get(host.address)
    type_code(browser, CODE)
    peer = host.next_link()
    shake, join = paired(peer, CODE)
    check(join.get("match") == "" and join.get("next") == 0, f"a first join of {join}")
    name = fp.fresh_nonce()
    peer.send({"m": "start", "match": name, "from": 0, "head": 0})
    send_inputs(peer, [{"event": "begin"}, {"event": "round", "draws": draws}])
    WebDriverWait(browser, 10).until(lambda b: page_value(b, "return window.zwackPage.net.inputs();") == 2)
    check(seat(browser) is not None, "the page keeps no seat once the match started")
    browser.refresh()
    again = host.next_link()
    _, join = paired(again, shake.match_key)
    check(join.get("match") == name and join.get("next") == 0, f"the reloaded page joined with {join}")
    again.send({"m": "start", "match": name, "from": 0, "head": 4})
    send_inputs(again, [{"event": "begin"}, {"event": "round", "draws": draws}])
    return ended_in_words(browser, host, again, LOST_AFTER_SECONDS + SLACK, LOST_AFTER_SECONDS - 1)


def other_kind_first(browser, host, draws):
    """Three promised; after the first, a digest."""
    browser.get(host.address)
    type_code(browser, CODE)
    peer = host.next_link()
    paired(peer, CODE)
    peer.send({"m": "start", "match": fp.fresh_nonce(), "from": 0, "head": 3})
    send_inputs(peer, [{"event": "begin"}])
    peer.send({"m": "digest", "n": 0, "digest": "0000000000000001"})
    return ended_in_words(browser, host, peer, SLACK)


def more_than_promised(browser, host, draws):
    """One promised, two sent: the second is the match going on."""
    browser.get(host.address)
    check(seat(browser) is None, "a seat survived the cases before")
    type_code(browser, CODE)
    peer = host.next_link()
    paired(peer, CODE)
    peer.send({"m": "start", "match": fp.fresh_nonce(), "from": 0, "head": 1})
    send_inputs(peer, [{"event": "begin"}, {"event": "round", "draws": draws}])
    WebDriverWait(browser, 10).until(lambda b: page_value(b, "return window.zwackPage.net.inputs();") == 2)
    # A while, the link kept by pings: nothing ends it.
    said, _ = words_within(peer, 3)
    check(said is None, f"the page ended the link: {said}")
    check(match_on(browser), "the page left the match")
    check(seat(browser) is not None, "the page dropped its seat")
    return "both inputs taken, the link kept"


CASES = [fewer_after_reload, other_kind_first, more_than_promised]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    args = parser.parse_args()
    if webdriver is None or not os.path.exists(CHROMIUM) or not os.path.exists(CHROMEDRIVER):
        print("missing: chromium, its driver and Selenium")
        return 77
    if not os.path.exists(os.path.join(args.page, "sodium", "libsodium-wrappers.js")):
        print(f"no page with libsodium in {args.page}: scripts/web builds it")
        return 77
    draws = fp.stored_round_draws()
    host = FalseHost(os.path.abspath(args.page))
    browser = None
    try:
        with tempfile.TemporaryDirectory() as folder:
            browser = webdriver.Chrome(service=Service(CHROMEDRIVER),
                                       options=browser_options(os.path.join(folder, "profile")))
            for case in CASES:
                try:
                    said = case(browser, host, draws)
                except (Failure, AssertionError, fp.Closed, fp.Silent, socket.timeout) as failure:
                    print(f"FAILED {case.__name__}: {failure}")
                    return 1
                finally:
                    host.let_go()
                print(f"ok {case.__name__}: {said}")
    finally:
        if browser is not None:
            browser.quit()
        host.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
