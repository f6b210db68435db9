"""A peer that speaks the game's network protocol (2) from Python, to pair
with a real game and then play along or misbehave.

Plain phase: one compact JSON object a line, at most 4096 bytes with its
"\\n"; field "m" names the message. Both ends send "hello"; the joiner
sends "offer" (its CPace share), the host "answer" (its share, its
key-confirmation tag and the header of its sealed stream), the joiner
"confirm" (its tag and its stream's header). Either may say "refuse".

CPace is CPACE-RISTR255-SHA512 of draft-irtf-cfrg-cpace, initiator A = the
joiner, responder B = the host:

    sid = host nonce (16 bytes) || joiner nonce (16 bytes)
    PRS = the six digits (to pair) or the 32-byte match key (to resume)
    CI  = "zwackpliff-2", ADa = "joiner", ADb = "host"
    g   = ristretto255_from_hash(SHA-512(lv_cat(DSI, PRS, ZPAD, CI, sid)))
    ISK = SHA-512(lv_cat(DSI "_ISK", sid, K) || lv_cat(Ya, ADa) || lv_cat(Yb, ADb))
    mac_key = SHA-512("CPaceMac" || sid || ISK)
    Ta = HMAC-SHA-512(mac_key, lv_cat(Ya, ADa)), Tb the same with Yb, ADb

From ISK (BLAKE2b keyed with it): a secretstream key each way and the
match key. After the confirm line every message is one sealed frame: a
2-byte big-endian length, then the ciphertext of the JSON line without its
"\\n" (crypto_secretstream_xchacha20poly1305, tag MESSAGE).

Every primitive is libsodium's, through ctypes on the system library. This
peer waits for the other side's hello before it sends its own, so it can
speak with the same version and core as the game it meets (or, to
misbehave, a different one). Every socket it opens has a time limit, and it
connects only where it is told: the tests tell it loopback or an address in
a namespace they made."""

import ctypes
import ctypes.util
import json
import os
import socket
import struct
import time

MAX_LINE = 4096
PROTOCOL = 2

CPACE_DSI = b"CPaceRistretto255"
CPACE_DSI_ISK = b"CPaceRistretto255_ISK"
SHA512_BLOCK = 128
CHANNEL = b"zwackpliff-2"
AD_JOINER = b"joiner"
AD_HOST = b"host"

LABEL_HOST_TO_JOINER = b"zwackpliff host to joiner"
LABEL_JOINER_TO_HOST = b"zwackpliff joiner to host"
LABEL_MATCH_KEY = b"zwackpliff match key"

SEAL_OVERHEAD = 17
MAX_FRAME = MAX_LINE + SEAL_OVERHEAD


class Closed(Exception):
    """The other side closed the connection (or reset it)."""


class Silent(Exception):
    """Nothing arrived in time."""


# --- libsodium ------------------------------------------------------------------

def _load_sodium():
    name = ctypes.util.find_library("sodium")
    if name is None:
        raise OSError("libsodium is not installed")
    lib = ctypes.CDLL(name)
    if lib.sodium_init() < 0:
        raise OSError("libsodium did not start")
    for function in ("crypto_auth_hmacsha512_statebytes",
                     "crypto_secretstream_xchacha20poly1305_statebytes"):
        getattr(lib, function).restype = ctypes.c_size_t
    return lib


sodium = _load_sodium()
_u8p = ctypes.c_char_p


def _buffer(size):
    return ctypes.create_string_buffer(size)


def sha512(data):
    out = _buffer(64)
    sodium.crypto_hash_sha512(out, _u8p(data), ctypes.c_ulonglong(len(data)))
    return out.raw


def generichash(size, message, key):
    out = _buffer(size)
    result = sodium.crypto_generichash(out, ctypes.c_size_t(size), _u8p(message),
                                       ctypes.c_ulonglong(len(message)), _u8p(key),
                                       ctypes.c_size_t(len(key)))
    assert result == 0
    return out.raw


def hmac_sha512(key, message):
    state = _buffer(sodium.crypto_auth_hmacsha512_statebytes())
    out = _buffer(64)
    sodium.crypto_auth_hmacsha512_init(state, _u8p(key), ctypes.c_size_t(len(key)))
    sodium.crypto_auth_hmacsha512_update(state, _u8p(message), ctypes.c_ulonglong(len(message)))
    sodium.crypto_auth_hmacsha512_final(state, out)
    return out.raw


