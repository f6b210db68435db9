"""Peers that misbehave against a real game, each as a function of where
the game listens and its pairing code (or, for a false host, of the fake
host and the joiner's screen), checking how the game ended it on the
wire. Each raises driver.Failure when the game did not end it as it
should and returns a line saying what happened; what the game's own
screen, memory and files show is for the case around it (match.py)."""

import os
import resource
import select
import socket
import threading
import time

import fake_peer as fp
from driver import Failure, check

# The game drops a peer that has not paired within this many seconds.
HANDSHAKE_SECONDS = 5
# An address that just spent a wrong guess is turned away this long.
AFTER_WRONG_GUESS = 1.0
# Room for a busy machine.
SLACK = 3


# Where the fake peers come from on loopback: not 127.0.0.1, the real
# joiner's, so what the host does to an address that guessed wrong is not
# done to it.
STRANGER = "127.0.0.2"


def _connect(where, timeout=5.0, source=None, receive_buffer=None):
    if source is None and where[0] == "127.0.0.1":
        source = STRANGER
    family = socket.AF_INET6 if ":" in where[0] else socket.AF_INET
    sock = socket.socket(family, socket.SOCK_STREAM)
    sock.settimeout(timeout)
    try:
        if receive_buffer is not None:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        if source is not None:
            sock.bind((source, 0))
        sock.connect(where)
    except BaseException:
        sock.close()
        raise
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return fp.Peer(sock)


def _refused_with(answer, *words, busy=None):
    check(answer is not None and answer.get("m") == "refuse",
          f"the game did not refuse: {answer}")
    reason = answer.get("reason", "")
    for word in words:
        check(word in reason, f"the refusal {reason!r} does not say {word!r}")
    if busy is not None:
        check(bool(answer.get("busy", False)) == busy,
              f"the refusal {answer} is {'not ' if busy else ''}marked busy")
    return reason


def _closes(peer, what, timeout=HANDSHAKE_SECONDS + SLACK):
    """The game closes `peer`: its last refuse or failure (None if none)."""
    try:
        _, said = peer.wait_closed(timeout)
    except fp.Silent:
        raise Failure(f"the game kept the connection open after {what}")
    return said


def _after_a_wrong_guess():
    time.sleep(AFTER_WRONG_GUESS + 0.3)


# --- a fake joiner against a hosting game: the pairing --------------------------

def wrong_code(where, code):
    """A joiner with another code: the host's tag does not match ours, so
    we know it after one exchange; the host closes, and never answers a
    second offer on the same connection."""
    with _connect(where) as peer:
        shake = fp.Handshake(peer, "joiner", fp.other_code(code))
        shake.exchange_hellos()
        answer = shake.offer_and_answer()
        check(answer["m"] == "answer", f"the host did not answer the offer: {answer}")
        check(not shake.host_tag_matches(), "the host's tag matched a wrong code")
        # A second guess on the same connection gets no answer.
        second = fp.Handshake(peer, "joiner", code)
        second.theirs, second.ours = shake.theirs, shake.ours
        try:
            again = second.offer_and_answer(timeout=HANDSHAKE_SECONDS + SLACK)
            check(again["m"] != "answer", "the host answered a second offer on one connection")
            said = again
        except (fp.Closed, fp.Silent):
            said = None
        if said is None:
            said = _closes(peer, "a wrong code")
    _after_a_wrong_guess()
    return f"one exchange, then closed ({said})"


def forged_confirm(where, code):
    """A joiner with another code that confirms anyway, with its own tag:
    the host refuses it in plain words, once, and closes."""
    with _connect(where) as peer:
        shake = fp.Handshake(peer, "joiner", fp.other_code(code))
        shake.exchange_hellos()
        answer = shake.offer_and_answer()
        check(answer["m"] == "answer", f"the host did not answer the offer: {answer}")
        shake.confirm(seal=False)
        said, _ = peer.receive_until((), HANDSHAKE_SECONDS + SLACK)
        reason = _refused_with(said, "wrong pairing code")
        _closes(peer, "a refused confirm")
    _after_a_wrong_guess()
    return f"refused: {reason}"


