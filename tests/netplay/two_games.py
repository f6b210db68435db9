"""Two real games in one match, each on its own X server (the end-to-end
driver's Session) with a data folder of its own, over loopback or between
two namespaces a case made, or through a relay on loopback that can cut
the link and tamper with its sealed frames. Each writes its match with
--record; the checks read those files.

    with TwoGames(binary, shots, "name", host=[...], joiner=[...]) as games:
        games.wait_events(lambda events: rounds(events) >= 3, timeout=240)

ZWACK_TEST_DISPLAYS=FIRST-LAST has each X server take the first free
display number among those (on a machine whose other displays are
someone else's); without it the X server picks any free one."""

import json
import os
import select
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))

from driver import SCREEN_HEIGHT, SCREEN_WIDTH, Failure, Rect, Session, check  # noqa: E402
from driver import _die_with_driver  # noqa: E402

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


def _display_range():
    """The X display numbers ZWACK_TEST_DISPLAYS names ("60-79" or "60")."""
    numbers = os.environ.get("ZWACK_TEST_DISPLAYS", "")
    if not numbers:
        return None
    first, _, last = numbers.partition("-")
    return range(int(first), int(last or first) + 1)


class GameSession(Session):
    """The driver's Session with its own data and settings folders (what
    the game writes there is the case's to read) and, when asked, a display
    number from ZWACK_TEST_DISPLAYS."""

    def _start_xvfb(self):
        numbers = _display_range()
        if numbers is None:
            super()._start_xvfb()
        else:
            self._start_xvfb_among(numbers)
        self.data_home = os.path.join(self._tmp, "data")
        os.makedirs(self.data_home, exist_ok=True)
        self.env.update(XDG_DATA_HOME=self.data_home,
                        XDG_CONFIG_HOME=os.path.join(self._tmp, "config"))

    def _start_xvfb_among(self, numbers):
        for number in numbers:
            if os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            read_end, write_end = os.pipe()
            self.xvfb = subprocess.Popen(
                ["Xvfb", f":{number}", "-displayfd", str(write_end), "-screen", "0",
                 f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                preexec_fn=_die_with_driver)
            os.close(write_end)
            said = b""
            try:
                while not said.endswith(b"\n"):
                    ready, _, _ = select.select([read_end], [], [], 20)
                    chunk = os.read(read_end, 16) if ready else b""
                    if not chunk:
                        break
                    said += chunk
            finally:
                os.close(read_end)
            if said.strip() == str(number).encode():
                self.display = f":{number}"
                self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb",
                                XDG_RUNTIME_DIR=self._tmp)
                self.env.pop("WAYLAND_DISPLAY", None)
                return
            # Taken meanwhile, by someone else.
            self.xvfb.kill()
            self.xvfb.wait()
        raise Failure(f"no free X display among {numbers.start}-{numbers.stop - 1}")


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
        self.session = GameSession(program, self.shots_dir, self.name, options=arguments)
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

    def resident_kib(self):
        """The game's resident memory now (VmRSS)."""
        with open(f"/proc/{self.session.game.pid}/status", encoding="ascii") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise Failure(f"the {self.name} game's memory cannot be read")

    def data_files(self):
        """Every file the game wrote under its data folder."""
        found = []
        for folder, _, names in os.walk(self.session.data_home):
            found += [os.path.join(folder, name) for name in names]
        return found

    def answers(self, timeout=5):
        """The window answers a player: a click on the menu bar opens the
        Game menu within `timeout` seconds (its event loop is not stuck),
        and Escape closes it again. Returns the seconds it took."""
        session = self.session
        known = set(session.visible_windows())
        started = time.monotonic()
        session.click(20, -max(1, session.menu_bar_height // 2))
        deadline = started + timeout
        while True:
            opened = [w for w in session.visible_windows() if w not in known]
            if opened:
                took = time.monotonic() - started
                session.key("Escape")
                return took
            check(time.monotonic() < deadline,
                  f"the {self.name} game's menu did not open in {timeout} s")
            time.sleep(0.05)

    def wait_new_words(self, before, timeout=10, what="words"):
        """Until a new box is open, or one open before shows other words."""
        deadline = time.monotonic() + timeout
        while self.box_pictures() == before:
            check(self.running(), f"the {self.name} game ended")
            check(time.monotonic() < deadline, f"the {self.name} game's player was told nothing"
                                               f" ({what}) in {timeout} s")
            time.sleep(0.2)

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
        """Closes the boxes and notices as a person beside the game would.
        The Host and Connect dialogs stay: Return there is Cancel (or
        Connect), and a pairing slower than the person (a delayed link)
        would be cancelled under its feet."""
        for box in self.boxes():
            if self.session.window_title("WM_NAME", box) in PAIRING_DIALOGS:
                continue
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


# The titles of the windows in which a pairing runs.
PAIRING_DIALOGS = ("Connecting", "Connect")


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


# --- a relay between the two games -------------------------------------------------

TO_JOINER = "to joiner"
TO_HOST = "to host"
# The plain line after which each direction carries sealed frames.
LAST_PLAIN = {TO_JOINER: "answer", TO_HOST: "confirm"}


class RelayedLink:
    """One joiner's connection through the relay: what crossed it."""

    def __init__(self, accepted_at):
        self.accepted_at = accepted_at
        # (seconds after accepting, direction, message) for every plain line.
        self.plain = []
        self.frames = {TO_JOINER: 0, TO_HOST: 0}
        self.first_frame_at = {}
        self.closed_at = None

    def said(self, direction, kind):
        return [m for _, d, m in self.plain if d == direction and m.get("m") == kind]

    def paired_after(self):
        """Seconds from the connection to the first sealed frame both ways
        (both games paired), or None."""
        if len(self.first_frame_at) < 2:
            return None
        return max(self.first_frame_at.values())


class Relay:
    """The joiner's way to the host, on loopback: it passes every byte
    both ways, reads the plain lines and counts the sealed frames after
    them, and on request cuts the link (closing both ends at once, as a
    crash or a pulled cable seen by both would, and turning new
    connections away until healed) or tampers with one sealed frame.
    At most `max_links` connections in all; everything closes with it."""

    def __init__(self, target, address="127.0.0.1", max_links=200):
        self.target = target
        self.server = socket.create_server((address, 0))
        self.server.settimeout(0.2)
        self.port = self.server.getsockname()[1]
        self.address = address
        self.links = []
        self.max_links = max_links
        self._lock = threading.Lock()
        self._open = []
        self._cut = False
        self._tamper = None
        self._stopped = False
        self._threads = []
        self._accepting = threading.Thread(target=self._accept, daemon=True)
        self._accepting.start()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        self._stopped = True
        self._accepting.join(5)
        self._close_open()
        self.server.close()
        for thread in self._threads:
            thread.join(5)

    def cut(self):
        with self._lock:
            self._cut = True
        self._close_open()

    def heal(self):
        with self._lock:
            self._cut = False

    def tamper(self, direction, kind, frame):
        """`kind` ("flip", "drop", "replay", "reorder") done to sealed frame
        number `frame` (from 0) going `direction` on the next link that
        gets that far; once."""
        with self._lock:
            self._tamper = {"direction": direction, "kind": kind, "frame": frame, "done": None}
        return self._tamper

    def describe(self):
        """Each link as one line: when it came, what it said in plain, the
        frames each way and when it closed."""
        with self._lock:
            links = list(self.links)
        first = links[0].accepted_at if links else 0
        lines = []
        for link in links:
            said = ", ".join(f"{m.get('m')}{'(' + m['reason'] + ')' if m.get('reason') else ''}"
                             for _, _, m in link.plain)
            closed = "open" if link.closed_at is None else f"closed at +{link.closed_at:.1f} s"
            lines.append(f"+{link.accepted_at - first:.1f} s: {said}; frames {link.frames}; {closed}")
        return "\n".join(lines)

    def last_link(self):
        with self._lock:
            return self.links[-1] if self.links else None

    def _close_open(self):
        with self._lock:
            sockets, self._open = self._open, []
        for sock in sockets:
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            sock.close()

    def _accept(self):
        while not self._stopped:
            try:
                joiner, _ = self.server.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            with self._lock:
                refuse = self._cut or len(self.links) >= self.max_links
            if refuse:
                joiner.close()
                continue
            try:
                host = socket.create_connection(self.target, timeout=5)
            except OSError:
                joiner.close()
                continue
            link = RelayedLink(time.monotonic())
            with self._lock:
                self.links.append(link)
                self._open += [joiner, host]
            for source, sink, direction in ((host, joiner, TO_JOINER), (joiner, host, TO_HOST)):
                thread = threading.Thread(target=self._pump, args=(link, source, sink, direction),
                                          daemon=True)
                thread.start()
                self._threads.append(thread)

    def _pump(self, link, source, sink, direction):
        buffer = b""
        sealed = False
        held = None
        frame_number = 0
        source.settimeout(0.5)
        while not self._stopped:
            try:
                chunk = source.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                break
            if not chunk:
                break
            buffer += chunk
            out = b""
            while True:
                if not sealed:
                    line, newline, rest = buffer.partition(b"\n")
                    if not newline:
                        break
                    buffer = rest
                    out += line + newline
                    try:
                        message = json.loads(line)
                    except ValueError:
                        message = {"m": None, "raw": line[:200]}
                    if not isinstance(message, dict):
                        message = {"m": None, "raw": line[:200]}
                    link.plain.append((time.monotonic() - link.accepted_at, direction, message))
                    sealed = message.get("m") == LAST_PLAIN[direction]
                    continue
                if len(buffer) < 2:
                    break
                size = struct.unpack(">H", buffer[:2])[0]
                if len(buffer) < 2 + size:
                    break
                frame, buffer = buffer[:2 + size], buffer[2 + size:]
                link.first_frame_at.setdefault(direction, time.monotonic() - link.accepted_at)
                link.frames[direction] += 1
                frame, held = self._tampered(direction, frame_number, frame, held)
                frame_number += 1
                out += frame
            if out:
                try:
                    sink.sendall(out)
                except OSError:
                    break
        link.closed_at = time.monotonic() - link.accepted_at
        for sock in (source, sink):
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def _tampered(self, direction, number, frame, held):
        """What goes on in place of `frame`, and the frame still held."""
        with self._lock:
            tamper = self._tamper
            if (tamper is None or tamper["done"] is not None or tamper["direction"] != direction
                    or number < tamper["frame"]):
                tamper = None
            elif tamper["kind"] != "reorder" or held is not None:
                tamper["done"] = time.monotonic()
        if held is not None:
            return frame + held, None
        if tamper is None:
            return frame, None
        kind = tamper["kind"]
        if kind == "flip":
            at = 2 + (len(frame) - 2) // 2
            return frame[:at] + bytes([frame[at] ^ 0x01]) + frame[at + 1:], None
        if kind == "drop":
            return b"", None
        if kind == "replay":
            return frame + frame, None
        # reorder: this one goes after the next.
        return b"", frame
