#!/usr/bin/env python3
"""Two real games playing one match over the network, or one real game
against a fake peer that speaks protocol 2 and misbehaves, one case per
run:

    match.py --binary path/to/zwackpliff --layout layout.json --shots folder CASE

The host plays green, the joiner red, each on its own X server with a data
folder of its own; both write the match with --record. A match of two
real games ends by checking that both files hold the same events with the
same digests and that --replay FILE --verify passes on each. Over
loopback, between two namespaces the case makes (a delayed, jittery link;
a partition), or through a relay on loopback that cuts the link or
tampers with one sealed frame. The hostile cases are tables: a fake
joiner at a hosting game, before and after pairing; a false host against
a real joiner; a fake peer while the real joiner's link is cut; 1,000
connections held open while the real joiner pairs or comes back. Each
ends with words on the real game's screen (a new box, or new words in
one), its memory under 60 MB, its window answering, no file written that
only the game's own comparison may write, and the match going on where
there is one.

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
from driver import Rect  # noqa: E402
from two_games import (CODE, TO_HOST, TO_JOINER, Game, Relay, TwoGames, free_port,  # noqa: E402
                       rounds, same_events, shots, verify)

LOOPBACK = "127.0.0.1"


# The sharpshooter wins a round in a shot or two, for cases about rounds; a
# weaker aim makes rounds of many shots, for cases about shots in a round.
ROUNDS_SKILL = 5
SHOTS_SKILL = 2


def host_options(address, port, computer=True, skill=SHOTS_SKILL):
    return [*(["--computer", "green", "--skill", str(skill)] if computer else []),
            "--host", "--listen", f"{address}:{port}", "--code", CODE]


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


# --- what a game must show and keep whatever a peer does ------------------------

# The game's resident memory at most, whatever a peer sends (a Release
# build; read as VmRSS).
RSS_LIMIT_KIB = 60 * 1024
# How soon a real joiner pairs, or takes its seat again, with 1,000
# connections held open against the host.
PAIRING_SECONDS = 2.0


class MemoryWatch:
    """A game's resident memory read every 0.2 s on a thread of its own,
    for the peak while a peer misbehaves."""

    def __init__(self, game):
        self.game = game
        self.peak = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        while not self._stop.is_set():
            try:
                self.peak = max(self.peak, self.game.resident_kib())
            except (OSError, Failure):
                return
            self._stop.wait(0.2)

    def __enter__(self):
        self.peak = self.game.resident_kib()
        self._thread.start()
        return self

    def __exit__(self, *_):
        self._stop.set()
        self._thread.join(5)
        try:
            self.peak = max(self.peak, self.game.resident_kib())
        except (OSError, Failure):
            pass

    def check(self):
        check(self.peak < RSS_LIMIT_KIB,
              f"the {self.game.name} game's memory reached {self.peak} KiB")
        return f"RSS peak {self.peak / 1024:.1f} MB"


def no_file_written(game):
    files = game.data_files()
    check(not files, f"the {game.name} game wrote {files}")


def wrote_the_match(game):
    files = game.data_files()
    check(files, f"the {game.name} game's own out-of-step comparison wrote no file")
    check(len(files) == 1, f"the {game.name} game wrote {files}")


def goes_on(games, more=3, timeout=120, what=None):
    """The match goes on: `more` events on both sides after now."""
    count = max(len(games.host.events()), len(games.joiner.events()))
    games.wait_events(both(lambda e: len(e) >= count + more), timeout=timeout,
                      what=what or f"{more} more events on both sides")
    return count + more


# --- a joiner killed and started again ---------------------------------------------

KILLED_WAIT_SECONDS = 12


def joiner_killed_in_flight(case):
    """The joiner's process killed just after a shot started flying, then
    started again with the same --connect and code. The match key was in
    its memory only: the host refuses it, busy (the match is paused for
    its own player), each time it tries, and waits; the match does not go
    on without red, and both games keep running."""
    with Relay((LOOPBACK, case.port)) as relay:
        with case.games(joiner=joiner_options(LOOPBACK, relay.port)) as games:
            games.wait_events(shots_at_least(1), timeout=120, what="a shot on both sides")
            before = len(shots(games.joiner.events()))
            games.wait_events(lambda h, j: len(shots(j)) > before, timeout=60,
                              what="another shot at the joiner")
            games.joiner.kill()
            killed_at = len(games.host.events())
            links_before = len(relay.links)
            time.sleep(2)
            games.restart_joiner()
            time.sleep(KILLED_WAIT_SECONDS)
            tries = relay.links[links_before:]
            check(tries, "the restarted joiner never reached the host")
            refusals = [r for link in tries for r in link.said(TO_JOINER, "refuse")]
            check(refusals and all(r.get("busy") for r in refusals),
                  f"the host did not refuse the restarted joiner busy: {refusals}")
            check(not any(link.first_frame_at for link in tries),
                  "the restarted joiner paired with the old code")
            check(len(games.host.events()) == killed_at,
                  f"the host went on without red: {killed_at} -> {len(games.host.events())}")
            check(games.host.running() and games.joiner.running(), "a game ended")
            check(games.joiner.boxes(), "the restarted joiner's player was told nothing")
            games.host.session.shot("waits")
            games.joiner.session.shot("refused")
    print(f"killed at {killed_at} events; {len(tries)} tries in {KILLED_WAIT_SECONDS} s, each"
          f" refused: {refusals[0]['reason']!r}")


# --- a fake joiner against a hosting game --------------------------------------------

def bad_peer_before_match(misbehave, match_follows=True, host_tells=False):
    """The fake peer tries its trick on a game that hosts and waits; the
    host's memory stays under the bound and its window answers; then
    (unless the trick stops the hosting) a real joiner pairs and plays.
    `host_tells`: the host's player is told in words (a notice)."""
    def run(case):
        with case.games(start_joiner=False) as games:
            before = games.host.box_pictures()
            with MemoryWatch(games.host) as memory:
                said = misbehave((LOOPBACK, case.port), CODE)
            print(f"{misbehave.__name__}: {said}")
            check(games.host.running(), "the host ended")
            answered = games.host.answers()
            print(f"{memory.check()}; the window answered in {answered:.2f} s")
            games.host.session.shot("after")
            if host_tells:
                games.host.wait_new_words(before, timeout=5)
            if not match_follows:
                return
            games.joiner.start()
            games.wait_events(shots_at_least(2), timeout=120, what="a match after the bad peer")
            case.finish(games, at_least=3)
    return run