def guess_too_soon(where, code):
    """A wrong guess, then at once another try from the same address:
    turned away busy, in words, without an exchange."""
    with _connect(where) as peer:
        shake = fp.Handshake(peer, "joiner", fp.other_code(code))
        shake.exchange_hellos()
        answer = shake.offer_and_answer()
        check(answer["m"] == "answer", f"the host did not answer the offer: {answer}")
    with _connect(where) as peer:
        first = peer.receive(HANDSHAKE_SECONDS)
        said = first if first.get("m") == "refuse" else None
        if said is None:
            shake = fp.Handshake(peer, "joiner", code, speak_first=True,
                                 version=first["version"], core=first["core"])
            shake.theirs = first
            shake.ours = fp.hello("joiner", first["version"], first["core"])
            peer.send_plain(shake.ours)
            try:
                said = peer.receive(0.3)
            except fp.Silent:
                said = shake.offer_and_answer()
        reason = _refused_with(said, busy=True)
        check("wait" in reason, f"the host did not say to wait: {reason!r}")
        _closes(peer, "turning a try away")
    _after_a_wrong_guess()
    return f"turned away: {reason}"


def five_wrong_codes(where, code):
    for _ in range(5):
        wrong_code(where, code)
    # The host no longer pairs: a sixth connection is refused by TCP,
    # closed without a hello, or refused in words.
    try:
        with _connect(where, timeout=3) as peer:
            try:
                message = peer.receive(HANDSHAKE_SECONDS + SLACK)
            except fp.Closed:
                return "five refused, then closed at once"
            if message.get("m") == "refuse":
                return f"five refused, then: {message['reason']}"
            shake = fp.Handshake(peer, "joiner", code)
            shake.theirs = message
            shake.ours = fp.hello("joiner", message["version"], message["core"])
            peer.send_plain(shake.ours)
            try:
                answer = shake.offer_and_answer(HANDSHAKE_SECONDS + SLACK)
            except fp.Closed:
                return "five refused, then a hello and closed"
            check(answer["m"] != "answer", "after five wrong codes the host still pairs")
            return f"five refused, then: {answer}"
    except ConnectionRefusedError:
        return "five refused, then no longer listening"


def old_protocol(where, code):
    """A game of protocol 1: its hello has the same shape."""
    with _connect(where) as peer:
        shake = fp.Handshake(peer, "joiner", code, protocol=1)
        shake.exchange_hellos()
        said, _ = peer.receive_until((), HANDSHAKE_SECONDS + SLACK)
        reason = _refused_with(said, "protocol 1", f"protocol {fp.PROTOCOL}")
        _closes(peer, "an old protocol")
    return f"refused: {reason}"


def other_protocol(where, code):
    with _connect(where) as peer:
        shake = fp.Handshake(peer, "joiner", code, protocol=lambda theirs: theirs + 1)
        answer = shake.pair()
        theirs = shake.theirs
        reason = _refused_with(answer, f"protocol {theirs['protocol'] + 1}",
                               f"protocol {theirs['protocol']}", theirs["version"])
    return f"refused: {reason}"


def other_core(where, code):
    with _connect(where) as peer:
        shake = fp.Handshake(peer, "joiner", code, core=fp.other_core)
        answer = shake.pair()
        reason = _refused_with(answer, shake.ours["core"], shake.theirs["core"])
    return f"refused: {reason}"


def invalid_shares(where, code):
    """Offers whose share is the neutral element, or no point at all: each
    ends the exchange with words and no answer."""
    said = []
    for share in ("00" * 32, "ff" * 32, "zz" * 32, "00" * 16):
        with _connect(where) as peer:
            shake = fp.Handshake(peer, "joiner", code)
            shake.exchange_hellos()
            try:
                answer = shake.offer_and_answer(HANDSHAKE_SECONDS + SLACK, share=share)
            except fp.Closed:
                raise Failure(f"the host closed on share {share[:8]}... without a word")
            check(answer["m"] in ("failure", "refuse") and answer.get("reason"),
                  f"the host took share {share[:8]}...: {answer}")
            said.append(answer["reason"])
            _closes(peer, "an invalid share")
    return "; ".join(sorted(set(said)))


