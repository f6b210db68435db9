#!/usr/bin/env python3
"""How long pairing takes, in round trips: bench/pairing_time over loopback,
and between two network namespaces this script makes, joined by a link that
holds every frame 50 ms each way (a 100 ms round trip). Pairing should take
at most two round trips plus 10 ms from the TCP connection.

    pairing_bench.py --build BUILD_DIR [--runs 20] [--json FILE]

Everything talks to 127.0.0.1 or to the namespaces' own addresses; the
namespaces are torn down however the run ends. Where they cannot be made
(not root, no VDE tools) only loopback is measured."""

import argparse
import json
import re
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "netplay"))

import netns  # noqa: E402

PORT = 2211
SUMMARY = re.compile(r"tcp connect \(one round trip\) ([\d.]+) ms, connect and pair ([\d.]+) ms, "
                     r"pairing alone ([\d.]+) ms")


def summary(output):
    found = SUMMARY.search(output)
    if not found:
        raise SystemExit(f"pairing_time printed no summary:\n{output}")
    rtt, whole, pairing = (float(v) for v in found.groups())
    return {"round_trip_ms": rtt, "connect_and_pair_ms": whole, "pairing_ms": pairing,
            "round_trips": pairing / rtt if rtt else 0.0,
            "budget_ms": 2 * rtt + 10, "held": pairing <= 2 * rtt + 10}


def loopback(binary, runs):
    done = subprocess.run([binary, "loopback", str(runs)], capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise SystemExit(f"pairing_time loopback failed:\n{done.stderr}")
    return summary(done.stdout)


def delayed(binary, runs):
    try:
        with netns.Pair(delay_ms=50) as pair:
            host = pair.start(pair.ns_b, [binary, "host", pair.address_b, str(PORT)],
                              stdout=subprocess.PIPE, text=True)
            if host.stdout.readline().strip() != "listening":
                raise SystemExit("the host did not listen")
            done = subprocess.run(pair.exec_args(pair.ns_a, [binary, "join", pair.address_b, str(PORT), str(runs)]),
                                  capture_output=True, text=True, timeout=60 + runs * 3)
            if done.returncode != 0:
                raise SystemExit(f"pairing_time join failed:\n{done.stderr}")
            return summary(done.stdout)
    except netns.Unavailable as why:
        print(f"(no namespaces here: {why})")
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--json")
    args = parser.parse_args()
    binary = str(Path(args.build) / "bench" / "pairing_time")
    results = {"loopback": loopback(binary, args.runs * 5), "delay_100ms": delayed(binary, args.runs)}
    print("| link | round trip | connect and pair | pairing alone | round trips | budget | held |")
    print("|---|---|---|---|---|---|---|")
    for name, figures in results.items():
        if figures:
            print(f"| {name} | {figures['round_trip_ms']:.2f} ms | {figures['connect_and_pair_ms']:.2f} ms | "
                  f"{figures['pairing_ms']:.2f} ms | {figures['round_trips']:.2f} | {figures['budget_ms']:.1f} ms | "
                  f"{'yes' if figures['held'] else 'NO'} |")
    if args.json:
        Path(args.json).write_text(json.dumps(results, indent=2))
    return 0 if all(f is None or f["held"] for f in results.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