def bad_joiner(misbehave, files=None):
    """The fake peer pairs as the joiner and breaks a rule of the match:
    the host ends the link with words on its screen, keeps running and
    answering, within its memory bound. `files`: what the host's data
    folder must then hold (None: not looked at)."""
    def run(case):
        with case.games(start_joiner=False) as games:
            before = games.host.box_pictures()
            with MemoryWatch(games.host) as memory:
                said = misbehave((LOOPBACK, case.port), CODE)
                print(f"{misbehave.__name__}: {said}")
                games.host.wait_new_words(before, timeout=10, what="that the link ended")
            check(games.host.running(), "the host ended")
            answered = games.host.answers()
            print(f"{memory.check()}; the window answered in {answered:.2f} s")
            games.host.session.shot("after")
            if files is not None:
                files(games.host)
    return run


# --- a false host against a real joiner ----------------------------------------------

def false_host(misbehave, watched=False):
    """The fake peer hosts and a real joiner (a person, idle) connects to
    it: the joiner ends the link with words on its screen, and runs on,
    answering, within its memory bound. `watched`: the misbehaviour is
    handed a function that checks the joiner's memory and window while it
    goes on."""
    def run(case):
        joiner = Game(case.binary, case.shots, f"{case.name}-joiner",
                      joiner_options(LOOPBACK, case.port, computer=False),
                      os.path.join(case.folder, "joiner.zpm"))
        with fake_peer.FakeHost(LOOPBACK, case.port) as host:
            # The fake host answers on a thread of its own while the joiner
            # starts here: a game dies with the thread that started it.
            started = threading.Event()
            outcome = {}
            memory = None

            def joiner_screen():
                """The side whose panel the joiner shows once the round is up."""
                check(started.wait(60), "the joiner's window never opened")
                panel, _ = pf.the_one_panel(joiner.session)
                return panel.name

            def watch():
                check(joiner.running(), "the joiner ended")
                check(memory is None or memory.peak < RSS_LIMIT_KIB,
                      f"the joiner's memory reached {memory and memory.peak} KiB")

            def misbehaving():
                try:
                    if watched:
                        outcome["said"] = misbehave(host, CODE, joiner_screen, watch)
                    else:
                        outcome["said"] = misbehave(host, CODE, joiner_screen)
                except BaseException as error:  # handed to the main thread
                    outcome["error"] = error

            thread = threading.Thread(target=misbehaving)
            thread.start()
            try:
                joiner.start()
                # With --connect the joiner opens no box of its own: any box
                # is words.
                before = {}
                started.set()
                with MemoryWatch(joiner) as memory:
                    while thread.is_alive():
                        thread.join(1)
                        if watched and thread.is_alive():
                            answered = joiner.answers(timeout=5)
                            check(answered < 5, "the joiner's window stopped answering")
                    if "error" in outcome:
                        raise outcome["error"]
                    check("said" in outcome, "the fake host never finished")
                    print(f"{misbehave.__name__}: {outcome['said']}")
                    joiner.wait_new_words(before, timeout=10, what="that the link ended")
                check(joiner.running(),
                      f"the joiner ended, status {joiner.session.game.poll()}: {joiner.log()[-300:]}")
                answered = joiner.answers()
                print(f"{memory.check()}; the window answered in {answered:.2f} s")
                joiner.session.shot("after")
                no_file_written(joiner)
            finally:
                started.set()
                host.close()
                thread.join(30)
                joiner.stop()
    return run


