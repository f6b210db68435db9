#!/usr/bin/env python3
"""Two real games playing one match over the network, one case per run:

    match.py --binary path/to/zwackpliff --layout layout.json --shots folder CASE

The host plays green, the joiner red, each on its own X server; both write
the match with --record. Every case ends by checking that both files hold
the same events with the same digests and that --replay FILE --verify
passes on each. Over loopback, or between two namespaces the case makes
(a delayed, jittery link; a partition; a joiner killed and started again).
The bad-peer cases set the fake peer on a hosting game, or on a running
match, and then check that it goes on.

Exit status 0 on success, 1 on a failed check, 77 when a tool is missing
or namespaces cannot be made here. Screenshots and the games' output stay
in the shots folder."""

import argparse
import os
import shutil
import signal
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

import bad_peers  # noqa: E402
import fake_peer  # noqa: E402
import netns  # noqa: E402
import playfield as pf  # noqa: E402
from driver import REQUIRED_TOOLS, Failure, check  # noqa: E402
from two_games import (CODE, Game, TwoGames, free_port, rounds, same_events, shots,  # noqa: E402
                       verify)

LOOPBACK = "127.0.0.1"


# The sharpshooter wins a round in a shot or two, for cases about rounds; a
# weaker aim makes rounds of many shots, for cases about shots in a round.
ROUNDS_SKILL = 5
SHOTS_SKILL = 2


def host_options(address, port, computer=True, skill=SHOTS_SKILL):
    return [*(["--computer", "green", "--skill", str(skill)] if computer else []),
            "--host", f"{address}:{port}", "--code", CODE]


def joiner_options(address, port, computer=True, skill=SHOTS_SKILL):
    return [*(["--computer", "red", "--skill", str(skill)] if computer else []),
            "--connect", f"{address}:{port}", "--code", CODE]


class Case:
    """Where the two games play and what they are started with."""

    def __init__(self, args, name):
        self.binary = args.binary
        self.shots = args.shots
        self.name = name
        self.port = free_port()
        self.folder = tempfile.mkdtemp(prefix=f"zwack-netplay-{name}-")

    def games(self, host=None, joiner=None, namespaces=(None, None), address=LOOPBACK,
              start_joiner=True, attend=True, skill=SHOTS_SKILL):
        return TwoGames(self.binary, self.shots, self.name,
                        host if host is not None else host_options(address, self.port, skill=skill),
                        joiner if joiner is not None else joiner_options(address, self.port,
                                                                         skill=skill),
                        namespaces=namespaces, start_joiner=start_joiner, attend=attend)

    def finish(self, games, at_least):
        """Quit both and compare what they wrote."""
        quitting = games.quit_both()
        host, joiner = games.host.events(), games.joiner.events()
        problem = same_events(host, joiner, at_least)
        check(problem is None, problem or "")
        check(games.host.header() == games.joiner.header(),
              f"the headers differ: {games.host.header()} {games.joiner.header()}")
        for game in (games.host, games.joiner):
            status, line = verify(self.binary, game.record)
            check(status == 0, f"--verify of the {game.name} file failed: {line}")
        check(quitting is None, f"leaving the match: {quitting}")
        return host, joiner


def both(test):
    return lambda host, joiner: test(host) and test(joiner)


def shots_at_least(n):
    return both(lambda events: len(shots(events)) >= n)


def rounds_at_least(n):
    return both(lambda events: rounds(events) >= n)


# --- whole matches ---------------------------------------------------------------

# The blinking cursor of a focused box, with room to spare.
CURSOR_PIXELS = 60


def pixels_apart(one, other):
    """How many pixels of the battlefield differ between two screenshots."""
    left, right = one.region(pf.BATTLEFIELD), other.region(pf.BATTLEFIELD)
    return sum(left[i:i + 3] != right[i:i + 3] for i in range(0, len(left), 3))


