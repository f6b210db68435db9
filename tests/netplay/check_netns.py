#!/usr/bin/env python3
"""Checks the namespaces the network cases play in, with Python sockets
only, before any game relies on them:

    check_netns.py delay       a 200 ms round trip with 50 ms of jitter
    check_netns.py partition   a partition drops every datagram, healing
                               lets them through again, and a TCP
                               connection made before it carries on after

Exit 0 on success, 1 on a failure, 77 when namespaces cannot be made here."""

import socket
import statistics
import subprocess
import sys
import time
import os

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import netns  # noqa: E402

PORT = 47211
ECHO_SECONDS = 60

# Runs in side B: echoes every UDP datagram and every TCP line back, for a
# bounded time, then ends by itself.
ECHO_SERVER = f"""
import select, socket, sys, time
udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.bind(('{netns.ADDRESS_B}', {PORT}))
tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
tcp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
tcp.bind(('{netns.ADDRESS_B}', {PORT}))
tcp.listen(1)
print('ready', flush=True)
streams = []
end = time.monotonic() + {ECHO_SECONDS}
while time.monotonic() < end:
    ready, _, _ = select.select([udp, tcp, *streams], [], [], 0.5)
    for s in ready:
        if s is udp:
            data, peer = udp.recvfrom(2048)
            udp.sendto(data, peer)
        elif s is tcp:
            if len(streams) < 4:
                streams.append(tcp.accept()[0])
        else:
            data = s.recv(4096)
            if data:
                s.sendall(data)
            else:
                streams.remove(s)
"""

# Runs in side A: commands on stdin, one a line, answers on stdout.
#   udp N TIMEOUT     N datagrams one after the other: each round trip in ms, or "lost"
#   tcp-open          a TCP connection to the echo server
#   tcp-send TEXT     sends a line on it
#   tcp-recv TIMEOUT  the line that came back, or "none"
PROBE = f"""
import socket, sys, time
tcp = None
for line in sys.stdin:
    words = line.split()
    if words[0] == 'udp':
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.settimeout(float(words[2]))
        s.connect(('{netns.ADDRESS_B}', {PORT}))
        out = []
        for i in range(int(words[1])):
            begun = time.monotonic()
            s.send(str(i).encode())
            try:
                while s.recv(64) != str(i).encode():
                    pass
                out.append('%.1f' % ((time.monotonic() - begun) * 1000))
            except socket.timeout:
                out.append('lost')
        s.close()
        print(' '.join(out), flush=True)
    elif words[0] == 'tcp-open':
        tcp = socket.create_connection(('{netns.ADDRESS_B}', {PORT}), timeout=10)
        tcp.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        print('open', flush=True)
    elif words[0] == 'tcp-send':
        tcp.sendall((words[1] + '\\n').encode())
        print('sent', flush=True)
    elif words[0] == 'tcp-recv':
        tcp.settimeout(float(words[1]))
        try:
            print(tcp.recv(4096).decode().strip() or 'closed', flush=True)
        except socket.timeout:
            print('none', flush=True)
"""


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Probe:
    """The echo server in B and the probe in A, both ended with the pair."""

    def __init__(self, pair):
        server = pair.start(pair.ns_b, [sys.executable, "-c", ECHO_SERVER],
                            stdout=subprocess.PIPE, text=True)
        check(server.stdout.readline().strip() == "ready", "the echo server did not start")
        self.proc = pair.start(pair.ns_a, [sys.executable, "-c", PROBE], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, text=True)

    def ask(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip()

    def round_trips(self, count, timeout):
        """Milliseconds, None for a lost datagram."""
        return [None if w == "lost" else float(w)
                for w in self.ask(f"udp {count} {timeout}").split()]


def delay_case():
    with netns.Pair(delay_ms=100, jitter_ms=25) as pair:
        probe = Probe(pair)
        trips = probe.round_trips(40, 2.0)
    check(None not in trips, f"datagrams lost on a link without loss: {trips}")
    median = statistics.median(trips)
    print(f"round trip: median {median:.1f} ms, {min(trips):.1f} to {max(trips):.1f} ms")
    # Two legs of 100 +- 25 ms each, plus a little for the machine.
    check(150 <= median <= 250, f"median round trip {median:.1f} ms, not 200 +- 50")
    check(all(145 <= t <= 265 for t in trips), f"a round trip outside 200 +- 50 ms: {trips}")
    check(max(trips) - min(trips) >= 15, f"no jitter: {min(trips)} to {max(trips)} ms")


def partition_case():
    with netns.Pair(partitions=True) as pair:
        probe = Probe(pair)
        check(None not in probe.round_trips(3, 1.0), "the link loses datagrams before a partition")
        check(probe.ask("tcp-open") == "open", "no TCP connection")
        check(probe.ask("tcp-send before") == "sent" and probe.ask("tcp-recv 5") == "before",
              "the TCP connection echoes nothing")
        pair.partition()
        check(probe.round_trips(3, 0.5) == [None] * 3, "datagrams cross a partition")
        check(probe.ask("tcp-send during") == "sent", "the TCP connection refused to send")
        check(probe.ask("tcp-recv 1.5") == "none", "a TCP line crossed the partition")
        pair.heal()
        check(None not in probe.round_trips(3, 1.0), "datagrams still lost after healing")
        # TCP retransmits what the partition held, at its back-off's pace.
        check(probe.ask("tcp-recv 15") == "during", "the line sent during the partition was lost")


CASES = {"delay": delay_case, "partition": partition_case}


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in CASES:
        sys.exit(f"usage: {sys.argv[0]} {'|'.join(CASES)}")
    name = sys.argv[1]
    reason = netns.unavailable_reason(delay=name == "delay", partition=name == "partition")
    if reason:
        print(f"SKIP: {reason}")
        return netns.SKIP
    started = time.monotonic()
    try:
        CASES[name]()
    except Failure as failure:
        print(f"FAIL {name}: {failure}")
        return 1
    print(f"PASS {name} ({time.monotonic() - started:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
