"""Peers that misbehave against a real game, each as a function of where
the game listens and its pairing code, checking how the game ended it.
Each raises driver.Failure when the game did not end it as it should and
returns a line saying what happened."""

import json
import os
import socket
import time

import fake_peer as fp
from driver import Failure, check

# The game drops a peer that has not paired within this many seconds.
HANDSHAKE_SECONDS = 5
# Room for a busy machine.
SLACK = 3


def _connect(where, timeout=5.0):
    return fp.Peer.connect(*where, timeout=timeout)


def _refused_with(answer, *words):
    check(answer is not None and answer.get("m") == "refuse",
          f"the game did not refuse: {answer}")
    reason = answer.get("reason", "")
    for word in words:
        check(word in reason, f"the refusal {reason!r} does not say {word!r}")
    return reason


def wrong_code(where, code):
    wrong = f"{(int(code) + 1) % 1000000:06d}"
    with _connect(where) as peer:
        answer = fp.Handshake(peer, "joiner", wrong).pair()
        reason = _refused_with(answer, "wrong pairing code")
        # One try a connection: the game closes after refusing.
        peer.wait_closed(HANDSHAKE_SECONDS + SLACK)
    return f"refused: {reason}"


def five_wrong_codes(where, code):
    for _ in range(5):
        wrong_code(where, code)
    # The host no longer listens: a sixth connection is refused by TCP, or
    # closed at once without a hello.
    try:
        with _connect(where, timeout=3) as peer:
            try:
                message = peer.receive(HANDSHAKE_SECONDS + SLACK)
            except fp.Closed:
                return "five refused, then closed at once"
            raise Failure(f"after five wrong codes the host still answers: {message}")
    except ConnectionRefusedError:
        return "five refused, then no longer listening"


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


def garbage(where, code):
    """100 MB of random bytes without a line end, as fast as the game takes
    them: it must name the line over 4 KiB and close. (Over loopback a game
    that reads and drops what it cannot use takes 100 MB in a blink, so
    how much got through before the close says nothing.)"""
    chunk = bytes(b if b != 0x0A else 0x20 for b in os.urandom(65536))
    sent = 0
    started = time.monotonic()
    with _connect(where) as peer:
        peer.receive(HANDSHAKE_SECONDS)  # its hello
        peer.sock.settimeout(10)
        try:
            while sent < GARBAGE_BYTES and time.monotonic() - started < 30:
                peer.sock.sendall(chunk)
                sent += len(chunk)
        except (BrokenPipeError, ConnectionResetError, socket.timeout):
            pass
        try:
            seconds, said = peer.wait_closed(HANDSHAKE_SECONDS + SLACK)
        except fp.Silent:
            raise Failure("the game kept a connection that sent garbage open")
    check(said is not None and said.get("m") == "failure" and "4096" in said.get("reason", ""),
          f"the game closed without naming the long line: {said}")
    return (f"{sent} bytes sent in {time.monotonic() - started - seconds:.2f} s, then "
            f"closed {seconds:.1f} s later: {said['reason']}")


CONNECTS = 1000
AT_ONCE = 20


def thousand_connects(where, code):
    """1,000 connections, 20 open at a time, each closed by us at once or
    refused: the game must stay up and keep its listening state."""
    opened = refused = 0
    started = time.monotonic()
    pending = []
    for i in range(CONNECTS):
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
        if len(pending) >= AT_ONCE:
            for s in pending:
                s.close()
            pending.clear()
        check(time.monotonic() - started < 120, "1,000 connects took over 120 s")
    for s in pending:
        s.close()
    return f"{opened} connected and closed, {refused} refused, {time.monotonic() - started:.1f} s"


def second_connection(where, code):
    """While a match runs the host does not listen."""
    try:
        with _connect(where, timeout=3) as peer:
            try:
                peer.wait_closed(HANDSHAKE_SECONDS + SLACK)
            except fp.Silent:
                raise Failure("a second connection during a match was kept open")
            return "closed"
    except ConnectionRefusedError:
        return "refused"


def _paired_joiner(where, code):
    peer = _connect(where)
    answer = fp.Handshake(peer, "joiner", code).pair()
    check(answer is None, f"the fake joiner did not pair: {answer}")
    joiner = fp.FakeJoiner(peer)
    joiner.join()
    check(joiner.wait_for(lambda j: any(i.get("event") == "round" for i in j.inputs), 20),
          "the host sent no round")
    return joiner


def _ends_with_failure(joiner, what):
    joiner.pump(HANDSHAKE_SECONDS + SLACK)
    ended = joiner.ended
    check(ended is not None, f"the host took {what} and went on")
    if ended.get("m") == "failure":
        check(ended.get("reason"), "the host's failure gives no reason")
        return f"closed: {ended['reason']}"
    return f"closed without a reason line ({ended})"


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


# --- a false host against a real joiner ------------------------------------------

def _stored_draws():
    """A round's 35 draws as the game wrote them, from a stored match."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "record", "matches", "demo.zpm"), encoding="utf-8") as f:
        for line in f:
            if '"event":"round"' in line:
                return json.loads(line)["draws"]
    raise Failure("the stored match holds no round")


def _joiner_closes(peer, what):
    try:
        seconds, said = peer.wait_closed(HANDSHAKE_SECONDS + SLACK)
    except fp.Silent:
        raise Failure(f"the joiner took {what} and went on")
    check(said is not None and said.get("reason"), f"the joiner closed on {what} without a reason")
    return f"{said['m']}: {said['reason']}"


def host_false_proof(host, code, joiner_screen):
    """A host that does not know the code: its proof is refused."""
    peer = host.accept()
    shake = fp.Handshake(peer, "host", code)
    shake.exchange_hellos()
    answer, _ = peer.receive_until(("prove",), HANDSHAKE_SECONDS)
    check(answer["m"] == "prove", f"the joiner sent no proof: {answer}")
    peer.send({"m": "prove", "mac": "0" * 64})
    said = _joiner_closes(peer, "a false proof")
    check("did not prove" in said, f"the joiner said {said!r}")
    return said


def _paired_host(host, code):
    peer = host.accept()
    answer = fp.Handshake(peer, "host", code).pair()
    check(answer is None, f"the joiner did not pair: {answer}")
    join, _ = peer.receive_until(("join",), HANDSHAKE_SECONDS)
    check(join["m"] == "join", f"the joiner sent no join: {join}")
    peer.send({"m": "start", "match": fp.fresh_nonce(), "from": join["next"]})
    host.send_input({"event": "begin"})
    host.send_input({"event": "round", "draws": _stored_draws()})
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