def landings_agree(games, timeout=60):
    """Waits for a moment when both games rest after the same shot (no ball
    flying, no box open) and compares their battlefields, craters and all.
    Returns the number of events both had then."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        host, joiner = games.host.events(), games.joiner.events()
        if len(host) != len(joiner) or not host or host[-1].get("event") != "shot":
            time.sleep(0.05)
            continue
        screens = [game.session.screenshot() for game in (games.host, games.joiner)]
        # A ball high above the playfield shows nowhere: at rest, each screen
        # also stays as it was a moment later.
        time.sleep(0.3)
        later = [game.session.screenshot() for game in (games.host, games.joiner)]
        if (len(games.host.events()), len(games.joiner.events())) != (len(host), len(host)) \
                or any(pf.ball_at(s) for s in screens + later) \
                or any(pixels_apart(a, b) > CURSOR_PIXELS for a, b in zip(screens, later)) \
                or games.host.boxes() or games.joiner.boxes():
            continue
        differ = pixels_apart(*screens)
        if differ > CURSOR_PIXELS:
            for game, screen in zip((games.host, games.joiner), screens):
                game.session.shot(f"landing-{len(host)}", screen)
            raise Failure(f"after event {len(host)} the battlefields differ in {differ} pixels")
        return len(host)
    raise Failure(f"both games never rested after the same shot in {timeout} s")


def computers_over_loopback(case):
    """The computer on both sides plays several rounds unattended: nobody
    closes a box. Three times both screens are compared at rest after the
    same shot."""
    with case.games(attend=False, skill=ROUNDS_SKILL) as games:
        compared = []
        while len(compared) < 3:
            count = landings_agree(games)
            compared.append(count)
            games.wait_events(lambda h, j: len(h) > count and len(j) > count, timeout=60)
        games.wait_events(rounds_at_least(4), timeout=300, what="four rounds on both sides")
        host, _ = case.finish(games, at_least=7)
    print(f"{len(host)} events, {rounds(host)} rounds, {len(shots(host))} shots;"
          f" the screens agreed after events {compared}")


def red_can_fire(screen):
    """Red's panel shown with its "X" black (enabled), no ball flying."""
    return (pf.RED in pf.shown_panels(screen)
            and screen.count(pf.RED.button.inset(4), pf.is_dark) > 5
            and pf.ball_at(screen, pf.BATTLEFIELD) is None)


def person_against_computer(case):
    """Red is a person at the joiner's keyboard (xdotool), green the host's
    computer: each of red's shots typed into red's panel and fired with
    Enter arrives at the host with the same texts. A person whose Enter
    seems to do nothing presses it again after a while; the case says so."""
    typed = [("45", str(40 + 7 * i)) for i in range(4)]
    with case.games(joiner=joiner_options(LOOPBACK, case.port, computer=False)) as games:
        person = games.joiner.session
        deadline = time.monotonic() + 240
        # The red shots there were when red last fired, until one more came.
        fired_at, fired_count, again = 0.0, None, 0
        while True:
            red = [s for s in shots(games.joiner.events()) if s["side"] == "red"]
            if len(red) >= len(typed):
                break
            check(time.monotonic() < deadline, f"red's shots in 240 s: {len(red)}")
            check(games.host.running() and games.joiner.running(), "a game ended")
            if fired_count is not None and len(red) > fired_count:
                fired_count = None
            for game in (games.host, games.joiner):
                game.close_boxes()
            screen = person.screenshot()
            if red_can_fire(screen) and (fired_count is None or time.monotonic() - fired_at > 8):
                again += fired_count is not None
                angle, velocity = typed[len(red)]
                pf.enter_shot(person, pf.RED, angle, velocity)
                person.key("Return")
                fired_at, fired_count = time.monotonic(), len(red)
                person.shot(f"red-{angle}-{velocity}")
            time.sleep(0.2)
        games.wait_events(both(lambda e: len([s for s in shots(e) if s["side"] == "red"]) >= 4),
                          timeout=60, what="red's shots on both sides")
        host, _ = case.finish(games, at_least=5)
    red = [(s["angle"], s["velocity"]) for s in shots(host) if s["side"] == "red"]
    check(red[:len(typed)] == typed, f"red's shots as the host has them: {red}, typed {typed}")
    check(again == 0, f"red had to fire {again} times again: an Enter was lost")


def delayed_link(case):
    """200 ms round trip with 50 ms of jitter between two namespaces."""
    with netns.Pair(delay_ms=100, jitter_ms=25) as pair:
        with case.games(address=pair.address_a, namespaces=(pair.ns_a, pair.ns_b),
                        skill=ROUNDS_SKILL) as games:
            games.wait_events(lambda h, j: rounds_at_least(2)(h, j) and shots_at_least(6)(h, j),
                              timeout=300, what="two rounds and six shots on both sides")
            host, _ = case.finish(games, at_least=8)
    print(f"{len(host)} events over the delayed link")


PARTITION_SECONDS = 30


