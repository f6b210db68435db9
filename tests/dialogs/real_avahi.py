"""Runs a test program against a real avahi daemon, started for it alone:
in a network namespace of its own (loopback only, so nothing is announced
beyond this machine), with /run of its own, on a D-Bus daemon of its own
that the program takes for the system bus.

  real_avahi.py TEST_PROGRAM

Exits 77 (skipped) where avahi-daemon, dbus-daemon or namespaces are not
to be had, else with the program's status."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77

BUS_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "private_bus.conf")

AVAHI_CONFIG = """[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
"""

INSIDE = "--inside-namespace"


def skip(reason):
    print("skipped: " + reason)
    sys.exit(SKIP)


def outside(program):
    tools = ["avahi-daemon", "dbus-daemon", "unshare", "ip"]
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        skip("not installed: " + ", ".join(missing))
    probe = subprocess.run(["unshare", "--net", "--mount", "true"], capture_output=True)
    if probe.returncode != 0:
        skip("no network namespace to be had: " + probe.stderr.decode(errors="replace").strip())
    command = ["unshare", "--net", "--mount", sys.executable, os.path.abspath(__file__), INSIDE, program]
    return subprocess.run(command, timeout=120).returncode


def wait_for_address(daemon, deadline):
    line = daemon.stdout.readline().decode().strip()
    if not line or time.monotonic() > deadline:
        raise RuntimeError("dbus-daemon gave no address")
    return line


def inside(program):
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    subprocess.run(["ip", "link", "set", "lo", "multicast", "on"], check=True)
    # The daemon's pid file and socket go to a /run of this namespace alone.
    subprocess.run(["mount", "-t", "tmpfs", "zwack-run", "/run"], check=True)
    with tempfile.TemporaryDirectory() as folder:
        bus_config = os.path.join(folder, "bus.conf")
        with open(BUS_CONFIG, encoding="utf-8") as model, open(bus_config, "w", encoding="utf-8") as f:
            f.write(model.read().replace("{folder}", folder))
        avahi_config = os.path.join(folder, "avahi.conf")
        with open(avahi_config, "w", encoding="utf-8") as f:
            f.write(AVAHI_CONFIG)

        bus = subprocess.Popen(["dbus-daemon", "--config-file=" + bus_config, "--nofork", "--nopidfile",
                                "--print-address=1"], stdout=subprocess.PIPE)
        avahi = None
        try:
            address = wait_for_address(bus, time.monotonic() + 10)
            environment = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=address, ZWACK_REAL_AVAHI="1")
            avahi_log = open(os.path.join(folder, "avahi.log"), "w+", encoding="utf-8")
            avahi = subprocess.Popen(["avahi-daemon", "-f", avahi_config, "--no-drop-root", "--no-chroot",
                                      "--no-rlimits", "--no-proc-title"], env=environment,
                                     stdout=avahi_log, stderr=subprocess.STDOUT)
            status = subprocess.run([program], env=environment, timeout=90).returncode
            if status != 0:
                avahi_log.seek(0)
                print("avahi-daemon said:\n" + avahi_log.read())
            return status
        finally:
            for daemon in (avahi, bus):
                if daemon is not None:
                    daemon.terminate()
                    try:
                        daemon.wait(timeout=10)
                    except subprocess.TimeoutExpired:
                        daemon.kill()
                        daemon.wait()


def main():
    if len(sys.argv) == 3 and sys.argv[1] == INSIDE:
        return inside(sys.argv[2])
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    return outside(sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
