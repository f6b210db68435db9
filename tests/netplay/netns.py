"""Two network namespaces the test makes for itself, joined by one link, and
always torn down again: every process left in them is killed by its id and
the namespaces are deleted, on success, failure or a signal alike.

    with netns.Pair(delay_ms=100, jitter_ms=25) as pair:
        server = pair.start(pair.ns_b, ["python3", "serve.py", pair.address_b])
        pair.partition()   # nothing crosses the link, either way
        pair.heal()

Each side has one address on a private /24 that exists only inside these
namespaces; neither has a route anywhere else, so nothing can leave them.
Without a delay the link is a veth pair. With one, each side's veth ends in a
third namespace, on a bridge with a tap device, and the two taps are joined
by a VDE hub and a wirefilter that holds every frame for the delay (in each
direction, so the round trip is twice it) with a random variation of the
jitter. A partition is an nftables table on each side dropping everything that
comes in on its end of the link; healing deletes the tables, so the
connections that outlived it carry on."""

import itertools
import os
import shutil
import signal
import subprocess
import tempfile
import time

# ctest's SKIP_RETURN_CODE for every netplay case.
SKIP = 77

SUBNET = "10.77.0"
ADDRESS_A = f"{SUBNET}.1"
ADDRESS_B = f"{SUBNET}.2"

_counter = itertools.count()


class Unavailable(Exception):
    """This machine cannot make the namespaces: the case is skipped."""


def _run(args, timeout=15, check=True):
    result = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    if check and result.returncode != 0:
        raise RuntimeError(f"{' '.join(args)} failed: {result.stderr.strip()}")
    return result


def unavailable_reason(delay=False, partition=False):
    """Why the namespaces cannot be made here, or None."""
    if os.geteuid() != 0:
        return "not root: network namespaces need it"
    tools = ["ip"] + (["vde_switch", "wirefilter"] if delay else []) + (["nft"] if partition else [])
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        return f"missing {', '.join(missing)}"
    probe = f"e-probe{os.getpid()}"
    try:
        made = _run(["ip", "netns", "add", probe], check=False)
    except (OSError, subprocess.TimeoutExpired) as error:
        return f"ip netns is unavailable: {error}"
    if made.returncode != 0:
        return f"ip netns is unavailable: {made.stderr.strip()}"
    _run(["ip", "netns", "del", probe], check=False)
    return None


