#!/usr/bin/env python3
"""Checks the fake peer before the network cases trust it: its proofs
against worked HMAC-SHA-256 values (computed apart from it, with openssl
dgst -sha256 -hmac), its lines, and a handshake of two fake peers over
loopback, with the right code and a wrong one.

    check_fake_peer.py      exit 0 on success, 1 on a failure"""

import os
import socket
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fake_peer as fp  # noqa: E402

HOST_NONCE = "00112233445566778899aabbccddeeff"
JOINER_NONCE = "ffeeddccbbaa99887766554433221100"


class Proofs(unittest.TestCase):
    def test_worked_values(self):
        # printf 'zwackpliff-pair-1\njoiner\n<host nonce>\n<joiner nonce>' |
        #     openssl dgst -sha256 -hmac 123456
        self.assertEqual(fp.proof("123456", "joiner", HOST_NONCE, JOINER_NONCE),
                         "e7fe7237bf13ed0c81d72ad1a53d23e08f768761a9f087d196ad306b95e6c1d6")
        self.assertEqual(fp.proof("123456", "host", HOST_NONCE, JOINER_NONCE),
                         "0abe82bab2fdd3c739f9bf220101f5a54a4c6529d946c040debc1c87f60cd5b4")

    def test_every_input_counts(self):
        base = fp.proof("123456", "joiner", HOST_NONCE, JOINER_NONCE)
        for changed in (("123457", "joiner", HOST_NONCE, JOINER_NONCE),
                        ("123456", "host", HOST_NONCE, JOINER_NONCE),
                        ("123456", "joiner", JOINER_NONCE, HOST_NONCE)):
            self.assertNotEqual(fp.proof(*changed), base, changed)


class Lines(unittest.TestCase):
    def test_compact_object_with_its_end(self):
        line = fp.line_of({"m": "digest", "n": 3, "digest": "00ff00ff00ff00ff"})
        self.assertEqual(line, b'{"m":"digest","n":3,"digest":"00ff00ff00ff00ff"}\n')

    def test_hello_shape(self):
        message = fp.hello("joiner", "1.0.0", "84da9d5e0459f40e")
        self.assertEqual(set(message), {"m", "protocol", "role", "version", "core", "nonce"})
        self.assertRegex(message["nonce"], "^[0-9a-f]{32}$")
        self.assertNotEqual(message["nonce"], fp.hello("joiner", "1.0.0", "0" * 16)["nonce"])

    def test_other_core_differs_in_every_digit(self):
        core = "84da9d5e0459f40e"
        other = fp.other_core(core)
        self.assertRegex(other, "^[0-9a-f]{16}$")
        self.assertTrue(all(a != b for a, b in zip(core, other)))

    def test_reader_refuses_a_long_line(self):
        left, right = socket.socketpair()
        with left, right:
            right.sendall(b"{" + b"x" * fp.MAX_LINE + b"}\n")
            with self.assertRaises(AssertionError):
                fp.Peer(left).receive(timeout=2)


class Pairing(unittest.TestCase):
    """A fake host on loopback, as a real one would answer."""

    def pair(self, host_code, joiner_code):
        server = socket.create_server(("127.0.0.1", 0))
        port = server.getsockname()[1]
        outcome = {}

        def host():
            server.settimeout(5)
            sock, _ = server.accept()
            with fp.Peer(sock) as peer:
                shake = fp.Handshake(peer, "host", host_code)
                # The host speaks first here, as the game does.
                shake.ours = fp.hello("host", "1.0.0", "84da9d5e0459f40e")
                peer.send(shake.ours)
                shake.theirs = peer.receive(5)
                answer, _ = peer.receive_until(("prove",), 5)
                if answer["mac"] != shake.their_proof():
                    peer.send({"m": "refuse", "reason": "wrong pairing code"})
                    outcome["host"] = "refused"
                    return
                peer.send({"m": "prove", "mac": shake.our_proof()})
                outcome["host"] = "paired"

        thread = threading.Thread(target=host)
        thread.start()
        try:
            with fp.Peer.connect("127.0.0.1", port) as peer:
                shake = fp.Handshake(peer, "joiner", joiner_code)
                result = shake.pair()
                self.assertEqual(shake.ours["version"], "1.0.0")
                self.assertEqual(shake.ours["core"], "84da9d5e0459f40e")
        finally:
            thread.join(10)
            server.close()
        return result, outcome.get("host")

    def test_right_code_pairs_both(self):
        self.assertEqual(self.pair("123456", "123456"), (None, "paired"))

    def test_wrong_code_is_refused_in_words(self):
        result, host = self.pair("123456", "654321")
        self.assertEqual(host, "refused")
        self.assertEqual(result, {"m": "refuse", "reason": "wrong pairing code"})


if __name__ == "__main__":
    unittest.main()