# --- words from the other machine, shown escaped -------------------------------------

RTL_OVERRIDE = "\u202e"
# The same words with the override, with its escape written out, and
# plainly reversed: the first two must look alike, the third not.
BIDI_REASONS = {
    "override": f"done by zwack{RTL_OVERRIDE}gnikcart",
    "escape written out": "done by zwack\\u202egnikcart",
    "control": "done by zwacktracking",
}


def notice_picture(game, before, label, timeout=10):
    """The picture of the notice that opened after `before`."""
    game.wait_new_words(before, timeout=timeout, what="the other game's words")
    time.sleep(0.5)
    screen = game.session.screenshot(origin=(0, 0))
    new = [box for box in game.boxes() if box not in before]
    check(new, f"the {game.name} game shows no new box")
    x, y, w, h = game.session.geometry(new[0])
    # Beside the case's pictures, where no later session of it clears them.
    screen.save(os.path.join(game.shots_dir, f"notice-{game.name}-{label.replace(' ', '-')}.png"),
                Rect(x, y, w, h))
    return (w, h), screen.region(Rect(x, y, w, h))


def bidi_in_reason(case):
    """A joiner's failure whose reason holds U+202E (right-to-left
    override): the host shows it escaped, so its notice looks exactly as
    one whose reason has "\\u202e" written out, and unlike one without."""
    pictures = {}
    for label, reason in BIDI_REASONS.items():
        with case.games(start_joiner=False) as games:
            before = games.host.box_pictures()
            bad_peers.failure_saying(reason)((LOOPBACK, case.port), CODE)
            pictures[label] = notice_picture(games.host, before, label)
            no_file_written(games.host)
        case.port = free_port()
    check(pictures["override"] == pictures["escape written out"],
          "the override in a reason is not shown as its escape")
    check(pictures["override"] != pictures["control"],
          "the notices do not show the reason at all")
    print(f"the override shown escaped (notice {pictures['override'][0]})")


# --- two real games through a relay ----------------------------------------------------

def relayed(case, **options):
    """The host on loopback and the joiner through a relay to it."""
    relay = Relay((LOOPBACK, case.port))
    return relay, case.games(joiner=joiner_options(LOOPBACK, relay.port), **options)


def tampered_link(direction, kind):
    """A sealed frame of the running match flipped, dropped, replayed or
    reordered on its way: the receiving game ends the link and the match,
    both screens say so, neither writes a file, both files agree up to
    there, and both games run on, answering their players."""
    def run(case):
        relay, games_of = relayed(case)
        with relay, games_of as games:
            games.wait_events(shots_at_least(1), timeout=120, what="a shot on both sides")
            before = {game: game.box_pictures() for game in (games.host, games.joiner)}
            link = relay.last_link()
            tamper = relay.tamper(direction, kind, link.frames[direction] + 1)
            deadline = time.monotonic() + 60
            while tamper["done"] is None:
                check(time.monotonic() < deadline, "no frame came to tamper with")
                time.sleep(0.1)
            for game in (games.host, games.joiner):
                game.wait_new_words(before[game], timeout=10, what="that the link was tampered with")
            time.sleep(1)
            ended = link.closed_at
            answered = []
            for game in (games.host, games.joiner):
                game.session.shot("tampered")
                no_file_written(game)
                check(game.running(), f"the {game.name} game ended")
                answered.append(game.answers())
            problem = same_events(games.host.events(), games.joiner.events(), at_least=2)
            check(problem is None, problem or "")
        after = "" if ended is None else f" {ended - (tamper['done'] - link.accepted_at):.2f} s after"
        print(f"{kind} {direction}: the link ended{after} the tamper; both windows answered"
              f" ({answered[0]:.2f} s, {answered[1]:.2f} s)")
    return run


