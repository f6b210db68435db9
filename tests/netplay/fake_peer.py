"""A peer that speaks the game's network protocol from Python, to pair with a
real game and then play along or misbehave.

One compact JSON object a line, at most 4096 bytes with its "\\n"; field "m"
names the message. Both ends send "hello" at once; the joiner proves the
pairing code first and the host answers with its own proof:

    mac = HMAC-SHA-256(key = the six digits as ASCII,
                       data = "zwackpliff-pair-1\\n" + role of the prover
                              + "\\n" + host nonce + "\\n" + joiner nonce)

as 64 lower-case hexadecimal digits. Then the joiner sends "join", the host
"start" and its numbered "input"s; "propose" asks the host to number the
joiner's shot or New, "digest" follows every applied input both ways.

This peer waits for the other side's hello before it sends its own, so it
can speak with the same version and core as the game it meets (or, to
misbehave, a different one). Every socket it opens has a time limit, and it
connects only where it is told: the tests tell it loopback or an address in
a namespace they made."""

import hashlib
import hmac
import json
import os
import socket
import time

MAX_LINE = 4096
PROTOCOL = 1
PAIRING_LABEL = "zwackpliff-pair-1"


class Closed(Exception):
    """The other side closed the connection (or reset it)."""


class Silent(Exception):
    """Nothing arrived in time."""


def proof(code, prover_role, host_nonce, joiner_nonce):
    data = f"{PAIRING_LABEL}\n{prover_role}\n{host_nonce}\n{joiner_nonce}".encode("ascii")
    return hmac.new(code.encode("ascii"), data, hashlib.sha256).hexdigest()


def fresh_nonce():
    return os.urandom(16).hex()


def line_of(message):
    """The wire form of a message: compact JSON and its line end."""
    return (json.dumps(message, separators=(",", ":"), ensure_ascii=False) + "\n").encode("utf-8")


def hello(role, version, core, protocol=PROTOCOL, nonce=None):
    return {"m": "hello", "protocol": protocol, "role": role, "version": version,
            "core": core, "nonce": nonce or fresh_nonce()}


def other_core(core):
    """A fingerprint of the same shape that is surely not `core`."""
    return "".join("0123456789abcdef"[(int(c, 16) + 1) % 16] for c in core)


class Peer:
    """One connection, read a line at a time."""

    def __init__(self, sock):
        self.sock = sock
        self._buffer = b""
        self.sent_bytes = 0
        self.received_bytes = 0

    @staticmethod
    def connect(address, port, timeout=5.0):
        family = socket.AF_INET6 if ":" in address else socket.AF_INET
        sock = socket.socket(family, socket.SOCK_STREAM)
        sock.settimeout(timeout)
        try:
            sock.connect((address, port))
        except BaseException:
            sock.close()
            raise
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        return Peer(sock)

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def send_raw(self, data):
        try:
            self.sock.sendall(data)
        except (BrokenPipeError, ConnectionResetError) as error:
            raise Closed(str(error))
        self.sent_bytes += len(data)

    def send(self, message):
        self.send_raw(line_of(message))

    def receive(self, timeout=10.0):
        """The next message as a dict; Closed at the end, Silent on time-out.
        A line that is not a JSON object comes back as {"m": None, "raw": ...}."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self._buffer:
            if len(self._buffer) >= MAX_LINE:
                raise AssertionError(f"the game sent a line over {MAX_LINE} bytes")
            left = deadline - time.monotonic()
            if left <= 0:
                raise Silent(f"nothing in {timeout} s")
            self.sock.settimeout(left)
            try:
                chunk = self.sock.recv(65536)
            except socket.timeout:
                raise Silent(f"nothing in {timeout} s")
            except ConnectionResetError as error:
                raise Closed(str(error))
            if not chunk:
                raise Closed("closed")
            self.received_bytes += len(chunk)
            self._buffer += chunk
        line, _, self._buffer = self._buffer.partition(b"\n")
        check_line(line)
        try:
            message = json.loads(line)
        except ValueError:
            return {"m": None, "raw": line}
        return message if isinstance(message, dict) else {"m": None, "raw": line}

    def receive_until(self, names, timeout=10.0):
        """Messages up to the first named one (also "refuse" and "failure",
        which end the link); returns (that message, those before it)."""
        deadline = time.monotonic() + timeout
        before = []
        while True:
            message = self.receive(max(0.01, deadline - time.monotonic()))
            if message.get("m") in (*names, "refuse", "failure"):
                return message, before
            before.append(message)

    def wait_closed(self, timeout):
        """Reads and drops until the other side closes: the seconds it took
        and the last refuse or failure it said, if any."""
        started = time.monotonic()
        last_word = None
        while True:
            try:
                message = self.receive(max(0.01, started + timeout - time.monotonic()))
            except Closed:
                return time.monotonic() - started, last_word
            if message.get("m") in ("refuse", "failure"):
                last_word = message
        # Silent propagates: the game never closed.


def check_line(line):
    if len(line) + 1 > MAX_LINE:
        raise AssertionError(f"the game sent a line of {len(line) + 1} bytes")
    if line and line[0:1] != b"{":
        raise AssertionError(f"the game sent a line that is not an object: {line[:80]!r}")


class Handshake:
    """Pairing as one side: the other's hello first, then ours, then the
    proofs in the protocol's order. `version`, `core` and `protocol` of our
    hello default to the other's, which is how a compatible build speaks;
    each may be a value or a function of the other's."""

    def __init__(self, peer, role, code, protocol=None, core=None, version=None):
        self.peer = peer
        self.role = role
        self.code = code
        self.protocol = protocol
        self.core = core
        self.version = version
        self.theirs = None
        self.ours = None

    def exchange_hellos(self, timeout=5.0):
        message = self.peer.receive(timeout)
        if message.get("m") != "hello":
            raise AssertionError(f"the game's first message is not a hello: {message}")
        self.theirs = message

        def ours(mine, key):
            theirs = message[key]
            return theirs if mine is None else mine(theirs) if callable(mine) else mine

        self.ours = hello(self.role, ours(self.version, "version"), ours(self.core, "core"),
                          ours(self.protocol, "protocol"))
        self.peer.send(self.ours)
        return message

    def nonces(self):
        if self.role == "host":
            return self.ours["nonce"], self.theirs["nonce"]
        return self.theirs["nonce"], self.ours["nonce"]

    def our_proof(self):
        return proof(self.code, self.role, *self.nonces())

    def their_proof(self):
        other = "joiner" if self.role == "host" else "host"
        return proof(self.code, other, *self.nonces())

    def pair(self, timeout=5.0):
        """Returns None once paired, else the refuse or failure that ended it."""
        self.exchange_hellos(timeout)
        if self.role == "joiner":
            self.peer.send({"m": "prove", "mac": self.our_proof()})
            answer, _ = self.peer.receive_until(("prove",), timeout)
            if answer["m"] != "prove":
                return answer
            if not hmac.compare_digest(answer["mac"], self.their_proof()):
                self.peer.send({"m": "refuse", "reason": "the host did not prove the pairing code"})
                raise AssertionError("the game proved a code other than ours")
            return None
        answer, _ = self.peer.receive_until(("prove",), timeout)
        if answer["m"] != "prove":
            return answer
        if not hmac.compare_digest(answer["mac"], self.their_proof()):
            self.peer.send({"m": "refuse", "reason": "wrong pairing code"})
            return {"m": "refuse", "reason": "wrong pairing code (from us)"}
        self.peer.send({"m": "prove", "mac": self.our_proof()})
        return None