def silent(where, code):
    with _connect(where) as peer:
        try:
            # The game's hello comes at once; nothing goes back.
            seconds, _ = peer.wait_closed(HANDSHAKE_SECONDS + SLACK)
        except fp.Silent:
            raise Failure(f"a silent peer was still connected after {HANDSHAKE_SECONDS + SLACK} s")
    check(seconds >= HANDSHAKE_SECONDS - 1, f"a silent peer was dropped after only {seconds:.1f} s")
    return f"dropped after {seconds:.1f} s"


def byte_a_second(where, code):
    with _connect(where) as peer:
        message = peer.receive(HANDSHAKE_SECONDS)
        line = fp.line_of(fp.hello("joiner", message["version"], message["core"]))
        started = time.monotonic()
        sent = 0
        try:
            for byte in line:
                peer.send_raw(bytes([byte]))
                sent += 1
                peer.sock.settimeout(1.0)
                try:
                    if not peer.sock.recv(4096):
                        break
                except socket.timeout:
                    pass
                check(time.monotonic() - started < HANDSHAKE_SECONDS + SLACK,
                      f"a peer sending one byte a second was still connected after {sent} bytes")
        except (fp.Closed, ConnectionResetError, BrokenPipeError):
            pass
        seconds = time.monotonic() - started
    check(sent < len(line), "the slow peer got its whole hello through")
    return f"dropped after {sent} bytes, {seconds:.1f} s"


GARBAGE_BYTES = 100 * 1024 * 1024
GARBAGE_SECONDS = 30


def _pour(peer, started):
    """Random bytes without a line end, as fast as the game takes them, up
    to 100 MB or 30 s or until it closes; the bytes sent."""
    chunk = bytes(b if b != 0x0A else 0x20 for b in os.urandom(65536))
    sent = 0
    peer.sock.settimeout(10)
    try:
        while sent < GARBAGE_BYTES and time.monotonic() - started < GARBAGE_SECONDS:
            peer.sock.sendall(chunk)
            sent += len(chunk)
    except (BrokenPipeError, ConnectionResetError, socket.timeout):
        pass
    return sent


def garbage(where, code):
    """100 MB of random bytes without a line end after the hellos: the
    game must name the line over 4 KiB and close. (Over loopback a game
    that reads and drops what it cannot use takes 100 MB in a blink, so
    how much got through before the close says nothing.)"""
    started = time.monotonic()
    with _connect(where) as peer:
        peer.receive(HANDSHAKE_SECONDS)  # its hello
        sent = _pour(peer, started)
        try:
            seconds, said = peer.wait_closed(HANDSHAKE_SECONDS + SLACK)
        except fp.Silent:
            raise Failure("the game kept a connection that sent garbage open")
    check(said is not None and said.get("m") == "failure" and "4096" in said.get("reason", ""),
          f"the game closed without naming the long line: {said}")
    return (f"{sent} bytes sent in {time.monotonic() - started - seconds:.2f} s, then "
            f"closed {seconds:.1f} s later: {said['reason']}")


def garbage_after_pairing(where, code):
    """Paired and joined, then 100 MB of random bytes where sealed frames
    belong: the host ends the link in (sealed) words and closes."""
    joiner = _paired_joiner(where, code)
    started = time.monotonic()
    with joiner.peer as peer:
        sent = _pour(peer, started)
        try:
            seconds, said = peer.wait_closed(HANDSHAKE_SECONDS + SLACK)
        except fp.Silent:
            raise Failure("the host kept a link that sent garbage open")
        except AssertionError as error:
            raise Failure(f"the host's words did not open: {error}")
    check(said is not None and said.get("m") == "failure" and said.get("reason"),
          f"the host closed without words: {said}")
    return f"{sent} bytes sent, then closed {seconds:.1f} s later: {said['reason']}"


# --- many connections ------------------------------------------------------------

HELD = 1000
# Sources for the held connections: loopback addresses besides 127.0.0.1,
# two from each, so the host's limits for one address and for all are both
# tried.
HELD_SOURCES = [f"127.0.1.{i}" for i in range(1, 251)] + [f"127.0.2.{i}" for i in range(1, 251)]


def _raise_open_files(wanted):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < wanted:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, wanted), hard))
    return resource.getrlimit(resource.RLIMIT_NOFILE)[0]