def partition_mid_round(case):
    """30 s without a packet either way in the middle of a round: both
    pause, then resume on their own once healed and finish the round, with
    no event lost or doubled."""
    with netns.Pair(partitions=True) as pair:
        with case.games(address=pair.address_a, namespaces=(pair.ns_a, pair.ns_b)) as games:
            games.wait_events(shots_at_least(2), timeout=120, what="two shots on both sides")
            pair.partition()
            cut = time.monotonic()
            time.sleep(PARTITION_SECONDS - 8)
            # Paused by now: neither side goes on alone.
            host_then, joiner_then = len(games.host.events()), len(games.joiner.events())
            time.sleep(cut + PARTITION_SECONDS - time.monotonic())
            check((len(games.host.events()), len(games.joiner.events())) == (host_then, joiner_then),
                  "a game went on playing while the link was cut")
            for game in (games.host, games.joiner):
                game.session.shot("partitioned")
            pair.heal()
            count = max(host_then, joiner_then)
            games.wait_events(both(lambda e: len(e) >= count + 4), timeout=180,
                              what="four more events after healing")
            host, _ = case.finish(games, at_least=count + 4)
    print(f"paused at {count} events, {len(host)} in the end")


def joiner_killed_in_flight(case):
    """The joiner's process killed just after a shot started flying, then
    started again with --connect: it resumes and the match goes on."""
    with netns.Pair() as pair:
        with case.games(address=pair.address_a, namespaces=(pair.ns_a, pair.ns_b)) as games:
            games.wait_events(shots_at_least(1), timeout=120, what="a shot on both sides")
            before = len(shots(games.joiner.events()))
            games.wait_events(lambda h, j: len(shots(j)) > before, timeout=60,
                              what="another shot at the joiner")
            games.joiner.kill()
            killed_at = len(games.host.events())
            time.sleep(2)
            games.restart_joiner()
            games.wait_events(lambda h, j: len(j) >= killed_at + 3 and len(h) >= killed_at + 3,
                              timeout=180, what="three more events after the restart")
            host, joiner = case.finish(games, at_least=killed_at + 3)
    print(f"killed at {killed_at} events; the restarted joiner holds {len(joiner)}")


# --- bad peers ---------------------------------------------------------------------

# What a bad peer may cost the game in memory at most: nothing it sends is
# kept past a line's 4 KiB.
MEMORY_GROWTH_KIB = 32 * 1024


def resident_kib(game):
    with open(f"/proc/{game.session.game.pid}/status", encoding="ascii") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise Failure("the host's memory cannot be read")


def bad_peer_before_match(misbehave, match_follows=True, host_tells=False):
    """The fake peer tries its trick on a game that hosts and waits; then
    (unless the trick stops the hosting) a real joiner pairs and plays.
    `host_tells`: the host's player is told in words (a notice)."""
    def run(case):
        with case.games(start_joiner=False) as games:
            memory = resident_kib(games.host)
            before = games.host.box_pictures()
            said = misbehave((LOOPBACK, case.port), CODE)
            print(f"{misbehave.__name__}: {said}")
            check(games.host.running(), "the host ended")
            grown = resident_kib(games.host) - memory
            check(grown < MEMORY_GROWTH_KIB, f"the host's memory grew by {grown} KiB")
            games.host.session.shot("after")
            if host_tells:
                # A new box, or new words in one already open (the Connecting dialog's).
                deadline = time.monotonic() + 5
                while games.host.box_pictures() == before:
                    check(time.monotonic() < deadline, "the host's player was told nothing")
                    time.sleep(0.2)
            if not match_follows:
                return
            games.joiner.start()
            games.wait_events(shots_at_least(2), timeout=120, what="a match after the bad peer")
            case.finish(games, at_least=3)
    return run


def bad_peer_during_match(misbehave):
    """The trick on a running match: it goes on undisturbed."""
    def run(case):
        with case.games() as games:
            games.wait_events(shots_at_least(1), timeout=120, what="a match")
            said = misbehave((LOOPBACK, case.port), CODE)
            print(f"{misbehave.__name__}: {said}")
            count = len(games.host.events())
            games.wait_events(both(lambda e: len(e) >= count + 3), timeout=120,
                              what="three more events after the bad peer")
            case.finish(games, at_least=count + 3)
    return run


def bad_joiner(misbehave):
    """The fake peer pairs as the joiner and breaks a rule of the match:
    the host closes the link with a reason and keeps running."""
    def run(case):
        with case.games(start_joiner=False) as games:
            said = misbehave((LOOPBACK, case.port), CODE)
            print(f"{misbehave.__name__}: {said}")
            time.sleep(1)
            check(games.host.running(), "the host ended")
            games.host.session.shot("after")
            check(len(games.host.session.visible_windows()) > 1,
                  "the host's screen shows nothing of the closed link")
    return run