def match_name_of(relay):
    """The match's name, as the joiner's offer to resume said it."""
    for link in relay.links:
        for offer in link.said(TO_HOST, "offer"):
            if offer.get("purpose") == "resume":
                return offer["match"]
    return None


def cut_and_back(games, relay):
    """The link cut (both games see it at once) and healed: the joiner
    comes back by itself; returns the seconds from healing to its seat."""
    links = len(relay.links)
    relay.cut()
    time.sleep(1)
    relay.heal()
    healed = time.monotonic()
    deadline = healed + 30
    while not any(link.paired_after() is not None for link in relay.links[links:]):
        check(time.monotonic() < deadline, "the joiner did not take its seat again in 30 s")
        time.sleep(0.05)
    back = next(link for link in relay.links[links:] if link.paired_after() is not None)
    return back.accepted_at + back.paired_after() - healed


def during_pause(misbehave, what):
    """The real joiner's link cut and healed once (its offer to resume
    names the match), then cut again; while the host listens, a fake peer
    tries `misbehave` with that name; then the cut heals, the real joiner
    takes its seat again, and the match goes on."""
    def run(case):
        relay, games_of = relayed(case)
        with relay, games_of as games:
            games.attend = True
            games.wait_events(shots_at_least(1), timeout=120, what="a shot on both sides")
            cut_and_back(games, relay)
            match = match_name_of(relay)
            check(match, "the joiner's offer to resume named no match")
            goes_on(games, more=1, what="the match after the first cut")
            links = len(relay.links)
            relay.cut()
            time.sleep(1)
            said = misbehave((LOOPBACK, case.port), CODE, match)
            print(f"{what}: {said}")
            relay.heal()
            healed = time.monotonic()
            try:
                goes_on(games, timeout=120, what="the match after the pause")
            except Failure as failure:
                raise Failure(f"{failure}; the joiner's connections:\n{relay.describe()}")
            back = [link for link in relay.links[links:] if link.paired_after() is not None]
            check(back, "the joiner did not take its seat again")
            case.finish(games, at_least=3)
        print(f"resumed {back[0].accepted_at - healed:.1f} s after healing, paired in"
              f" {back[0].paired_after():.3f} s")
    return run


def resume_with(where, key, match):
    """A resume with `key` for `match`: the refusal, after one exchange."""
    with bad_peers._connect(where) as peer:
        shake = fake_peer.Handshake(peer, "joiner", key, purpose="resume", match=match)
        shake.exchange_hellos()
        answer = shake.offer_and_answer()
        if answer["m"] == "answer":
            check(not shake.host_tag_matches(), "the host's tag matched a guessed match key")
            peer.send_plain({"m": "refuse", "reason": "wrong pairing code"})
            bad_peers._closes(peer, "a wrong match key")
            return "answered; its tag is not ours"
        return bad_peers._refused_with(answer)


def stranger_with_the_code(where, code, match):
    """A stranger who knows the code asks for red's seat (to pair) while
    the host listens again: refused, busy, the match paused for its own
    player; nor does a resume of this match with a guessed key get in."""
    with bad_peers._connect(where) as peer:
        answer = fake_peer.Handshake(peer, "joiner", code).pair()
        reason = bad_peers._refused_with(answer, busy=True)
    guessed = resume_with(where, os.urandom(32), match)
    return f"pair refused: {reason!r}; a guessed key for the match: {guessed}"


def five_wrong_codes_in_pause(where, code, match):
    """Five wrong codes (pair) and five wrong keys (resume) while the
    match is paused: none counts against the resume."""
    said = []
    for _ in range(5):
        with bad_peers._connect(where) as peer:
            answer = fake_peer.Handshake(peer, "joiner", fake_peer.other_code(code)).pair()
            said.append(bad_peers._refused_with(answer, busy=True))
        said.append(resume_with(where, os.urandom(32), match))
        time.sleep(bad_peers.AFTER_WRONG_GUESS + 0.2)
    return "; ".join(sorted(set(said)))


def held_while_pairing(reopen_per_second):
    """1,000 connections held open against a hosting game from 500
    loopback addresses (each the host closes opened again, at most
    `reopen_per_second`); a real joiner starts meanwhile and pairs within
    2 s of its first connection."""
    return lambda case: _held_while_pairing(case, reopen_per_second)