class HeldConnections:
    """`count` connections opened against the host and held open, each
    sending the first bytes of a hello and then nothing, until stopped (at
    the latest after `seconds`). The host closes what it will of them;
    with `reopen_per_second` each it closed is opened again, at most that
    many a second (at most `limit` connections in all)."""

    def __init__(self, where, count=HELD, seconds=120, limit=50000, reopen_per_second=0):
        self.where = where
        self.reopen_per_second = reopen_per_second
        self.count = count
        self.seconds = seconds
        self.limit = limit
        self.opened = 0
        self.closed_by_host = 0
        self.refused = 0
        self._open = []
        self._stop = threading.Event()
        self._full = threading.Event()
        _raise_open_files(count + 200)
        self._thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self._thread.start()
        check(self._full.wait(60), f"only {self.opened} of {self.count} connections opened")
        return self

    def __exit__(self, *_):
        self._stop.set()
        self._thread.join(30)
        for sock in self._open:
            sock.close()
        self._open.clear()

    def _open_one(self, index):
        source = HELD_SOURCES[index % len(HELD_SOURCES)]
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setblocking(False)
        sock.bind((source, 0))
        try:
            sock.connect(self.where)
        except BlockingIOError:
            pass
        except OSError:
            sock.close()
            self.refused += 1
            return None
        self.opened += 1
        return sock

    def _run(self):
        started = time.monotonic()
        ended = started + self.seconds
        index = 0
        pending_hello = set()
        while not self._stop.is_set() and time.monotonic() < ended:
            allowed = self.count + int((time.monotonic() - started) * self.reopen_per_second)
            while (len(self._open) < self.count and self.opened < min(self.limit, allowed)):
                sock = self._open_one(index)
                index += 1
                if sock is not None:
                    self._open.append(sock)
                    pending_hello.add(sock)
            if self.opened >= self.count:
                self._full.set()
            readable, writable, _ = self._poll(pending_hello)
            for sock in writable:
                try:
                    sock.send(b'{"m":"hel')
                except OSError:
                    pass
                pending_hello.discard(sock)
            for sock in readable:
                try:
                    data = sock.recv(65536)
                except (BlockingIOError, InterruptedError):
                    continue
                except OSError:
                    data = b""
                if not data:
                    self.closed_by_host += 1
                    self._open.remove(sock)
                    pending_hello.discard(sock)
                    sock.close()
            if not self._open:
                time.sleep(0.1)

    def _poll(self, pending_hello):
        poller = select.poll()
        by_fd = {}
        for sock in self._open:
            events = select.POLLIN | (select.POLLOUT if sock in pending_hello else 0)
            poller.register(sock, events)
            by_fd[sock.fileno()] = sock
        readable, writable = [], []
        for fd, event in poller.poll(100):
            sock = by_fd[fd]
            if event & (select.POLLIN | select.POLLHUP | select.POLLERR):
                readable.append(sock)
            if event & select.POLLOUT:
                writable.append(sock)
        return readable, writable, []

    def summary(self):
        again = f", {self.reopen_per_second} a second opened again" if self.reopen_per_second else ""
        return (f"{self.count} held{again} ({self.opened} opened in all, {self.closed_by_host}"
                f" closed by the host, {len(self._open)} still open, {self.refused} refused)")


def thousand_connects(where, code):
    """1,000 connections opened and closed by us at once, 20 at a time:
    the game must stay up and keep its listening state."""
    opened = refused = 0
    started = time.monotonic()
    pending = []
    for _ in range(1000):
        family = socket.AF_INET6 if ":" in where[0] else socket.AF_INET
        sock = socket.socket(family, socket.SOCK_STREAM)
        sock.settimeout(5)
        try:
            sock.connect(where)
            opened += 1
            pending.append(sock)
        except (ConnectionRefusedError, socket.timeout, OSError):
            refused += 1
            sock.close()
        if len(pending) >= 20:
            for s in pending:
                s.close()
            pending.clear()
        check(time.monotonic() - started < 120, "1,000 connects took over 120 s")
    for s in pending:
        s.close()
    return f"{opened} connected and closed, {refused} refused, {time.monotonic() - started:.1f} s"