def ristretto_from_hash(digest):
    assert len(digest) == 64
    out = _buffer(32)
    sodium.crypto_core_ristretto255_from_hash(out, _u8p(digest))
    return out.raw


def scalar_random():
    out = _buffer(32)
    sodium.crypto_core_ristretto255_scalar_random(out)
    return out.raw


def scalar_mult_vfy(scalar, point):
    """scalar * point, or None when the point is no valid encoding or the
    product is the neutral element (libsodium refuses both)."""
    if len(scalar) != 32 or len(point) != 32:
        return None
    out = _buffer(32)
    if sodium.crypto_scalarmult_ristretto255(out, _u8p(scalar), _u8p(point)) != 0:
        return None
    return out.raw


def equal_in_constant_time(a, b):
    return len(a) == len(b) and sodium.sodium_memcmp(_u8p(a), _u8p(b), ctypes.c_size_t(len(a))) == 0


STREAM_HEADER = 24
STREAM_KEY = 32
TAG_MESSAGE = 0


class SealingStream:
    """One direction's crypto_secretstream_xchacha20poly1305, pushing."""

    def __init__(self, key):
        self._state = _buffer(sodium.crypto_secretstream_xchacha20poly1305_statebytes())
        header = _buffer(STREAM_HEADER)
        sodium.crypto_secretstream_xchacha20poly1305_init_push(self._state, header, _u8p(key))
        self.header = header.raw

    def seal(self, plain, tag=TAG_MESSAGE):
        out = _buffer(len(plain) + SEAL_OVERHEAD)
        size = ctypes.c_ulonglong()
        sodium.crypto_secretstream_xchacha20poly1305_push(
            self._state, out, ctypes.byref(size), _u8p(plain), ctypes.c_ulonglong(len(plain)),
            None, ctypes.c_ulonglong(0), ctypes.c_ubyte(tag))
        return out.raw[:size.value]


class OpeningStream:
    """One direction's stream, pulling."""

    def __init__(self, key, header):
        self._state = _buffer(sodium.crypto_secretstream_xchacha20poly1305_statebytes())
        if len(header) != STREAM_HEADER or sodium.crypto_secretstream_xchacha20poly1305_init_pull(
                self._state, _u8p(header), _u8p(key)) != 0:
            raise ValueError("not a stream header")

    def open(self, sealed):
        """(plain, tag), or None when the frame does not open."""
        if len(sealed) < SEAL_OVERHEAD:
            return None
        out = _buffer(len(sealed))
        size = ctypes.c_ulonglong()
        tag = ctypes.c_ubyte()
        if sodium.crypto_secretstream_xchacha20poly1305_pull(
                self._state, out, ctypes.byref(size), ctypes.byref(tag), _u8p(sealed),
                ctypes.c_ulonglong(len(sealed)), None, ctypes.c_ulonglong(0)) != 0:
            return None
        return out.raw[:size.value], tag.value


# --- CPace (draft-irtf-cfrg-cpace, CPACE-RISTR255-SHA512) --------------------------

def prepend_len(data):
    """LEB128 of the length, then the bytes."""
    length = len(data)
    encoded = b""
    while True:
        encoded += bytes([length & 0x7F | (0x80 if length >= 128 else 0)])
        length >>= 7
        if length == 0:
            return encoded + data


def lv_cat(*parts):
    return b"".join(prepend_len(part) for part in parts)


def generator_string(dsi, prs, ci, sid, s_in_bytes=SHA512_BLOCK):
    zpad = max(0, s_in_bytes - 1 - len(prepend_len(prs)) - len(prepend_len(dsi)))
    return lv_cat(dsi, prs, bytes(zpad), ci, sid)


def calculate_generator(prs, ci, sid):
    return ristretto_from_hash(sha512(generator_string(CPACE_DSI, prs, ci, sid)))


def share_of(scalar, prs, ci, sid):
    return scalar_mult_vfy(scalar, calculate_generator(prs, ci, sid))


def isk_initiator_responder(k, sid, ya, ada, yb, adb):
    return sha512(lv_cat(CPACE_DSI_ISK, sid, k) + lv_cat(ya, ada) + lv_cat(yb, adb))


def mac_key(sid, isk):
    return sha512(b"CPaceMac" + sid + isk)


def initiator_tag(isk, sid, ya, ada=AD_JOINER):
    return hmac_sha512(mac_key(sid, isk), lv_cat(ya, ada))


def responder_tag(isk, sid, yb, adb=AD_HOST):
    return hmac_sha512(mac_key(sid, isk), lv_cat(yb, adb))


