#!/usr/bin/env python3
"""Another program on this machine that hammers the game's sockets.

  socket_storm.py connections PORT COUNT    COUNT connection attempts on
      127.0.0.1:PORT, up to 64 at a time; each one that gets through is
      closed at once, sent a little garbage, reset, or held to the batch's end
  socket_storm.py flood PORT MEGABYTES      connects to 127.0.0.1:PORT and
      sends MEGABYTES of garbage
  socket_storm.py listen-flood PORT MEGABYTES   listens on 127.0.0.1:PORT,
      prints "ready", and floods the first connection it accepts

Only the loopback address is ever used. Each mode ends by itself: after
its count, or at the deadline, which fails it (exit 1) since it means the
game stopped taking connections or reading. One line of figures is printed.
"""

import errno
import os
import selectors
import socket
import struct
import sys
import time

HOST = "127.0.0.1"
DEADLINE_SECONDS = 240
BATCH = 64
CONNECT_WAIT_SECONDS = 2.0
CHUNK = os.urandom(64 * 1024)


def deadline_passed(start):
    return time.monotonic() - start > DEADLINE_SECONDS


def connections(port, count):
    start = time.monotonic()
    figures = {"attempts": 0, "connected": 0, "refused": 0, "reset": 0, "other": 0}
    while figures["attempts"] < count:
        if deadline_passed(start):
            print("deadline passed", figures)
            return 1
        batch = []
        for _ in range(min(BATCH, count - figures["attempts"])):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.setblocking(False)
            figures["attempts"] += 1
            code = s.connect_ex((HOST, port))
            if code in (0, errno.EINPROGRESS):
                batch.append(s)
            else:
                figures["refused" if code == errno.ECONNREFUSED else "other"] += 1
                s.close()
        held = []
        with selectors.DefaultSelector() as selector:
            for s in batch:
                selector.register(s, selectors.EVENT_WRITE)
            waiting = len(batch)
            until = time.monotonic() + CONNECT_WAIT_SECONDS
            while waiting and time.monotonic() < until:
                for key, _ in selector.select(timeout=0.1):
                    s = key.fileobj
                    selector.unregister(s)
                    waiting -= 1
                    code = s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR)
                    if code != 0:
                        figures["refused" if code == errno.ECONNREFUSED else "other"] += 1
                        s.close()
                        continue
                    figures["connected"] += 1
                    way = figures["connected"] % 4
                    try:
                        if way == 1:
                            s.send(CHUNK[:100])
                        elif way == 2:
                            # Closing with a zero linger resets the connection.
                            s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                        elif way == 3:
                            held.append(s)
                            continue
                    except OSError:
                        figures["reset"] += 1
                    s.close()
            for key in list(selector.get_map().values()):
                figures["other"] += 1
                key.fileobj.close()
        for s in held:
            s.close()
    print(" ".join(f"{name} {value}" for name, value in figures.items()))
    return 0 if figures["connected"] > 0 else 1


def send_all(s, megabytes, start):
    total = megabytes * 1024 * 1024
    sent = 0
    s.settimeout(5)
    while sent < total:
        if deadline_passed(start):
            print(f"deadline passed: sent {sent} bytes")
            return 1
        try:
            sent += s.send(CHUNK[: min(len(CHUNK), total - sent)])
        except socket.timeout:
            continue
        except OSError as error:
            print(f"connection lost after {sent} bytes: {error}")
            return 1
    s.shutdown(socket.SHUT_WR)
    print(f"sent {sent} bytes")
    return 0


def flood(port, megabytes):
    start = time.monotonic()
    with socket.create_connection((HOST, port), timeout=10) as s:
        return send_all(s, megabytes, start)


def listen_flood(port, megabytes):
    start = time.monotonic()
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as server:
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        server.bind((HOST, port))
        server.listen(1)
        server.settimeout(DEADLINE_SECONDS)
        print("ready", flush=True)
        try:
            connection, _ = server.accept()
        except socket.timeout:
            print("nobody connected")
            return 1
        with connection:
            return send_all(connection, megabytes, start)


def main(argv):
    if len(argv) != 4 or argv[1] not in ("connections", "flood", "listen-flood"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, port, amount = argv[1], int(argv[2]), int(argv[3])
    if mode == "connections":
        return connections(port, amount)
    if mode == "flood":
        return flood(port, amount)
    return listen_flood(port, amount)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