# --- a fake joiner, paired ---------------------------------------------------------

def _paired_joiner(where, code):
    peer = _connect(where)
    answer = fp.Handshake(peer, "joiner", code).pair()
    check(answer is None, f"the fake joiner did not pair: {answer}")
    joiner = fp.FakeJoiner(peer)
    joiner.join()
    check(joiner.wait_for(lambda j: any(i.get("event") == "round" for i in j.inputs), 20),
          "the host sent no round")
    return joiner


def _ends_with_failure(joiner, what, *words):
    try:
        joiner.pump(HANDSHAKE_SECONDS + SLACK)
    except AssertionError as error:
        raise Failure(f"after {what}: {error}")
    ended = joiner.ended
    check(ended is not None, f"the host took {what} and went on")
    check(ended.get("m") == "failure" and ended.get("reason"),
          f"the host closed on {what} without words: {ended}")
    for word in words:
        check(word in ended["reason"], f"the host's words {ended['reason']!r} do not say {word!r}")
    return f"closed: {ended['reason']}"


def tamper(kind):
    """A sealed frame of ours flipped, dropped, replayed or sent after the
    next one: the host ends the link in words (sealed on its own stream,
    which is intact) and closes."""
    def misbehave(where, code):
        joiner = _paired_joiner(where, code)
        with joiner.peer:
            joiner.peer.send({"m": "ping"}, tamper=kind)
            joiner.peer.send({"m": "ping"})
            return _ends_with_failure(joiner, f"a {kind} frame", "tampered")
    misbehave.__name__ = f"tamper_{kind}"
    return misbehave


def plain_after_pairing(where, code):
    """A plain line where sealed frames belong."""
    joiner = _paired_joiner(where, code)
    with joiner.peer:
        joiner.peer.send_plain({"m": "ping"})
        return _ends_with_failure(joiner, "a plain line after pairing")


def frame_too_long(where, code):
    joiner = _paired_joiner(where, code)
    with joiner.peer:
        joiner.peer.send_raw((fp.MAX_FRAME + 1).to_bytes(2, "big") + bytes(64))
        return _ends_with_failure(joiner, "a frame over the bound")


def shot_not_on_turn(where, code):
    """Red's turn made to come (green's computer shoots, or red starts),
    red fires once, rightly; then red fires again on green's turn."""
    joiner = _paired_joiner(where, code)
    with joiner.peer:
        joiner.wait_for(lambda j: j.shots(), 15)
        before = len(joiner.shots())
        joiner.propose(fp.shot("red"))
        check(joiner.wait_for(lambda j: len(j.shots()) > before
                              and j.shots()[-1]["side"] == "red", 20),
              f"the host never numbered red's shot on red's turn: {joiner.ended}")
        joiner.propose(fp.shot("red", "45", "2"))
        return _ends_with_failure(joiner, "a shot for the side not on turn")


def round_from_joiner(where, code):
    joiner = _paired_joiner(where, code)
    with joiner.peer:
        draws = [i for i in joiner.inputs if i.get("event") == "round"][0]["draws"]
        joiner.propose({"event": "round", "draws": draws})
        return _ends_with_failure(joiner, "a round from the joiner")


FORGED_OUT_OF_STEP = "out of step at shot 3: the digests differ"


def forged_out_of_step(where, code):
    """A failure that claims the games went out of step at a shot: the
    host shows it as red's words and writes no file (the case looks)."""
    joiner = _paired_joiner(where, code)
    with joiner.peer:
        joiner.peer.send({"m": "failure", "reason": FORGED_OUT_OF_STEP, "shot": 3})
        try:
            joiner.peer.wait_closed(HANDSHAKE_SECONDS + SLACK)
        except fp.Silent:
            raise Failure("the host kept the link after a failure")
    return "sent; the host closed"


def digest_differs(where, code):
    """The control for the forged failure: a digest that differs from the
    host's own, so its own comparison finds the games out of step, ends
    the link in words, and writes the match (the case looks)."""
    joiner = _paired_joiner(where, code)
    with joiner.peer:
        joiner.differ_next = True
        # Green's computer shoots, or red's turn is on: a shot of red's
        # brings the next digest either way.
        if not joiner.wait_for(lambda j: not j.differ_next, 10):
            joiner.propose(fp.shot("red"))
        check(joiner.wait_for(lambda j: not j.differ_next, 20), "the host sent no digest")
        return _ends_with_failure(joiner, "a digest that differs", "out of step")


