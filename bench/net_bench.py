#!/usr/bin/env python3
"""Network play over loopback, as two players meet it:

  - latency: from a shooter's Enter to the shot's first step on the other
    side, for 100 shots of the computer on both sides. A game writes a
    shot's line to its --record file the moment it applies the shot, and
    the flight's first step follows on its step timer, the same on both
    sides; so the line's arrival in each file, watched every half
    millisecond, times the start of each side's flight. Green's Enter is
    the host's own line (the host numbers its shot as it fires); red's is
    its proposal passing the relay below.
  - bytes: a TCP relay in this script between the joiner and the host
    counts every byte each way: the pairing's plain lines by message, the
    sealed frames after them by what their size says they carry, per shot
    and per round.
  - CPU of each game while it waits for the other player's move: two
    people, nobody moves, 10 s from /proc.
  - start-up and memory without the network options: app_bench's launch,
    alternating with a build from before network play when --baseline
    names one.

    net_bench.py --build BUILD_DIR [--shots 100] [--baseline OLD_BINARY] [--json FILE]

Everything talks to 127.0.0.1 only; the relay takes at most four
connections, one at a time."""

import argparse
import json
import os
import socket
import statistics
import sys
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "tests" / "netplay"))
sys.path.insert(0, str(HERE.parent / "tests" / "e2e"))

import app_bench  # noqa: E402
from two_games import CODE, TwoGames, free_port, rounds, shots  # noqa: E402

WATCH_SECONDS = 0.0005
# What sealing adds to a message: the stream's tag and its own length.
SEAL_OVERHEAD = 17


def sealed_kind(direction, plain_bytes):
    """What a sealed frame carries, told by its size alone: a numbered
    round's 35 draws are hundreds of bytes, a shot (its texts, numbered or
    proposed) some eighty or more, a digest fifty, the rest (ping, closed,
    bye) less."""
    if direction == "to joiner" and plain_bytes >= 250:
        return "input:round"
    if plain_bytes >= 75:
        return "input:shot" if direction == "to joiner" else "propose:shot"
    if plain_bytes >= 40:
        return "digest"
    return "small"



class Relay:
    """Joiner <-> relay <-> host, every line and sealed frame timed and counted."""

    def __init__(self, host_port):
        self.host_port = host_port
        self.server = socket.create_server(("127.0.0.1", 0))
        self.port = self.server.getsockname()[1]
        self.lines = []  # (time, "to host" | "to joiner", message dict, bytes)
        self.lock = threading.Lock()
        self.stopping = False
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        self.server.settimeout(0.5)
        for _ in range(4):
            while not self.stopping:
                try:
                    joiner, _ = self.server.accept()
                    break
                except socket.timeout:
                    continue
                except OSError:
                    return  # closed by stop()
            else:
                return
            host = socket.create_connection(("127.0.0.1", self.host_port), timeout=5)
            for s in (joiner, host):
                s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                s.settimeout(None)
            ways = [threading.Thread(target=self._pump, args=(joiner, host, "to host")),
                    threading.Thread(target=self._pump, args=(host, joiner, "to joiner"))]
            for way in ways:
                way.start()
            for way in ways:
                way.join()

    def _pump(self, source, sink, direction):
        # Plain lines until the pairing's last line each way (the host's
        # answer, the joiner's confirm), sealed frames after it: a length of
        # two bytes, big-endian, and that many bytes the relay cannot read.
        last_plain = "confirm" if direction == "to host" else "answer"
        buffer, sealed = b"", False
        try:
            while True:
                data = source.recv(65536)
                now = time.monotonic()
                if not data:
                    break
                sink.sendall(data)
                buffer += data
                while True:
                    if sealed:
                        if len(buffer) < 2 or len(buffer) < 2 + int.from_bytes(buffer[:2], "big"):
                            break
                        size = 2 + int.from_bytes(buffer[:2], "big")
                        message = {"m": sealed_kind(direction, size - 2 - SEAL_OVERHEAD)}
                        buffer = buffer[size:]
                    else:
                        if b"\n" not in buffer:
                            break
                        line, _, buffer = buffer.partition(b"\n")
                        size = len(line) + 1
                        try:
                            message = json.loads(line)
                        except ValueError:
                            message = {"m": "?"}
                        sealed = message.get("m") == last_plain
                    with self.lock:
                        self.lines.append((now, direction, message, size))
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def stop(self):
        self.stopping = True
        self.server.close()