def _held_while_pairing(case, reopen_per_second):
    relay, games_of = relayed(case, start_joiner=False)
    with relay, games_of as games:
        with MemoryWatch(games.host) as memory:
            with bad_peers.HeldConnections((LOOPBACK, case.port),
                                           reopen_per_second=reopen_per_second) as held:
                games.joiner.start()
                deadline = time.monotonic() + 30
                while not any(link.paired_after() is not None for link in relay.links):
                    check(time.monotonic() < deadline, f"the joiner did not pair in 30 s:"
                                                       f" {held.summary()}; its connections:\n"
                                                       f"{relay.describe()}")
                    time.sleep(0.1)
                first = relay.links[0].accepted_at
                paired = next(link for link in relay.links if link.paired_after() is not None)
                seconds = paired.accepted_at + paired.paired_after() - first
                answered = games.host.answers()
                summary = held.summary()
        check(seconds < PAIRING_SECONDS,
              f"the joiner paired {seconds:.2f} s after its first try ({len(relay.links)} tries)")
        games.wait_events(shots_at_least(2), timeout=120, what="the match after pairing")
        case.finish(games, at_least=3)
    print(f"{summary}: paired in {seconds:.2f} s ({len(relay.links)} tries);"
          f" {memory.check()}; the window answered in {answered:.2f} s")


def held_while_resuming(reopen_per_second):
    """The real joiner's link cut mid-match; 1,000 connections held open
    against the host (each it closes opened again, at most
    `reopen_per_second`); the cut heals and the joiner takes its seat
    again within 2 s of its first try after healing."""
    return lambda case: _held_while_resuming(case, reopen_per_second)


def _held_while_resuming(case, reopen_per_second):
    relay, games_of = relayed(case)
    with relay, games_of as games:
        games.wait_events(shots_at_least(1), timeout=120, what="a shot on both sides")
        relay.cut()
        time.sleep(1)
        with MemoryWatch(games.host) as memory:
            with bad_peers.HeldConnections((LOOPBACK, case.port),
                                           reopen_per_second=reopen_per_second) as held:
                links_before = len(relay.links)
                relay.heal()
                deadline = time.monotonic() + 30
                while not any(link.paired_after() is not None for link in relay.links[links_before:]):
                    check(time.monotonic() < deadline, f"the joiner did not come back in 30 s:"
                                                       f" {held.summary()}; its connections:\n"
                                                       f"{relay.describe()}")
                    time.sleep(0.1)
                tries = relay.links[links_before:]
                paired = next(link for link in tries if link.paired_after() is not None)
                seconds = paired.accepted_at + paired.paired_after() - tries[0].accepted_at
                answered = games.host.answers()
                summary = held.summary()
        check(seconds < PAIRING_SECONDS,
              f"the joiner took its seat {seconds:.2f} s after its first try ({len(tries)} tries)")
        games.attend = True
        goes_on(games, timeout=120, what="the match after resuming")
        case.finish(games, at_least=3)
    print(f"{summary}: resumed in {seconds:.2f} s ({len(tries)} tries); {memory.check()};"
          f" the window answered in {answered:.2f} s")


def third_player(case):
    """A match runs; a third player with the code tries to join: it is
    told the host is busy (the refusal is marked busy and does not say
    nobody hosts there), and a third real game shows words and runs on.
    The match goes on undisturbed."""
    with case.games() as games:
        games.wait_events(shots_at_least(1), timeout=120, what="a match")
        with bad_peers._connect((LOOPBACK, case.port)) as peer:
            answer = fake_peer.Handshake(peer, "joiner", CODE).pair()
            reason = bad_peers._refused_with(answer, busy=True)
            check("nobody" not in reason.lower(), f"the busy host says {reason!r}")
        third = Game(case.binary, case.shots, f"{case.name}-third",
                     joiner_options(LOOPBACK, case.port, computer=False),
                     os.path.join(case.folder, "third.zpm"))
        third.start()
        try:
            third.wait_new_words({}, timeout=15, what="that the host is busy")
            time.sleep(1)
            check(third.running(), "the third game ended")
            third.session.shot("busy")
        finally:
            third.stop()
        goes_on(games, what="the match after the third player")
        case.finish(games, at_least=3)
    print(f"the third player was told: {reason!r}")


