#!/usr/bin/env python3
"""The game as a player meets it, beside the floor the toolkit allows.

Starts its own Xvfb, then launches the real game and the bare window in
turns, alternating which goes first, and measures for each launch:
  - start-up: exec to the window mapped, and to its first frame drawn (a
    pixel of the client area showing the sky colour), by startup_probe;
  - resident memory 3 seconds after start, idle on the title screen;
  - CPU over 10 seconds idle on the title screen, and over 10 seconds after
    a key started a round (for the game: waiting for a shot).
Then shot_pace fires the 253-step shot in the game's window, paced and
unpaced, and computer_idle has the computer play both sides in it for the
CPU of its turns, from the think time to its Enter. Prints medians, ratios
against the bare window and the budgets, and writes every figure to a JSON
file.

    app_bench.py --build BUILD_DIR [--runs N] [--shots N] [--turns N] [--json FILE]
"""

import argparse
import json
import math
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SKY_PIXEL = (700, 200)  # from the client area's bottom-left: sky on the title screen
GROUND_PIXEL = (20, 10)  # left ground in every round, left of the score box
# The angle boxes of green's and red's panels, from the client area's top-left.
ANGLE_BOXES = ((106, 28), (702, 27))
CLIENT_HEIGHT = 600
IDLE_SECONDS = 10.0
RSS_AFTER_SECONDS = 3.0
STEP_MS = 4.0