def link_keys(isk):
    """(host to joiner, joiner to host, match key)."""
    return tuple(generichash(32, label, isk)
                 for label in (LABEL_HOST_TO_JOINER, LABEL_JOINER_TO_HOST, LABEL_MATCH_KEY))


# --- lines ------------------------------------------------------------------------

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


def other_code(code):
    return f"{(int(code) + 1) % 1000000:06d}"


def check_line(line):
    if len(line) + 1 > MAX_LINE:
        raise AssertionError(f"the game sent a line of {len(line) + 1} bytes")
    if line and line[0:1] != b"{":
        raise AssertionError(f"the game sent a line that is not an object: {line[:80]!r}")


def parse(line):
    try:
        message = json.loads(line)
    except ValueError:
        return {"m": None, "raw": line}
    return message if isinstance(message, dict) else {"m": None, "raw": line}


class Peer:
    """One connection: plain lines until sealed(), then sealed frames.
    Tampering for the tests: each sealed frame we send may be flipped,
    dropped (sealed and never sent), replayed or held to go after the
    next one."""

    def __init__(self, sock):
        self.sock = sock
        self._buffer = b""
        self.sent_bytes = 0
        self.received_bytes = 0
        self._seal = None
        self._open = None
        self._held = None
        self.sent_frames = 0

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

    @property
    def is_sealed(self):
        return self._seal is not None

    def sealed(self, sealing_key, opening_key, their_header):
        """From here on every message is a sealed frame; returns our stream's
        header (already chosen when `sealing_key` is a SealingStream)."""
        self._seal = sealing_key if isinstance(sealing_key, SealingStream) else SealingStream(sealing_key)
        self._open = OpeningStream(opening_key, their_header)
        return self._seal.header

    # -- sending --

    def send_raw(self, data):
        try:
            self.sock.sendall(data)
        except (BrokenPipeError, ConnectionResetError) as error:
            raise Closed(str(error))
        self.sent_bytes += len(data)

    def send_plain(self, message):
        self.send_raw(line_of(message))

    def frame_of(self, message):
        """The next sealed frame, as bytes (the stream moves on)."""
        plain = line_of(message)[:-1] if isinstance(message, dict) else message
        sealed = self._seal.seal(plain)
        return struct.pack(">H", len(sealed)) + sealed

    def send(self, message, tamper=None):
        """One message: a plain line before pairing, a sealed frame after.
        tamper (sealed only): "flip" a byte of the ciphertext, "drop" the
        frame, "replay" the previous frame after it, "hold" it to go after
        the next frame (reordered)."""
        if self._seal is None:
            self.send_plain(message)
            return
        frame = self.frame_of(message)
        self.sent_frames += 1
        if tamper == "drop":
            return
        if tamper == "flip":
            at = 2 + len(frame[2:]) // 2
            frame = frame[:at] + bytes([frame[at] ^ 0x01]) + frame[at + 1:]
        if tamper == "hold":
            self._held = frame
            return
        # A replay is the same frame twice.
        out = frame + frame if tamper == "replay" else frame
        if self._held is not None:
            out, self._held = out + self._held, None
        self.send_raw(out)

    # -- receiving --

    def _fill(self, deadline, timeout):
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

    def receive(self, timeout=10.0):
        """The next message as a dict; Closed at the end, Silent on time-out.
        A line that is not a JSON object comes back as {"m": None, "raw": ...}.
        After pairing, a frame that does not open is an AssertionError: the
        game never sends one."""
        deadline = time.monotonic() + timeout
        if self._open is None:
            while b"\n" not in self._buffer:
                if len(self._buffer) >= MAX_LINE:
                    raise AssertionError(f"the game sent a line over {MAX_LINE} bytes")
                self._fill(deadline, timeout)
            line, _, self._buffer = self._buffer.partition(b"\n")
            check_line(line)
            return parse(line)
        while len(self._buffer) < 2:
            self._fill(deadline, timeout)
        size = struct.unpack(">H", self._buffer[:2])[0]
        if not SEAL_OVERHEAD <= size <= MAX_FRAME:
            raise AssertionError(f"the game sent a sealed frame of {size} bytes")
        while len(self._buffer) < 2 + size:
            self._fill(deadline, timeout)
        sealed, self._buffer = self._buffer[2:2 + size], self._buffer[2 + size:]
        opened = self._open.open(sealed)
        if opened is None:
            raise AssertionError("a sealed frame from the game did not open")
        plain, tag = opened
        if tag != TAG_MESSAGE:
            raise AssertionError(f"the game sealed a frame with tag {tag}")
        check_line(plain)
        return parse(plain)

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


