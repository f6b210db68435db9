"""Two real games in one match, each on its own X server (the end-to-end
driver's Session), over loopback or between two namespaces a case made.
Each writes its match with --record; the checks read those files.

    with TwoGames(binary, shots, "name", host=[...], joiner=[...]) as games:
        games.wait_events(lambda events: rounds(events) >= 3, timeout=240)"""

import json
import os
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

from driver import Failure, Rect, Session, check  # noqa: E402

CODE = "123456"


def free_port():
    """A TCP port nobody on loopback uses now (never the game's default)."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_events(path):
    """The header and the events of a match file as written so far; a last
    line without its end is still being written and left out."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return None, []
    lines = data.split(b"\n")[:-1]
    if not lines:
        return None, []
    return json.loads(lines[0]), [json.loads(line) for line in lines[1:]]


def rounds(events):
    return sum(1 for e in events if e.get("event") == "round")


def shots(events):
    return [e for e in events if e.get("event") == "shot"]


def verify(binary, path):
    """--replay FILE --verify: (exit status, its line)."""
    result = subprocess.run([binary, "--replay", path, "--verify"], capture_output=True, text=True,
                            timeout=120, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    return result.returncode, (result.stdout + result.stderr).strip()


class Game:
    """One game: its Session, its record file, and the namespace it runs in
    (None: this machine's own, for loopback)."""

    def __init__(self, binary, shots_dir, name, options, record, namespace=None):
        self.binary = os.path.abspath(binary)
        self.record = record
        self.options = list(options)
        self.namespace = namespace
        self.name = name
        self.shots_dir = shots_dir
        self.session = None

    def start(self):
        options = [*self.options, "--record", self.record]
        if self.namespace is None:
            program, arguments = self.binary, options
        else:
            program, arguments = "ip", ["netns", "exec", self.namespace, self.binary, *options]
        self.session = Session(program, self.shots_dir, self.name, options=arguments)
        self.session.__enter__()
        return self

    def stop(self, failed=False):
        if self.session is not None:
            kind = Failure if failed else None
            self.session.__exit__(kind, None, None)

    def running(self):
        return self.session is not None and self.session.game.poll() is None

    def events(self):
        return read_events(self.record)[1]

    def header(self):
        return read_events(self.record)[0]

    def kill(self):
        """As a crash or a pulled plug would end it: no bye."""
        self.session.game.kill()
        self.session.game.wait(10)

    def boxes(self):
        """The game's open windows besides its main one: boxes, notices."""
        if not self.running():
            return []
        return [w for w in self.session.visible_windows() if w != self.session.window]

    def box_pictures(self):
        """What each open box shows now, by window: to tell when a box's
        words change."""
        screen = self.session.screenshot(origin=(0, 0))
        pictures = {}
        for box in self.boxes():
            try:
                pictures[box] = screen.region(Rect(*self.session.geometry(box)))
            except Failure:
                pass  # closed meanwhile
        return pictures

    def close_boxes(self):
        for box in self.boxes():
            self.session.shot("box")
            try:
                self.session.xdo("windowfocus", "--sync", str(box))
                self.session.key("Return")
            except Failure:
                pass  # it closed by itself meanwhile

    def log(self):
        try:
            with open(self.session.log_path, "rb") as f:
                return f.read().decode(errors="replace")
        except (OSError, AttributeError):
            return ""


class TwoGames:
    """The host (green) and the joiner (red). The joiner starts once the
    host's window is up, so the host already listens."""

    def __init__(self, binary, shots_dir, name, host, joiner, namespaces=(None, None),
                 start_joiner=True, attend=False):
        self.folder = tempfile.mkdtemp(prefix=f"zwack-netplay-{name}-")
        self.host = Game(binary, shots_dir, f"{name}-host", host,
                         os.path.join(self.folder, "host.zpm"), namespaces[0])
        self.joiner = Game(binary, shots_dir, f"{name}-joiner", joiner,
                           os.path.join(self.folder, "joiner.zpm"), namespaces[1])
        self.start_joiner = start_joiner
        # A person beside each game who closes every box it opens (a won
        # round's, a notice), for cases about something else.
        self.attend = attend

    def __enter__(self):
        try:
            self.host.start()
            if self.start_joiner:
                self.joiner.start()
        except BaseException:
            self.__exit__(Failure, None, None)
            raise
        return self

    def __exit__(self, kind, *_):
        for game in (self.joiner, self.host):
            try:
                game.stop(failed=kind is not None)
            except Exception:
                pass

    def restart_joiner(self, options=None):
        """The joiner again, on its own new X server, with the same record
        file name moved aside so the first run's file stays to be read."""
        self.joiner.stop()
        if options is not None:
            self.joiner.options = list(options)
        first = self.joiner.record
        self.joiner.record = first.replace(".zpm", f"-{int(time.monotonic() * 1000)}.zpm")
        self.joiner.name += "-again"
        self.joiner.start()
        return first

    def wait_events(self, test, timeout, what="the match to go on"):
        """Until test(host events, joiner events) holds, while both run."""
        deadline = time.monotonic() + timeout
        while True:
            if self.attend:
                for game in (self.host, self.joiner):
                    game.close_boxes()
            host, joiner = self.host.events(), self.joiner.events()
            if test(host, joiner):
                return host, joiner
            for game in (self.host, self.joiner):
                check(game.session is None or game.running(),
                      f"the {game.name} game ended: {game.log()[-400:]}")
            if time.monotonic() > deadline:
                raise Failure(f"timed out waiting for {what}: host {len(host)} events "
                              f"({rounds(host)} rounds), joiner {len(joiner)} ({rounds(joiner)})")
            time.sleep(0.1)

    def quit_both(self):
        """The joiner's player closes the window: the host's player is told
        in words and the host's game runs on. Then the host's player closes
        theirs. Returns what was wrong, or None."""
        problems = []
        told = None
        if self.joiner.running() and self.host.running():
            before = self.host.box_pictures()
            self.joiner.session.close_window()
            problems.append(self._exit_status(self.joiner))
            deadline = time.monotonic() + 5
            while told is None and time.monotonic() < deadline and self.host.running():
                if self.host.box_pictures() != before:
                    told = True
                time.sleep(0.2)
            if told is None:
                problems.append("the host's player was not told that red left")
            if not self.host.running():
                problems.append("the host's game ended when red left")
            else:
                self.host.session.shot("red-left")
        for game in (self.joiner, self.host):
            if game.running():
                game.session.close_window()
                problems.append(self._exit_status(game))
        problems = [p for p in problems if p]
        return "; ".join(problems) or None

    @staticmethod
    def _exit_status(game):
        try:
            status = game.session.wait_exit(15)
        except Failure as failure:
            return f"the {game.name} game: {failure}"
        if status != 0:
            return f"the {game.name} game's window closed with exit status {status}: {game.log()[-200:]}"
        return None


def same_events(host, joiner, at_least):
    """Both files hold the same events in the same order, digests and all;
    the one that stopped later may hold a few more (applied as the other
    quit). Returns a failure message or None."""
    common = min(len(host), len(joiner))
    if common < at_least:
        return f"only {common} events in both files, {at_least} expected"
    for i in range(common):
        if host[i] != joiner[i]:
            return f"event {i} differs: host {host[i]} joiner {joiner[i]}"
    if abs(len(host) - len(joiner)) > 2:
        return f"host has {len(host)} events, joiner {len(joiner)}"
    return None