def failure_saying(reason):
    """A failure with the given words, for the host's screen."""
    def misbehave(where, code):
        joiner = _paired_joiner(where, code)
        with joiner.peer:
            joiner.peer.send({"m": "failure", "reason": reason})
            try:
                joiner.peer.wait_closed(HANDSHAKE_SECONDS + SLACK)
            except fp.Silent:
                raise Failure("the host kept the link after a failure")
        return f"said {reason!r}"
    misbehave.__name__ = "failure_saying"
    return misbehave


NEVER_READS_SECONDS = 60


def never_reads(where, code):
    """Paired and joined, then it never reads again: a small receive
    buffer, and proposals made on inputs long gone, each of which the host
    answers (stale), so its unsent bytes grow until it drops the link. We
    stop at the close, or after 60 s (a failure)."""
    peer = _connect(where, receive_buffer=4096)
    answer = fp.Handshake(peer, "joiner", code).pair()
    check(answer is None, f"the fake joiner did not pair: {answer}")
    joiner = fp.FakeJoiner(peer)
    joiner.join()
    started = time.monotonic()
    proposals = 0
    # A frame half sent when a time-out strikes would break the stream: a
    # long one, and the case ends at it.
    peer.sock.settimeout(20)
    with peer:
        while time.monotonic() - started < NEVER_READS_SECONDS:
            batch = b"".join(peer.frame_of({"m": "propose", "seen": 0, "input": fp.shot("red")})
                             for _ in range(64))
            try:
                peer.sock.sendall(batch)
                proposals += 64
            except socket.timeout:
                raise Failure("the host neither read nor dropped a joiner that never reads")
            except (BrokenPipeError, ConnectionResetError):
                break
            readable, _, _ = select.select([peer.sock], [], [], 0)
            if readable and _reset_or_closed(peer.sock):
                break
        else:
            raise Failure(f"after {NEVER_READS_SECONDS} s and {proposals} proposals the host"
                          " still kept a joiner that never reads")
    return f"dropped after {time.monotonic() - started:.1f} s and {proposals} proposals"


def _reset_or_closed(sock):
    """Without reading what waits: whether the other end closed."""
    try:
        return sock.recv(1, socket.MSG_PEEK | socket.MSG_DONTWAIT) == b""
    except BlockingIOError:
        return False
    except OSError:
        return True


# --- a false host against a real joiner ------------------------------------------

def _joiner_closes(peer, what):
    try:
        seconds, said = peer.wait_closed(HANDSHAKE_SECONDS + SLACK)
    except fp.Silent:
        raise Failure(f"the joiner took {what} and went on")
    check(said is not None and said.get("reason"), f"the joiner closed on {what} without a reason")
    return f"{said['m']}: {said['reason']}"


# A joiner that tries again does so within this (its retry_every is 2 s).
RETRY_WATCH_SECONDS = 4


def host_wrong_code(host, code, joiner_screen):
    """A host with another code: the joiner sees our tag is wrong after one
    exchange, refuses in words and does not try that connection again."""
    peer = host.accept()
    shake = fp.Handshake(peer, "host", fp.other_code(code))
    shake.exchange_hellos()
    offer, _ = peer.receive_until(("offer",), HANDSHAKE_SECONDS)
    check(offer["m"] == "offer", f"the joiner sent no offer: {offer}")
    shake.answer_offer(offer)
    said, before = peer.receive_until(("confirm",), HANDSHAKE_SECONDS + SLACK)
    check(said["m"] == "refuse", f"the joiner took a wrong code: {said}")
    reason = _refused_with(said, "wrong pairing code")
    _closes(peer, "its refusal")
    # One exchange in all: the joiner does not try the code again.
    host.server.settimeout(RETRY_WATCH_SECONDS)
    try:
        again, _ = host.server.accept()
        again.close()
        raise Failure("the joiner tried a wrong code again on its own")
    except socket.timeout:
        pass
    return f"refused: {reason}; no second try in {RETRY_WATCH_SECONDS} s"