def false_host(misbehave):
    """The fake peer hosts and a real joiner (a person, idle) connects to
    it: the joiner closes the link with a reason, shows it, and runs on."""
    def run(case):
        joiner = Game(case.binary, case.shots, f"{case.name}-joiner",
                      joiner_options(LOOPBACK, case.port, computer=False),
                      os.path.join(case.folder, "joiner.zpm"))
        with fake_peer.FakeHost(LOOPBACK, case.port) as host:
            # The fake host answers on a thread of its own while the joiner
            # starts here: a game dies with the thread that started it.
            started = threading.Event()
            outcome = {}

            def joiner_screen():
                """The side whose panel the joiner shows once the round is up."""
                check(started.wait(60), "the joiner's window never opened")
                panel, _ = pf.the_one_panel(joiner.session)
                return panel.name

            def misbehaving():
                try:
                    outcome["said"] = misbehave(host, CODE, joiner_screen)
                except BaseException as error:  # handed to the main thread
                    outcome["error"] = error

            thread = threading.Thread(target=misbehaving)
            thread.start()
            try:
                joiner.start()
                started.set()
                thread.join(90)
                if "error" in outcome:
                    raise outcome["error"]
                check("said" in outcome, "the fake host never finished")
                print(f"{misbehave.__name__}: {outcome['said']}")
                time.sleep(1)
                check(joiner.running(),
                      f"the joiner ended, status {joiner.session.game.poll()}: {joiner.log()[-300:]}")
                joiner.session.shot("after")
                check(len(joiner.session.visible_windows()) > 1,
                      "the joiner's screen shows nothing of the closed link")
            finally:
                started.set()
                host.close()
                thread.join(30)
                joiner.stop()
    return run


CASES = {
    "computers_over_loopback": (computers_over_loopback, False),
    "person_against_computer": (person_against_computer, False),
    "delayed_link": (delayed_link, "delay"),
    "partition_mid_round": (partition_mid_round, "partition"),
    "joiner_killed_in_flight": (joiner_killed_in_flight, "plain"),
    "bad_wrong_code": (bad_peer_before_match(bad_peers.wrong_code, host_tells=True), False),
    "bad_five_wrong_codes": (bad_peer_before_match(bad_peers.five_wrong_codes, False, True), False),
    "bad_other_protocol": (bad_peer_before_match(bad_peers.other_protocol, host_tells=True), False),
    "bad_other_core": (bad_peer_before_match(bad_peers.other_core, host_tells=True), False),
    "bad_silent": (bad_peer_before_match(bad_peers.silent), False),
    "bad_byte_a_second": (bad_peer_before_match(bad_peers.byte_a_second), False),
    "bad_garbage": (bad_peer_before_match(bad_peers.garbage), False),
    "bad_thousand_connects": (bad_peer_before_match(bad_peers.thousand_connects), False),
    "bad_second_connection": (bad_peer_during_match(bad_peers.second_connection), False),
    "bad_thousand_connects_in_match": (bad_peer_during_match(bad_peers.thousand_connects), False),
    "bad_shot_not_on_turn": (bad_joiner(bad_peers.shot_not_on_turn), False),
    "bad_round_from_joiner": (bad_joiner(bad_peers.round_from_joiner), False),
    "false_host_proof": (false_host(bad_peers.host_false_proof), False),
    "false_host_shot_not_on_turn": (false_host(bad_peers.host_shot_not_on_turn), False),
    "false_host_proposal": (false_host(bad_peers.host_sends_a_proposal), False),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--layout", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    run, namespaces = CASES[args.case]
    missing = [tool for tool in REQUIRED_TOOLS if shutil.which(tool) is None]
    if missing:
        print(f"SKIP: missing {', '.join(missing)}")
        return netns.SKIP
    if namespaces:
        reason = netns.unavailable_reason(delay=namespaces == "delay",
                                          partition=namespaces == "partition")
        if reason:
            print(f"SKIP: {reason}")
            return netns.SKIP
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    pf.use_layout(args.layout)
    args.binary = os.path.abspath(args.binary)
    args.shots = os.path.abspath(args.shots)
    os.makedirs(args.shots, exist_ok=True)
    started = time.monotonic()
    try:
        run(Case(args, args.case))
    except (Failure, AssertionError, fake_peer.Closed, fake_peer.Silent, OSError) as failure:
        print(f"FAIL {args.case}: {failure!r}" if isinstance(failure, OSError) else
              f"FAIL {args.case}: {failure}")
        return 1
    print(f"PASS {args.case} ({time.monotonic() - started:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
