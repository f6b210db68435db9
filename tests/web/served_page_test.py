"""The web page and the browser's link served by a real hosting game, on
loopback: the port after the game's serves exactly the files compiled in,
nothing else (unknown paths, "..", over-long requests), and a WebSocket
at /link carries the same pairing and sealed link as a desktop joiner's
TCP connection (a wrong code refused, the right one pairs and the host
deals a round over it), while floods are cut off and the game goes on.

    served_page_test.py --binary zwackpliff --page build-web --shots DIR

Exit status 0 on success, 1 on a failed check, 77 when a tool is missing
or the game was built without the page."""

import argparse
import os
import shutil
import socket
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "netplay"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import fake_peer as fp  # noqa: E402
from driver import REQUIRED_TOOLS, Failure, check  # noqa: E402
from two_games import CODE, Game, free_port  # noqa: E402
from ws_socket import HandshakeRefused, WebSocketSock  # noqa: E402

LOOPBACK = "127.0.0.1"
# The files the page is made of, as scripts/web lays them out.
PAGE_FILES = ["index.html", "zwackpliff.js", "zwack_core.js", "zwack_core.wasm", "icon.png"]


def free_port_pair():
    """A port whose next one is free too: the game's, and its page's."""
    for _ in range(50):
        port = free_port()
        if port >= 65535:
            continue
        with socket.socket() as probe:
            try:
                probe.bind((LOOPBACK, port + 1))
            except OSError:
                continue
        return port
    raise Failure("no two free ports side by side on loopback")


def request(port, raw, timeout=5.0, limit=64 << 20):
    """Sends `raw` and reads the answer until the server closes or the
    answer's length is in: (status, headers, body); status 0 when closed
    with no answer."""
    with socket.create_connection((LOOPBACK, port), timeout=timeout) as sock:
        try:
            sock.sendall(raw)
        except (BrokenPipeError, ConnectionResetError):
            pass
        data = b""
        deadline = time.monotonic() + timeout
        while len(data) < limit and time.monotonic() < deadline:
            try:
                chunk = sock.recv(65536)
            except (ConnectionResetError, socket.timeout):
                break
            if not chunk:
                break
            data += chunk
            head, sep, body = data.partition(b"\r\n\r\n")
            if sep:
                length = [line.split(b":", 1)[1].strip() for line in head.split(b"\r\n")[1:]
                          if line.lower().startswith(b"content-length:")]
                if length and len(body) >= int(length[0]):
                    break
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.split(b"\r\n")
    if not lines[0].startswith(b"HTTP/1."):
        return 0, {}, b""
    status = int(lines[0].split()[1])
    headers = {k.strip().lower(): v.strip() for k, _, v in (line.partition(b":") for line in lines[1:])}
    return status, headers, body