def host_old_protocol(host, code, joiner_screen):
    peer = host.accept()
    shake = fp.Handshake(peer, "host", code, protocol=1)
    shake.exchange_hellos()
    said, _ = peer.receive_until((), HANDSHAKE_SECONDS + SLACK)
    reason = _refused_with(said, "protocol 1", f"protocol {fp.PROTOCOL}")
    return f"refused: {reason}"


def _paired_host(host, code):
    peer = host.accept()
    answer = fp.Handshake(peer, "host", code).pair()
    check(answer is None, f"the joiner did not pair: {answer}")
    join, _ = peer.receive_until(("join",), HANDSHAKE_SECONDS)
    check(join["m"] == "join", f"the joiner sent no join: {join}")
    peer.send({"m": "start", "match": fp.fresh_nonce(), "from": join["next"], "head": join["next"]})
    host.send_input({"event": "begin"})
    host.send_input({"event": "round", "draws": fp.stored_round_draws()})
    return peer


def host_shot_not_on_turn(host, code, joiner_screen):
    """A shot for the side whose panel the joiner does not show."""
    peer = _paired_host(host, code)
    on_turn = joiner_screen()
    side = "red" if on_turn == "green" else "green"
    host.send_input(fp.shot(side, "45", "30"))
    return _joiner_closes(peer, f"a shot for {side}, not on turn")


def host_sends_a_proposal(host, code, joiner_screen):
    """A message only a joiner sends."""
    peer = _paired_host(host, code)
    joiner_screen()
    peer.send({"m": "propose", "seen": 2, "input": fp.shot("green")})
    return _joiner_closes(peer, "a proposal from the host")


def host_tamper(kind):
    def misbehave(host, code, joiner_screen):
        peer = _paired_host(host, code)
        joiner_screen()
        peer.send({"m": "ping"}, tamper=kind)
        peer.send({"m": "ping"})
        said = _joiner_closes(peer, f"a {kind} frame")
        check("tampered" in said, f"the joiner said {said!r}")
        return said
    misbehave.__name__ = f"host_tamper_{kind}"
    return misbehave


ROUND_FLOOD_SECONDS = 20


def host_round_flood(host, code, joiner_screen, watch=None):
    """Valid inputs without end: round after round, each begun by New, as
    fast as the joiner takes them, for 20 s. The joiner either ends the
    link in words (it holds too many unapplied) or keeps up by reading
    only as it applies (TCP holds the rest with us); then we drop the
    link, and it must say so. `watch` is called every second meanwhile
    (memory, a window that answers)."""
    peer = _paired_host(host, code)
    draws = fp.stored_round_draws()
    started = time.monotonic()
    sent = 0
    last_watch = started
    # A frame half sent when a time-out strikes would break the stream:
    # a long one, and the flood ends at it.
    peer.sock.settimeout(10)
    ended = None
    while time.monotonic() - started < ROUND_FLOOD_SECONDS:
        try:
            host.send_input({"event": "new"})
            host.send_input({"event": "round", "draws": draws})
            sent += 2
        except socket.timeout:
            ended = "the joiner read nothing for 10 s"
            break
        except fp.Closed:
            ended = "the joiner closed"
            break
        if _reset_or_closed(peer.sock) or (select.select([peer.sock], [], [], 0)[0]
                                           and _takes_words(peer)):
            ended = f"the joiner closed: {getattr(peer, 'last_words', None)}"
            break
        if watch is not None and time.monotonic() - last_watch >= 1:
            watch()
            last_watch = time.monotonic()
    seconds = time.monotonic() - started
    if ended is None:
        ended = "the joiner kept up; we dropped the link"
        peer.close()
    return f"{sent} inputs sent in {seconds:.1f} s ({sent / seconds:.0f} a second); {ended}"


def _takes_words(peer):
    """Reads what the joiner sent meanwhile; True once it said its last."""
    try:
        message = peer.receive(0.05)
    except fp.Silent:
        return False
    except fp.Closed:
        return True
    if message.get("m") in ("failure", "refuse", "bye"):
        peer.last_words = message
        return True
    return False