class FileWatch:
    """The moment each line of a growing file appeared."""

    def __init__(self, path):
        self.path = path
        self.times = []
        self.events = []
        self.stopping = False
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        offset, partial = 0, b""
        while not self.stopping:
            try:
                with open(self.path, "rb") as f:
                    f.seek(offset)
                    data = f.read()
            except FileNotFoundError:
                data = b""
            now = time.monotonic()
            if data:
                offset += len(data)
                partial += data
                while b"\n" in partial:
                    line, _, partial = partial.partition(b"\n")
                    self.times.append(now)
                    self.events.append(json.loads(line))
            time.sleep(WATCH_SECONDS)

    def stop(self):
        self.stopping = True
        self.thread.join()


def percentile(values, p):
    return app_bench.percentile(values, p)


def shot_latencies(relay, host_watch, joiner_watch):
    """Milliseconds per shot: Enter to the other side's flight, and (for
    red) Enter to red's own flight, which waits for the host's number."""
    host = [(t, e) for t, e in zip(host_watch.times, host_watch.events) if e.get("event") == "shot"]
    joiner = [(t, e) for t, e in zip(joiner_watch.times, joiner_watch.events)
              if e.get("event") == "shot"]
    proposals = [t for t, d, m, _ in relay.lines if d == "to host" and m.get("m") == "propose:shot"]
    other, own = [], []
    red = iter(proposals)
    for (th, eh), (tj, ej) in zip(host, joiner):
        if eh.get("side") == "green":
            other.append((tj - th) * 1000)
        else:
            enter = next(red, None)
            if enter is None:
                continue
            other.append((th - enter) * 1000)
            own.append((tj - enter) * 1000)
    return other, own


def byte_counts(relay, n_shots, n_rounds):
    by_kind = {}
    for _, direction, message, size in relay.lines:
        key = f"{direction} {message.get('m')}"
        count, total = by_kind.get(key, (0, 0))
        by_kind[key] = (count + 1, total + size)
    total = sum(size for *_, size in relay.lines)
    # A shot's bytes: red's proposal, the host's numbered shot, and the
    # digests both ways (after every shot; the few after a New or the
    # match's start are counted in too).
    shot_bytes = sum(size for _, _, m, size in relay.lines
                     if m.get("m") in ("propose:shot", "input:shot", "digest"))
    round_bytes = sum(size for _, _, m, size in relay.lines if m.get("m") == "input:round")
    return {
        "total_bytes": total,
        "per_shot_bytes": shot_bytes / max(1, n_shots),
        "per_round_bytes": total / max(1, n_rounds),
        "round_message_bytes": round_bytes / max(1, n_rounds),
        "by_kind": {k: {"messages": c, "bytes": b} for k, (c, b) in sorted(by_kind.items())},
    }


def latency_run(binary, shots_wanted, folder):
    port = free_port()
    relay = Relay(port)
    host = ["--computer", "green", "--skill", "5", "--host", "--listen", f"127.0.0.1:{port}", "--code", CODE]
    joiner = ["--computer", "red", "--skill", "5", "--connect", f"127.0.0.1:{relay.port}",
              "--code", CODE]
    with TwoGames(binary, folder, "net-bench", host, joiner, start_joiner=False) as games:
        host_watch = FileWatch(games.host.record)
        joiner_watch = FileWatch(games.joiner.record)
        games.joiner.start()
        games.wait_events(lambda h, j: len(shots(h)) >= shots_wanted and len(shots(j)) >= shots_wanted,
                          timeout=60 + 10 * shots_wanted, what=f"{shots_wanted} shots")
        games.quit_both()
        for watch in (host_watch, joiner_watch):
            watch.stop()
        relay.stop()
        events = host_watch.events
    other, own = shot_latencies(relay, host_watch, joiner_watch)
    n_shots, n_rounds = len(shots(events)), rounds(events)
    return {
        "shots": n_shots, "rounds": n_rounds,
        "enter_to_other_side_ms": {"median": statistics.median(other), "p99": percentile(other, 99),
                                   "n": len(other)},
        "red_enter_to_own_flight_ms": {"median": statistics.median(own) if own else None,
                                       "p99": percentile(own, 99), "n": len(own)},
        "bytes": byte_counts(relay, n_shots, n_rounds),
    }