def start_xvfb():
    for number in range(90, 120):
        if Path(f"/tmp/.X{number}-lock").exists() or Path(f"/tmp/.X11-unix/X{number}").exists():
            continue
        display = f":{number}"
        xvfb = subprocess.Popen(
            ["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if xvfb.poll() is not None:
                break
            probe = subprocess.run(["xdpyinfo", "-display", display],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if probe.returncode == 0:
                return xvfb, display
            time.sleep(0.05)
        if xvfb.poll() is None:
            xvfb.terminate()
            xvfb.wait()
    sys.exit("app_bench: no Xvfb display could be started")


def cpu_ns(pid):
    """Time on a CPU of every thread of the process, in nanoseconds."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that has just ended
    return total


def cpu_ticks(pid):
    """utime + stime of the process, in clock ticks (coarser, for a check)."""
    stat = Path(f"/proc/{pid}/stat").read_text()
    fields = stat[stat.rindex(")") + 2:].split()
    return int(fields[11]) + int(fields[12])


def rss_kib(pid):
    match = re.search(r"^VmRSS:\s+(\d+) kB", Path(f"/proc/{pid}/status").read_text(), re.M)
    return int(match.group(1))


def idle_cpu_percent(pid, seconds):
    ticks0, ns0, t0 = cpu_ticks(pid), cpu_ns(pid), time.monotonic()
    time.sleep(seconds)
    ticks1, ns1, t1 = cpu_ticks(pid), cpu_ns(pid), time.monotonic()
    wall = t1 - t0
    hz = os.sysconf("SC_CLK_TCK")
    return 100.0 * (ns1 - ns0) / 1e9 / wall, 100.0 * (ticks1 - ticks0) / hz / wall


def window_geometry(pid, env):
    """The client window's id and its absolute x, y, width and height."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           env=env, capture_output=True, text=True)
    for wid in found.stdout.split():
        info = subprocess.run(["xwininfo", "-id", wid], env=env, capture_output=True, text=True).stdout
        values = {key: int(re.search(rf"{key}:\s+(-?\d+)", info).group(1))
                  for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
        if values["Width"] >= 800:
            return (wid, values["Absolute upper-left X"], values["Absolute upper-left Y"],
                    values["Width"], values["Height"])
    return None


def pixel_at(x, y, env):
    out = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                         env=env, capture_output=True, text=True).stdout
    match = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1] if out else "")
    return tuple(int(v) for v in match.groups()) if match else None


def focus(pid, env):
    """Gives the window the keyboard focus, as a window manager would on
    opening it: an active window is what a player has in front of them."""
    geometry = window_geometry(pid, env)
    if geometry is not None:
        subprocess.run(["xdotool", "windowfocus", "--sync", geometry[0]], env=env)


def press_key(pid, env):
    """Points at the client area's sky and types a letter, as a player would."""
    geometry = window_geometry(pid, env)
    if geometry is None:
        return None
    _, x, y, _, height = geometry
    subprocess.run(["xdotool", "mousemove", str(x + SKY_PIXEL[0]), str(y + height - SKY_PIXEL[1])], env=env)
    subprocess.run(["xdotool", "key", "a"], env=env)
    time.sleep(0.5)
    ground = pixel_at(x + GROUND_PIXEL[0], y + height - GROUND_PIXEL[1], env)
    # A player about to shoot has the cursor in an angle box, blinking: click
    # where both boxes stand, only the shown panel's takes it.
    top = y + height - CLIENT_HEIGHT
    for bx, by in ANGLE_BOXES:
        subprocess.run(["xdotool", "mousemove", str(x + bx), str(top + by), "click", "1"], env=env)
    subprocess.run(["xdotool", "mousemove", str(x + SKY_PIXEL[0]), str(y + height - SKY_PIXEL[1])], env=env)
    return ground


def launch(name, program, probe, env):
    started = time.monotonic()
    proc = subprocess.Popen([probe, str(SKY_PIXEL[0]), str(SKY_PIXEL[1]), "10000", program],
                            env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = proc.stdout.readline()
    fields = dict(item.split("=") for item in line.split())
    pid = int(fields["pid"])
    figures = {"name": name, "mapped_ms": float(fields["mapped_ms"]), "frame_ms": float(fields["frame_ms"])}
    try:
        focus(pid, env)
        time.sleep(max(0.0, started + RSS_AFTER_SECONDS - time.monotonic()))
        figures["rss_kib"] = rss_kib(pid)
        figures["idle_title_cpu"], figures["idle_title_cpu_ticks"] = idle_cpu_percent(pid, IDLE_SECONDS)
        if name == "game":
            ground = press_key(pid, env)
            figures["round_started"] = ground == (0, 128, 0)
            time.sleep(0.5)
            figures["idle_wait_cpu"], figures["idle_wait_cpu_ticks"] = idle_cpu_percent(pid, IDLE_SECONDS)
    finally:
        os.kill(pid, signal.SIGTERM)
        proc.wait(timeout=10)
    return figures


def shot_pace(program, env, free, shots):
    args = [program, "--shots", str(shots)] + (["--free"] if free else [])
    out = subprocess.run(args, env=env, capture_output=True, text=True, timeout=300)
    return json.loads(out.stdout)


def computer_idle(program, env, turns):
    out = subprocess.run([program, "--turns", str(turns)], env=env, capture_output=True, text=True,
                         timeout=60 + 10 * turns)
    return json.loads(out.stdout)


def median(values):
    values = [v for v in values if v is not None and v >= 0]
    return statistics.median(values) if values else float("nan")


def percentile(values, p):
    """The nearest-rank p-th percentile: the smallest value that at least
    p % of the values do not exceed."""
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    rank = max(1, math.ceil(p / 100 * len(ordered)))
    return ordered[rank - 1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, type=Path)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--shots", type=int, default=10)
    parser.add_argument("--turns", type=int, default=10)
    parser.add_argument("--json", type=Path)
    args = parser.parse_args()

    programs = {"bare": args.build / "bench/bare_window", "game": args.build / "ui/zwackpliff"}
    probe = args.build / "bench/startup_probe"
    pace = args.build / "bench/shot_pace"
    computer = args.build / "bench/computer_idle"
    for path in [probe, pace, computer, *programs.values()]:
        if not path.exists():
            sys.exit(f"app_bench: {path} is not built")

    xvfb, display = start_xvfb()
    runtime = tempfile.TemporaryDirectory(prefix="app-bench-")
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime.name)
    env.pop("WAYLAND_DISPLAY", None)
    results = {"bare": [], "game": []}
    try:
        # One launch of each first, not counted: the files are in the cache
        # for every counted run alike.
        for name, program in programs.items():
            launch(name, str(program), str(probe), env)
        for run in range(args.runs):
            order = ["bare", "game"] if run % 2 == 0 else ["game", "bare"]
            for name in order:
                results[name].append(launch(name, str(programs[name]), str(probe), env))
            print(f"run {run + 1}/{args.runs}: " + ", ".join(
                f"{n} {results[n][-1]['mapped_ms']:.0f}/{results[n][-1]['frame_ms']:.0f} ms" for n in order),
                file=sys.stderr, flush=True)
        paced = shot_pace(str(pace), env, free=False, shots=args.shots)
        free = shot_pace(str(pace), env, free=True, shots=args.shots)
        turns = computer_idle(str(computer), env, args.turns)
    finally:
        xvfb.terminate()
        xvfb.wait()
        runtime.cleanup()

    report = summarise(results, paced, free, turns)
    print_report(report, args.runs, args.shots)
    if args.json:
        args.json.write_text(json.dumps({"summary": report, "launches": results, "shot_paced": paced,
                                         "shot_free": free,
                                         "computer_turns": turns}, indent=2) + "\n")
    return 0 if all(row["held"] for row in report) else 1


def summarise(results, paced, free, computer):
    def med(name, key):
        return median([r.get(key) for r in results[name]])

    rows = []

    def row(what, bare, game, budget, held, unit):
        rows.append({"what": what, "bare": bare, "game": game, "unit": unit, "budget": budget, "held": held})

    for key, what in (("mapped_ms", "start-up to window mapped"), ("frame_ms", "start-up to first frame")):
        bare, game = med("bare", key), med("game", key)
        row(what, bare, game, "<= 1.2x bare", game <= 1.2 * bare, "ms")
    bare, game = med("bare", "rss_kib") / 1024, med("game", "rss_kib") / 1024
    row("resident memory at 3 s", bare, game, "<= 1.25x bare", game <= 1.25 * bare, "MiB")
    bare, game = med("bare", "idle_title_cpu"), med("game", "idle_title_cpu")
    row("CPU idle on the title screen", bare, game, "< 0.2 %", game < 0.2, "% core")
    game = med("game", "idle_wait_cpu")
    row("CPU waiting for a shot", None, game, "< 0.2 %", game < 0.2, "% core")
    started = all(r.get("round_started") for r in results["game"])
    row("key started a round (every run)", None, 1.0 if started else 0.0, "yes", started, "")

    shots = paced["shots"]
    nominal = paced["nominal_steps"] * STEP_MS
    steps = median([s["steps"] for s in shots])
    row("steps of the 253-step shot", None, steps, f"= {paced['nominal_steps']}",
        all(s["steps"] == paced["nominal_steps"] for s in shots), "")
    flight = median([s["flight_ms"] for s in shots])
    row(f"the 253-step shot, wall time (nominal {nominal:.0f} ms)", None, flight, "within 3 %",
        abs(flight - nominal) <= 0.03 * nominal, "ms")
    # Budgets on single steps are judged on the 99th percentile of all the
    # steps of all the shots: on a busy machine one step in thousands can
    # take several times its usual CPU, which says nothing of the game. The
    # maximum is reported beside it.
    late = [v for s in shots for v in s["step_late_ms"]]
    late_p99 = percentile(late, 99)
    row(f"step lateness, p99 of {len(late)} steps", None, late_p99, "<= 16 ms", late_p99 <= 16, "ms")
    row("step lateness, worst", None, max(late), "-", True, "ms")
    row("worst drift behind 4 ms a step", None, max(s["worst_drift_ms"] for s in shots), "-", True, "ms")
    flight_cpu = median([100 * s["flight_cpu_ms"] / s["flight_ms"] for s in shots])
    row("CPU during the paced flight", None, flight_cpu, "-", True, "% core")
    pause_cpu = median([100 * s["pause_cpu_ms"] / s["pause_ms"] for s in shots])
    row("CPU during the explosion pause", None, pause_cpu, "< 5 %", pause_cpu < 5, "% core")
    # "Well under" its 4 ms: a quarter of it for a typical step, half of it
    # for the slowest steps (the 99th percentile).
    step_cost = median([s["flight_ms"] / s["steps"] for s in free["shots"]])
    row("one flight step, unpaced (wall, mean)", None, step_cost, "<= 1 ms", step_cost <= STEP_MS / 4, "ms")
    step_cpu = median([s["flight_cpu_ms"] / s["steps"] for s in shots])
    row("CPU of one paced step (mean)", None, step_cpu, "<= 1 ms", step_cpu <= STEP_MS / 4, "ms")
    step_cpus = [v for s in shots for v in s["step_cpu_ms"]]
    step_cpu_p99 = percentile(step_cpus, 99)
    row(f"CPU of one paced step, p99 of {len(step_cpus)}", None, step_cpu_p99, "<= 2 ms",
        step_cpu_p99 <= STEP_MS / 2, "ms")
    row("CPU of one paced step, worst", None, max(step_cpus), "-", True, "ms")
    frames = median([s["frames"] for s in shots])
    row("frames painted in the paced flight", None, frames, "one a step",
        all(s["most_steps_per_frame"] <= 1 for s in shots), "")
    row("worst gap between two frames", None, max(s["worst_frame_gap_ms"] for s in shots), "-", True, "ms")
    turns = computer["turns"]
    # The whole of the turns' CPU over their whole time: the share of a core.
    cpu = 100 * sum(t["cpu_ms"] for t in turns) / sum(t["wall_ms"] for t in turns)
    row("CPU of the computer thinking and typing", None, cpu, "< 1 %", cpu < 1, "% core")
    worst = max(100 * t["cpu_ms"] / t["wall_ms"] for t in turns)
    row("CPU of the computer's worst turn", None, worst, "-", True, "% core")
    return rows


def print_report(rows, runs, shots):
    def fmt(v):
        if v is None:
            return "-"
        return f"{v:.3f}" if abs(v) < 10 else f"{v:.1f}"

    print(f"\nApp benchmark: medians of {runs} launches each (alternating), the 253-step shot {shots} times")
    print(f"{'measure':<44} {'bare':>9} {'game':>9} {'ratio':>7}  {'unit':<7} {'budget':<16} held")
    for r in rows:
        ratio = f"{r['game'] / r['bare']:.2f}x" if r["bare"] else "-"
        print(f"{r['what']:<44} {fmt(r['bare']):>9} {fmt(r['game']):>9} {ratio:>7}  {r['unit']:<7} "
              f"{r['budget']:<16} {'yes' if r['held'] else 'NO'}")


if __name__ == "__main__":
    sys.exit(main())