def wait_for_page(port, timeout=20):
    """Until a hosting game serves the page on `port`."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            if get(port, "/")[0] == 200:
                return
        except OSError:
            pass
        check(time.monotonic() < deadline, "the hosting game serves no page on the next port")
        time.sleep(0.2)


def get(port, path):
    return request(port, b"GET " + path.encode("latin-1") + b" HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")


def page_files(port, page_dir):
    for name in PAGE_FILES:
        with open(os.path.join(page_dir, name), "rb") as f:
            wanted = f.read()
        status, headers, body = get(port, "/" + name)
        check(status == 200, f"/{name}: status {status}")
        check(body == wanted, f"/{name}: {len(body)} bytes served, not the {len(wanted)} built")
    status, headers, body = get(port, "/")
    check(status == 200 and b"<canvas" in body, f"/ is not the page: {status}")
    check(headers.get(b"content-type", b"").startswith(b"text/html"), f"/ is served as {headers}")
    status, headers, _ = get(port, "/zwack_core.wasm")
    check(headers.get(b"content-type") == b"application/wasm", f"the module is served as {headers}")


def paths_not_compiled_in(port, page_dir):
    refused = ["/nothing.html", "/index.htm", "/cmake/CMakeCache.txt", "/../CMakeLists.txt",
               "/pictures/../index.html", "/%2e%2e/%2e%2e/etc/passwd", "/..%2fCMakeLists.txt",
               "/" + page_dir.lstrip("/") + "/index.html", "//etc/passwd", "/etc/passwd",
               "/index.html/", "/pictures/", "/fonts", "/link"]
    for path in refused:
        status, _, body = get(port, path)
        check(status == 404, f"{path}: status {status}, {len(body)} bytes")
    status, _, _ = request(port, b"POST /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n")
    check(status == 405, f"a POST: status {status}")


def over_long_requests(port, _page_dir):
    """A request line and a header far beyond any browser's are refused
    (an error or a close), never answered with the page."""
    for raw in (b"GET /" + b"a" * (1 << 20) + b" HTTP/1.1\r\nHost: x\r\n\r\n",
                b"GET / HTTP/1.1\r\nHost: x\r\nX-Long: " + b"b" * (1 << 20) + b"\r\n\r\n"):
        status, _, _ = request(port, raw, timeout=10)
        check(status == 0 or 400 <= status < 500, f"an over-long request was answered {status}")
    check(get(port, "/")[0] == 200, "the page is no longer served after over-long requests")


def links_on_other_paths(port, _page_dir):
    for path in ("/", "/index.html", "/link/", "/links"):
        try:
            sock = WebSocketSock(LOOPBACK, port, path=path)
        except (HandshakeRefused, ConnectionResetError):
            continue
        try:
            check(sock.recv(1) == b"", f"a WebSocket at {path} was kept open")
        finally:
            sock.close()


def links_from_other_pages(port, _page_dir):
    """A page of another site the player has open gets no link; the game's
    own page does."""
    for origin in ("http://example.invalid", f"http://{LOOPBACK}:{port + 1}", f"https://{LOOPBACK}:{port}",
                   "null", f"http://{LOOPBACK}:{port}.example.invalid"):
        try:
            sock = WebSocketSock(LOOPBACK, port, origin=origin)
        except HandshakeRefused as refused:
            check(" 403 " in str(refused).split("\r\n")[0], f"a link from {origin} refused as {refused}")
            continue
        sock.close()
        raise Failure(f"a link from a page at {origin} was opened")
    for origin in (f"http://{LOOPBACK}:{port}", f"HTTP://{LOOPBACK}:{port}"):
        WebSocketSock(LOOPBACK, port, origin=origin).close()


def wrong_code(port, _page_dir):
    peer = fp.Peer(WebSocketSock(LOOPBACK, port))
    with peer:
        answer = fp.Handshake(peer, "joiner", fp.other_code(CODE)).pair()
        check(answer is not None and "wrong pairing code" in answer.get("reason", ""),
              f"a wrong code over the page's link: {answer}")
    # The host waits a moment before the next guess from the same address.
    time.sleep(1.5)


def flood_of_frames(port, _page_dir):
    """Messages over the bound, and a stream of them faster than any game
    sends, end the link; the host goes on."""
    sock = WebSocketSock(LOOPBACK, port)
    sock.settimeout(10)
    try:
        sock.send_message(b"x" * (64 * 1024))
        # The host's hello may come first; then the link closes.
        while sock.recv(1):
            pass
    except (BrokenPipeError, ConnectionResetError):
        pass
    except socket.timeout:
        raise Failure("a 64 KiB message was taken and the link kept open")
    finally:
        sock.close()
    sock = WebSocketSock(LOOPBACK, port)
    started = time.monotonic()
    try:
        while time.monotonic() - started < 10:
            sock.send_message(b"y" * 4000)
    except (BrokenPipeError, ConnectionResetError, socket.timeout):
        pass
    finally:
        sock.close()
    check(time.monotonic() - started < 10, "a flood of frames was taken for 10 s")
    time.sleep(1.5)


def pairs_and_plays(port, _page_dir):
    peer = fp.Peer(WebSocketSock(LOOPBACK, port))
    with peer:
        answer = fp.Handshake(peer, "joiner", CODE).pair()
        check(answer is None, f"the right code over the page's link did not pair: {answer}")
        joiner = fp.FakeJoiner(peer)
        joiner.join()
        check(joiner.wait_for(lambda j: any(i.get("event") == "round" for i in j.inputs), 20),
              "the host dealt no round over the page's link")


CASES = [page_files, paths_not_compiled_in, over_long_requests, links_on_other_paths,
         links_from_other_pages, wrong_code, flood_of_frames, pairs_and_plays]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    missing = [tool for tool in REQUIRED_TOOLS if shutil.which(tool) is None]
    if missing:
        print("missing: " + " ".join(missing))
        return 77
    if not os.path.exists(os.path.join(args.page, "index.html")):
        print(f"no page in {args.page}: scripts/web builds it")
        return 77
    os.makedirs(args.shots, exist_ok=True)
    port = free_port_pair()
    with tempfile.TemporaryDirectory() as folder:
        game = Game(args.binary, args.shots, "host",
                    ["--computer", "green", "--host", "--listen", f"{LOOPBACK}:{port}", "--code", CODE],
                    os.path.join(folder, "host.zwack"))
        failed = True
        try:
            game.start()
            wait_for_page(port + 1)
            passed = 0
            for case in CASES:
                case(port + 1, args.page)
                check(game.running(), f"the game ended after {case.__name__}")
                print(f"ok {case.__name__}")
                passed += 1
            failed = False
        except Failure as failure:
            print(f"FAILED: {failure}")
            return 1
        finally:
            game.stop(failed)
    print(f"{passed} passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