class Pair:
    """Namespaces ns_a and ns_b with addresses address_a and address_b."""

    def __init__(self, delay_ms=0, jitter_ms=0, partitions=False):
        tag = f"{os.getpid()}x{next(_counter)}"
        self.ns_a = f"e-a{tag}"
        self.ns_b = f"e-b{tag}"
        self.ns_wire = f"e-w{tag}" if delay_ms else None
        self.address_a = ADDRESS_A
        self.address_b = ADDRESS_B
        self.delay_ms = delay_ms
        self.jitter_ms = jitter_ms
        self.partitions = partitions
        self.partitioned = False
        self._made = []
        self._started = []
        self._tmp = None

    # --- making and unmaking ----------------------------------------------

    def __enter__(self):
        reason = unavailable_reason(delay=bool(self.delay_ms), partition=self.partitions)
        if reason:
            raise Unavailable(reason)
        if signal.getsignal(signal.SIGTERM) in (signal.SIG_DFL, None):
            # A timeout's SIGTERM unwinds through __exit__.
            signal.signal(signal.SIGTERM, _exit_on_signal)
        try:
            self._make()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *_):
        self.close()

    def _add_namespace(self, name):
        _run(["ip", "netns", "add", name])
        self._made.append(name)
        self.ip(name, "link", "set", "lo", "up")

    def ip(self, ns, *args):
        return _run(["ip", "-n", ns, *args])

    def _make(self):
        self._add_namespace(self.ns_a)
        self._add_namespace(self.ns_b)
        if self.ns_wire is None:
            self.ip(self.ns_a, "link", "add", "zp0", "type", "veth", "peer", "name", "zp0",
                    "netns", self.ns_b)
        else:
            self._make_delayed_wire()
        for ns, address in ((self.ns_a, self.address_a), (self.ns_b, self.address_b)):
            self.ip(ns, "addr", "add", f"{address}/24", "dev", "zp0")
            self.ip(ns, "link", "set", "zp0", "up")
        self._wait_reachable()

    def _make_delayed_wire(self):
        """zp0 (A) - veth - bridge + tap A - VDE hub - wirefilter - tap B +
        bridge - veth - zp0 (B), the middle in its own namespace."""
        wire = self.ns_wire
        self._add_namespace(wire)
        self._tmp = tempfile.mkdtemp(prefix="zwack-wire-")
        for side, ns in (("a", self.ns_a), ("b", self.ns_b)):
            self.ip(wire, "link", "add", f"v{side}", "type", "veth", "peer", "name", "zp0",
                    "netns", ns)
            self.ip(wire, "tuntap", "add", f"tap{side}", "mode", "tap")
            self.ip(wire, "link", "add", f"br{side}", "type", "bridge")
            for device in (f"v{side}", f"tap{side}"):
                self.ip(wire, "link", "set", device, "master", f"br{side}")
                self.ip(wire, "link", "set", device, "up")
            self.ip(wire, "link", "set", f"br{side}", "up")
        hub = os.path.join(self._tmp, "hub")
        delay = f"{self.delay_ms}+{self.jitter_ms}" if self.jitter_ms else f"{self.delay_ms}"
        # The filter reads commands on its standard input: an endless sleep
        # keeps it open and silent.
        for name, command in (
                ("vde_switch", ["vde_switch", "--daemon", "--hub", "--tap", "tapa", "--sock", hub]),
                ("wirefilter", ["setsid", "-f", "sh", "-c",
                                f"sleep infinity | wirefilter -v {hub}:tap://tapb -d {delay}"])):
            with open(os.path.join(self._tmp, f"{name}.log"), "wb") as log:
                subprocess.run(self.exec_args(wire, command), stdin=subprocess.DEVNULL,
                               stdout=log, stderr=subprocess.STDOUT, check=True, timeout=15)

    def _wait_reachable(self, timeout=20):
        """Until a datagram crosses both ways: the switch and the filter take
        a moment to attach, and bridges to start forwarding."""
        deadline = time.monotonic() + timeout
        # ICMP "port unreachable" from B is the answer: it proves both ways.
        script = ("import socket,sys\n"
                  "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n"
                  "s.settimeout(1.5)\n"
                  f"s.connect(('{self.address_b}',9))\n"
                  "s.send(b'x')\n"
                  "try:\n s.recv(1)\nexcept ConnectionRefusedError:\n sys.exit(0)\n"
                  "except OSError:\n sys.exit(1)\n")
        while time.monotonic() < deadline:
            result = subprocess.run(self.exec_args(self.ns_a, ["python3", "-c", script]),
                                    capture_output=True, timeout=10)
            if result.returncode == 0:
                return
            time.sleep(0.2)
        raise RuntimeError("the link between the namespaces never carried a packet")

    def close(self):
        for proc in self._started:
            _stop(proc)
        self._started.clear()
        for ns in reversed(self._made):
            # Whatever still runs there (the switch, the filter, a game
            # started by hand) ends with its namespace.
            pids = _run(["ip", "netns", "pids", ns], check=False).stdout.split()
            for pid in pids:
                try:
                    os.kill(int(pid), signal.SIGKILL)
                except (ProcessLookupError, ValueError):
                    pass
            _run(["ip", "netns", "del", ns], check=False)
        self._made.clear()
        if self._tmp:
            shutil.rmtree(self._tmp, ignore_errors=True)
            self._tmp = None

    # --- using ------------------------------------------------------------

    @staticmethod
    def exec_args(ns, args):
        """A command line that runs `args` inside namespace `ns`."""
        return ["ip", "netns", "exec", ns, *args]

    def start(self, ns, args, **popen):
        """A process in namespace `ns`, stopped with the pair at the latest."""
        proc = subprocess.Popen(self.exec_args(ns, args), **popen)
        self._started.append(proc)
        return proc

    def partition(self):
        """Nothing crosses the link, either way: each side drops what comes
        in on its end, as a cable cut would (dropping what goes out would
        fail the sender's calls at once, which no real network does)."""
        rules = ("table inet zwack_partition {\n"
                 " chain input { type filter hook input priority -100; iifname \"zp0\" drop; }\n"
                 "}\n")
        for ns in (self.ns_a, self.ns_b):
            subprocess.run(self.exec_args(ns, ["nft", "-f", "-"]), input=rules, text=True,
                           check=True, capture_output=True, timeout=15)
        self.partitioned = True

    def heal(self):
        for ns in (self.ns_a, self.ns_b):
            _run(self.exec_args(ns, ["nft", "delete", "table", "inet", "zwack_partition"]))
        self.partitioned = False


def _exit_on_signal(*_):
    raise SystemExit(1)


def _stop(proc):
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