CASES = {
    "computers_over_loopback": (computers_over_loopback, False),
    "person_against_computer": (person_against_computer, False),
    "delayed_link": (delayed_link, "delay"),
    "partition_mid_round": (partition_mid_round, "partition"),
    "joiner_killed_in_flight": (joiner_killed_in_flight, False),
    # A fake joiner against a game that hosts and waits:
    # name: (what it does, a match follows, the host's player is told).
    **{f"bad_{name}": (bad_peer_before_match(misbehave, follows, tells), False)
       for name, misbehave, follows, tells in (
           ("wrong_code", bad_peers.wrong_code, True, True),
           ("forged_confirm", bad_peers.forged_confirm, True, True),
           ("guess_too_soon", bad_peers.guess_too_soon, True, True),
           ("five_wrong_codes", bad_peers.five_wrong_codes, False, True),
           ("old_protocol", bad_peers.old_protocol, True, True),
           ("other_protocol", bad_peers.other_protocol, True, True),
           ("other_core", bad_peers.other_core, True, True),
           ("invalid_shares", bad_peers.invalid_shares, True, False),
           ("silent", bad_peers.silent, True, False),
           ("byte_a_second", bad_peers.byte_a_second, True, False),
           ("garbage", bad_peers.garbage, True, False),
           ("thousand_connects", bad_peers.thousand_connects, True, False))},
    # A fake joiner that pairs and then breaks a rule: the host ends the link
    # in words; name: (what it does, what the host's data folder holds).
    **{f"bad_{name}": (bad_joiner(misbehave, files), False)
       for name, misbehave, files in (
           ("tamper_flip", bad_peers.tamper("flip"), no_file_written),
           ("tamper_drop", bad_peers.tamper("drop"), no_file_written),
           ("tamper_replay", bad_peers.tamper("replay"), no_file_written),
           ("tamper_reorder", bad_peers.tamper("hold"), no_file_written),
           ("plain_after_pairing", bad_peers.plain_after_pairing, no_file_written),
           ("frame_too_long", bad_peers.frame_too_long, no_file_written),
           ("garbage_after_pairing", bad_peers.garbage_after_pairing, no_file_written),
           ("never_reads", bad_peers.never_reads, None),
           ("forged_out_of_step", bad_peers.forged_out_of_step, no_file_written),
           ("digest_differs", bad_peers.digest_differs, wrote_the_match),
           ("shot_not_on_turn", bad_peers.shot_not_on_turn, None),
           ("round_from_joiner", bad_peers.round_from_joiner, None))},
    "bad_bidi_in_reason": (bidi_in_reason, False),
    # A fake host against a real joiner: name: (what it does, watched as it goes).
    **{f"false_host_{name}": (false_host(misbehave, watched), False)
       for name, misbehave, watched in (
           ("wrong_code", bad_peers.host_wrong_code, False),
           ("old_protocol", bad_peers.host_old_protocol, False),
           ("tamper_flip", bad_peers.host_tamper("flip"), False),
           ("tamper_reorder", bad_peers.host_tamper("hold"), False),
           ("round_flood", bad_peers.host_round_flood, True),
           ("shot_not_on_turn", bad_peers.host_shot_not_on_turn, False),
           ("proposal", bad_peers.host_sends_a_proposal, False))},
    # Two real games through a relay that tampers with one sealed frame:
    # name: (direction, what it does to the frame).
    **{f"relay_{name}": (tampered_link(direction, kind), False)
       for name, direction, kind in (
           ("flip_to_joiner", TO_JOINER, "flip"),
           ("flip_to_host", TO_HOST, "flip"),
           ("drop_to_host", TO_HOST, "drop"),
           ("replay_to_joiner", TO_JOINER, "replay"),
           ("reorder_to_host", TO_HOST, "reorder"))},
    # The real joiner's link cut; meanwhile a fake peer at the host.
    "pause_stranger_with_the_code": (during_pause(stranger_with_the_code, "a stranger"), False),
    "pause_five_wrong_codes": (during_pause(five_wrong_codes_in_pause, "five wrong codes"),
                               False),
    # 1,000 connections held open against the host: name: (the real joiner
    # pairs or resumes, how many a second it opens again of those it closed).
    **{f"held_while_{name}": (way(reopened), False)
       for name, way, reopened in (
           ("pairing", held_while_pairing, 0),
           ("resuming", held_while_resuming, 0),
           ("pairing_reopened", held_while_pairing, 200),
           ("resuming_reopened", held_while_resuming, 200))},
    "third_player_busy": (third_player, False),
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