class Handshake:
    """Pairing as one side: the other's hello first, then ours, then the
    CPace exchange in the protocol's order. `version`, `core` and
    `protocol` of our hello default to the other's, which is how a
    compatible build speaks; each may be a value or a function of the
    other's.

    `secret`: the six digits (purpose "pair") or the 32-byte match key
    (purpose "resume", with `match` the match's name)."""

    def __init__(self, peer, role, secret, protocol=None, core=None, version=None,
                 purpose="pair", match="", speak_first=False):
        self.peer = peer
        self.speak_first = speak_first
        self.role = role
        self.secret = secret
        self.protocol = protocol
        self.core = core
        self.version = version
        self.purpose = purpose
        self.match = match
        self.theirs = None
        self.ours = None
        self.isk = None
        self.keys = None
        self.offer = None
        self.answer = None

    @property
    def prs(self):
        return self.secret.encode("ascii") if isinstance(self.secret, str) else bytes(self.secret)

    @property
    def match_key(self):
        return self.keys[2] if self.keys else None

    def exchange_hellos(self, timeout=5.0):
        if self.speak_first:
            # As the game does: ours at once, with what we were given.
            self.ours = hello(self.role, self.version, self.core, self.protocol or PROTOCOL)
            self.peer.send_plain(self.ours)
        message = self.peer.receive(timeout)
        if message.get("m") != "hello":
            raise AssertionError(f"the game's first message is not a hello: {message}")
        self.theirs = message
        if self.speak_first:
            return message

        def ours(mine, key):
            theirs = message.get(key)
            return theirs if mine is None else mine(theirs) if callable(mine) else mine

        self.ours = hello(self.role, ours(self.version, "version"), ours(self.core, "core"),
                          ours(self.protocol, "protocol"))
        self.peer.send_plain(self.ours)
        return message

    def sid(self):
        if self.role == "host":
            host, joiner = self.ours["nonce"], self.theirs["nonce"]
        else:
            host, joiner = self.theirs["nonce"], self.ours["nonce"]
        return bytes.fromhex(host) + bytes.fromhex(joiner)

    def pair(self, timeout=5.0):
        """Returns None once paired (the link sealed both ways), else the
        refuse or failure that ended it. A joiner refuses a host whose tag
        is wrong, as the game does, and says so in the result."""
        self.exchange_hellos(timeout)
        if self.role == "joiner":
            answer = self.offer_and_answer(timeout)
            if answer["m"] != "answer":
                return answer
            if not self.host_tag_matches():
                self.peer.send_plain({"m": "refuse", "reason": "wrong pairing code"})
                return {"m": "refuse", "reason": "wrong pairing code (from us: the host's tag)"}
            self.confirm()
            return None
        offer, _ = self.peer.receive_until(("offer",), timeout)
        if offer["m"] != "offer":
            return offer
        self.answer_offer(offer)
        confirm, _ = self.peer.receive_until(("confirm",), timeout)
        if confirm["m"] != "confirm":
            return confirm
        if not equal_in_constant_time(bytes.fromhex(confirm["confirm"]),
                                      initiator_tag(self.isk, self.sid(), self._theirs_share)):
            self.peer.send_plain({"m": "refuse", "reason": "wrong pairing code"})
            return {"m": "refuse", "reason": "wrong pairing code (from us: the joiner's tag)"}
        self.peer.sealed(self._our_stream, self.keys[1], bytes.fromhex(confirm["stream"]))
        return None

    # The joiner's steps, one by one, for peers that stray from them.

    def offer_and_answer(self, timeout=5.0, share=None):
        """Our offer (our share, or `share` as given), and what the host
        said to it: an answer (its keys then known) or a refuse."""
        sid = self.sid()
        self._scalar = scalar_random()
        self._our_share = share_of(self._scalar, self.prs, CHANNEL, sid)
        self.offer = {"m": "offer", "purpose": self.purpose, "match": self.match,
                      "share": share if share is not None else self._our_share.hex()}
        self.peer.send_plain(self.offer)
        answer, _ = self.peer.receive_until(("answer",), timeout)
        if answer["m"] != "answer":
            return answer
        self.answer = answer
        yb = bytes.fromhex(answer["share"])
        k = scalar_mult_vfy(self._scalar, yb)
        if k is None:
            raise AssertionError(f"the host's share is no valid point: {answer['share']}")
        self._theirs_share = yb
        self.isk = isk_initiator_responder(k, sid, self._our_share, AD_JOINER, yb, AD_HOST)
        self.keys = link_keys(self.isk)
        return answer

    def host_tag_matches(self):
        return equal_in_constant_time(bytes.fromhex(self.answer["confirm"]),
                                      responder_tag(self.isk, self.sid(), self._theirs_share))

    def confirm(self, tag=None, seal=True):
        """Our confirm line (our true tag unless `tag`), and from the next
        byte on our frames sealed, theirs opened."""
        self._our_stream = SealingStream(self.keys[1])
        tag = tag if tag is not None else initiator_tag(self.isk, self.sid(), self._our_share)
        self.peer.send_plain({"m": "confirm", "confirm": tag.hex(),
                              "stream": self._our_stream.header.hex()})
        if seal:
            self.peer.sealed(self._our_stream, self.keys[0], bytes.fromhex(self.answer["stream"]))

    # The host's step.

    def answer_offer(self, offer, tag=None):
        """Our answer to a joiner's offer (our true tag unless `tag`)."""
        self.offer = offer
        sid = self.sid()
        scalar = scalar_random()
        mine = share_of(scalar, self.prs, CHANNEL, sid)
        ya = bytes.fromhex(offer["share"])
        k = scalar_mult_vfy(scalar, ya)
        if k is None:
            raise AssertionError(f"the joiner's share is no valid point: {offer['share']}")
        self._theirs_share = ya
        self.isk = isk_initiator_responder(k, sid, ya, AD_JOINER, mine, AD_HOST)
        self.keys = link_keys(self.isk)
        self._our_stream = SealingStream(self.keys[0])
        tag = tag if tag is not None else responder_tag(self.isk, sid, mine)
        self.answer = {"m": "answer", "share": mine.hex(), "confirm": tag.hex(),
                       "stream": self._our_stream.header.hex()}
        self.peer.send_plain(self.answer)
        return self.answer