class FakeJoiner:
    """A paired joiner playing red: echoes the host's digests so it agrees
    with the game, and proposes shots when asked to."""

    def __init__(self, peer):
        self.peer = peer
        self.inputs = []       # the host's inputs, by number
        self.digests = {}      # number -> the host's digest
        self.match = None
        self.ended = None      # the failure or bye that ended the link

    def join(self, match="", next_input=0, timeout=10.0):
        self.peer.send({"m": "join", "match": match, "next": next_input})
        start, _ = self.peer.receive_until(("start",), timeout)
        if start["m"] != "start":
            raise AssertionError(f"the host answered join with {start}")
        self.match = start["match"]
        return start

    def pump(self, timeout):
        """Handles what arrives for `timeout` seconds (or until the link
        ends): keeps inputs, agrees with every digest, answers nothing else."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self.ended is None:
            try:
                message = self.peer.receive(max(0.01, deadline - time.monotonic()))
            except Silent:
                return
            except Closed:
                self.ended = {"m": "closed"}
                return
            self.take(message)

    def take(self, message):
        kind = message.get("m")
        if kind == "input":
            if message["n"] != len(self.inputs):
                raise AssertionError(f"input {message['n']} came when {len(self.inputs)} was due")
            self.inputs.append(message["input"])
        elif kind == "digest":
            self.digests[message["n"]] = message["digest"]
            self.peer.send({"m": "digest", "n": message["n"], "digest": message["digest"]})
        elif kind in ("failure", "bye"):
            self.ended = message

    def wait_for(self, test, timeout):
        """Pumps until test(self) holds; False when it never did."""
        deadline = time.monotonic() + timeout
        while not test(self):
            if self.ended is not None or time.monotonic() >= deadline:
                return False
            self.pump(min(0.2, max(0.01, deadline - time.monotonic())))
        return True

    def shots(self):
        return [i for i in self.inputs if i.get("event") == "shot"]

    def propose(self, event):
        self.peer.send({"m": "propose", "seen": len(self.inputs), "input": event})


def shot(side, angle="45", velocity="1"):
    return {"event": "shot", "side": side, "angle": angle, "velocity": velocity}


class FakeHost:
    """Listens on one address for at most `connections` connections, each
    with a time limit; pairs as the host and hands out inputs by hand."""

    def __init__(self, address, port, connections=1):
        family = socket.AF_INET6 if ":" in address else socket.AF_INET
        self.server = socket.create_server((address, port), family=family)
        self.left = connections
        self.peer = None
        self.sent_inputs = 0

    def accept(self, timeout=30.0):
        if self.left <= 0:
            raise AssertionError("the fake host takes no more connections")
        self.left -= 1
        self.server.settimeout(timeout)
        sock, _ = self.server.accept()
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.peer = Peer(sock)
        return self.peer

    def send_input(self, event):
        self.peer.send({"m": "input", "n": self.sent_inputs, "input": event})
        self.sent_inputs += 1

    def close(self):
        if self.peer is not None:
            self.peer.close()
        self.server.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()