def waiting_cpu(binary, folder):
    """Two people, nobody moves: each game waits for the player on turn."""
    port = free_port()
    host = ["--host", "--listen", f"127.0.0.1:{port}", "--code", CODE]
    joiner = ["--connect", f"127.0.0.1:{port}", "--code", CODE]
    with TwoGames(binary, folder, "net-bench-idle", host, joiner) as games:
        games.wait_events(lambda h, j: rounds(h) >= 1 and rounds(j) >= 1, timeout=30,
                          what="the first round on both")
        time.sleep(2)
        pids = {"host": games.host.session.game.pid, "joiner": games.joiner.session.game.pid}
        before = {k: (app_bench.cpu_ns(p), app_bench.cpu_ticks(p)) for k, p in pids.items()}
        started = time.monotonic()
        time.sleep(app_bench.IDLE_SECONDS)
        wall = time.monotonic() - started
        hz = os.sysconf("SC_CLK_TCK")
        figures = {}
        for k, p in pids.items():
            ns, ticks = app_bench.cpu_ns(p), app_bench.cpu_ticks(p)
            figures[k] = {"cpu_percent": 100 * (ns - before[k][0]) / 1e9 / wall,
                          "cpu_percent_ticks": 100 * (ticks - before[k][1]) / hz / wall}
        games.quit_both()
    return figures


def startup(build, baseline, runs):
    """app_bench's launch of the game without network options, beside an
    older build when given; medians of `runs` launches each, alternating."""
    xvfb, display = app_bench.start_xvfb()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    probe = str(build / "bench" / "startup_probe")
    programs = {"now": str(build / "ui" / "zwackpliff")}
    if baseline:
        programs["before"] = baseline
    results = {name: [] for name in programs}
    try:
        for run in range(runs):
            order = list(programs.items())
            if run % 2:
                order.reverse()
            for name, program in order:
                results[name].append(app_bench.launch("game", program, probe, env))
    finally:
        xvfb.terminate()
        xvfb.wait()
    return {name: {key: app_bench.median([r[key] for r in rows])
                   for key in ("mapped_ms", "frame_ms", "rss_kib", "idle_title_cpu")}
            for name, rows in results.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, type=Path)
    parser.add_argument("--shots", type=int, default=100)
    parser.add_argument("--runs", type=int, default=10, help="launches for start-up and memory")
    parser.add_argument("--baseline", help="a game binary from before network play")
    parser.add_argument("--json", type=Path)
    args = parser.parse_args()
    binary = str(args.build / "ui" / "zwackpliff")
    folder = str(args.build / "results" / "net-shots")
    os.makedirs(folder, exist_ok=True)
    figures = {"latency": latency_run(binary, args.shots, folder),
               "waiting_cpu": waiting_cpu(binary, folder)}
    if (args.build / "bench" / "startup_probe").exists():
        figures["startup"] = startup(args.build, args.baseline, args.runs)
    print_report(figures)
    if args.json:
        args.json.write_text(json.dumps(figures, indent=2))


def print_report(f):
    lat = f["latency"]
    print(f"== Loopback, {lat['shots']} shots in {lat['rounds']} rounds")
    o, r = lat["enter_to_other_side_ms"], lat["red_enter_to_own_flight_ms"]
    print(f"Enter to the other side's first step: median {o['median']:.2f} ms, p99 {o['p99']:.2f} ms"
          f" ({o['n']} shots)")
    if r["median"] is not None:
        print(f"red's Enter to red's own first step (after the host's number): median "
              f"{r['median']:.2f} ms, p99 {r['p99']:.2f} ms ({r['n']} shots)")
    b = lat["bytes"]
    print(f"bytes: {b['per_shot_bytes']:.0f} a shot with its digests,"
          f" {b['per_round_bytes']:.0f} a round all told (its draws {b['round_message_bytes']:.0f}),"
          f" {b['total_bytes']} in all")
    for kind, v in b["by_kind"].items():
        print(f"    {kind:32} {v['messages']:6} messages {v['bytes']:8} bytes")
    print("== CPU while waiting for the other player's move (10 s)")
    for side, v in f["waiting_cpu"].items():
        print(f"{side:7} {v['cpu_percent']:.3f} % of a core ({v['cpu_percent_ticks']:.2f} % by ticks)")
    if "startup" in f:
        print("== Start-up and memory without network options (medians)")
        for name, v in f["startup"].items():
            print(f"{name:7} mapped {v['mapped_ms']:.0f} ms, first frame {v['frame_ms']:.0f} ms,"
                  f" RSS {v['rss_kib'] / 1024:.1f} MiB, idle {v['idle_title_cpu']:.3f} %")


if __name__ == "__main__":
    main()