class FakeJoiner:
    """A paired joiner playing red: echoes the host's digests so it agrees
    with the game, closes every round's box at once, and proposes shots
    when asked to."""

    def __init__(self, peer):
        self.peer = peer
        self.inputs = []       # the host's inputs, by number
        self.digests = {}      # number -> the host's digest
        self.match = None
        self.ended = None      # the failure or bye that ended the link
        self.received = 0
        # The next digest answered with one that differs, as a game out of
        # step would.
        self.differ_next = False

    def join(self, match="", next_input=0, timeout=10.0):
        self.peer.send({"m": "join", "match": match, "next": next_input})
        start, _ = self.peer.receive_until(("start",), timeout)
        if start["m"] != "start":
            raise AssertionError(f"the host answered join with {start}")
        self.match = start["match"]
        return start

    def pump(self, timeout):
        """Handles what arrives for `timeout` seconds (or until the link
        ends): keeps inputs, agrees with every digest, answers pings."""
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
        self.received += 1
        if kind == "input":
            if message["n"] != len(self.inputs):
                raise AssertionError(f"input {message['n']} came when {len(self.inputs)} was due")
            self.inputs.append(message["input"])
        elif kind == "digest":
            self.digests[message["n"]] = message["digest"]
            digest = message["digest"]
            if self.differ_next:
                self.differ_next = False
                digest = f"{int(digest, 16) ^ 1:016x}"
            self.peer.send({"m": "digest", "n": message["n"], "digest": digest})
        elif kind == "closed":
            self.peer.send({"m": "closed", "n": message["n"]})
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

    def propose(self, event, tamper=None):
        self.peer.send({"m": "propose", "seen": len(self.inputs), "input": event}, tamper=tamper)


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
        self.sent_inputs = 0
        return self.peer

    def send_input(self, event, tamper=None):
        self.peer.send({"m": "input", "n": self.sent_inputs, "input": event}, tamper=tamper)
        self.sent_inputs += 1

    def close(self):
        if self.peer is not None:
            self.peer.close()
        self.server.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


def stored_round_draws():
    """A round's 35 draws as the game wrote them, from a stored match."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "record", "matches", "demo.zpm"), encoding="utf-8") as f:
        for line in f:
            if '"event":"round"' in line:
                return json.loads(line)["draws"]
    raise LookupError("the stored match holds no round")
