#!/usr/bin/env python3
"""Checks the fake peer before the network cases trust it: its CPace
against the test vectors of draft-irtf-cfrg-cpace-21 (appendices A.1 and
B.3, CPACE-RISTR255-SHA512), its key-confirmation tags and link keys
against values worked apart from it with openssl, its lines and sealed
frames, and a pairing of two fake peers over loopback with the right code
and a wrong one.

    check_fake_peer.py      exit 0 on success, 1 on a failure"""

import os
import socket
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import fake_peer as fp  # noqa: E402


def h(text):
    return bytes.fromhex("".join(text.split()))


# Appendix B.3 of the draft.
PRS = b"Password"
CI = h("0b415f696e69746961746f720b425f726573706f6e646572")
SID = h("7e4b4791d6a8ef019b936c79fb7f2c57")
GENERATOR_STRING = h("""
    11435061636552697374726574746f3235350850617373776f726464
    00000000000000000000000000000000000000000000000000000000
    00000000000000000000000000000000000000000000000000000000
    00000000000000000000000000000000000000000000000000000000
    00000000000000000000000000000000180b415f696e69746961746f
    720b425f726573706f6e646572107e4b4791d6a8ef019b936c79fb7f
    2c57""")
HASH_RESULT = h("""
    da6d3ddc8802fca9058755ffd3ebde08a9c2c74945901a258482a288
    b6663af06bf645c93cd1c51512307199c80e84908916d983b34af772
    05f90851a657ee27""")
G = h("222b6b195fe84b1652badb6f6a3ae3d24341e7306967f0b8115b40d5698c7e56")
ADA, ADB = b"ADa", b"ADb"
YA_SCALAR = h("da3d23700a9e5699258aef94dc060dfda5ebb61f02a5ea77fad53f4ff0976d08")
YA = h("d6bac480f2c386c394efc7c47adb9925dcd2630b64f240c50f8d0eec482b9157")
YB_SCALAR = h("d2316b454718c35362d83d69df6320f38578ed5984651435e2949762d900b80d")
YB = h("3ea7e0b19560d7c0b0f5734f63b955286dfa8232b5ebe63324e2d9e7433f7258")
K = h("80b69a8a76457ab6a4d7f887a4bf6b55a2f80ac19c333f917a05fc9887c8b40f")
ISK_IR = h("""
    b69effbf61b51d56401c0f65601abe428de8206feaaf0e32198896dc
    ae7b35cd2b38950a39dfd5d4a79164614c2984f7daa460b588c1e80c
    3fa2068af7900447""")
# B.3.10 and B.3.11.
MULT_S = h("7cd0e075fa7955ba52c02759a6c90dbbfc10e6d40aea8d283e407d88cf538a05")
MULT_X = h("2c3c6b8c4f3800e7aef6864025b4ed79bd599117e427c41bd47d93d654b4a51c")
MULT_SX = h("7c13645fe790a468f62c39beb7388e541d8405d1ade69d1778c5fe3e7f6b600e")
INVALID_Y1 = h("2b3c6b8c4f3800e7aef6864025b4ed79bd599117e427c41bd47d93d654b4a51c")
NEUTRAL = bytes(32)

# Worked with openssl from the draft's sid, ISK and shares:
#   mac_key = printf 'CPaceMac' <sid> <ISK> | openssl dgst -sha512
#   Ta = printf 20<Ya>03414461 | openssl dgst -sha512 -mac HMAC -macopt hexkey:<mac_key>
#   Tb = the same over 20<Yb>03414462
#   keys: printf '<label>' | openssl mac -macopt hexkey:<ISK> -macopt size:32 BLAKE2BMAC
MAC_KEY = h("""
    26cef0ae277a6b25bb1ad7e3ca83ce2cd8f4341669dde058314a6a73d5fff55e
    09872d5546058d1d9374ee0363d4ec9aecb9b1beb2e50d30f122ad8e5056b413""")
TA = h("""
    30478d28d83ae3b214295e91f4a3eb62999a8ed94575075db4a7d3bc3e4d26f1
    6c51adba12dc7771372637a46b5134e0937cddd7d820bfdd83be335e339eb57a""")
TB = h("""
    e927a7da291676f8878caae9cb70407d2f14117e6f9ff9adcfda797c4bcf2bd2
    fefd2ca3f2ddcce81b7386996c895b2f359010cc92069d5ff4ad49a977de79a6""")
HOST_TO_JOINER = h("4cafeb6eea8ead323b5a7acb5a2edcaf6724deb8ac3559f23c37594ca67994d6")
JOINER_TO_HOST = h("27287f459a50ee0d27e31b83bc6f31256cbca820e9b5e43dfdba215062b09bc6")
MATCH_KEY = h("1bc0857e9bb01ba763e89b0d6c63b23853ef6f8bf7bb196283b6714164b0d54e")


class StringHelpers(unittest.TestCase):
    """Appendix A.1."""

    def test_prepend_len(self):
        self.assertEqual(fp.prepend_len(b""), h("00"))
        self.assertEqual(fp.prepend_len(b"1234"), h("0431323334"))
        self.assertEqual(fp.prepend_len(bytes(range(127))), h("7f") + bytes(range(127)))
        self.assertEqual(fp.prepend_len(bytes(range(128))), h("8001") + bytes(range(128)))

    def test_lv_cat(self):
        self.assertEqual(fp.lv_cat(b"1234", b"5", b"", b"678"), h("043132333401350003363738"))


class CPaceVectors(unittest.TestCase):
    """Appendix B.3: ristretto255 with SHA-512."""

    def test_generator(self):
        self.assertEqual(fp.generator_string(fp.CPACE_DSI, PRS, CI, SID), GENERATOR_STRING)
        self.assertEqual(fp.sha512(GENERATOR_STRING), HASH_RESULT)
        self.assertEqual(fp.calculate_generator(PRS, CI, SID), G)

    def test_shares(self):
        self.assertEqual(fp.share_of(YA_SCALAR, PRS, CI, SID), YA)
        self.assertEqual(fp.share_of(YB_SCALAR, PRS, CI, SID), YB)

    def test_secret_point_both_ways(self):
        self.assertEqual(fp.scalar_mult_vfy(YA_SCALAR, YB), K)
        self.assertEqual(fp.scalar_mult_vfy(YB_SCALAR, YA), K)

    def test_isk_initiator_responder(self):
        self.assertEqual(fp.isk_initiator_responder(K, SID, YA, ADA, YB, ADB), ISK_IR)

    def test_scalar_mult(self):
        self.assertEqual(fp.scalar_mult_vfy(MULT_S, MULT_X), MULT_SX)

    def test_invalid_points_end_the_exchange(self):
        self.assertIsNone(fp.scalar_mult_vfy(MULT_S, INVALID_Y1))
        self.assertIsNone(fp.scalar_mult_vfy(MULT_S, NEUTRAL))


class Confirmation(unittest.TestCase):
    """The draft's suggested key confirmation (its 10.4) with HMAC-SHA-512,
    and the link keys, on the draft's ISK."""

    def test_mac_key(self):
        self.assertEqual(fp.mac_key(SID, ISK_IR), MAC_KEY)

    def test_tags(self):
        self.assertEqual(fp.initiator_tag(ISK_IR, SID, YA, ADA), TA)
        self.assertEqual(fp.responder_tag(ISK_IR, SID, YB, ADB), TB)

    def test_link_keys(self):
        self.assertEqual(fp.link_keys(ISK_IR), (HOST_TO_JOINER, JOINER_TO_HOST, MATCH_KEY))


class SealedFrames(unittest.TestCase):
    """What the peer tampers with must be what a receiver refuses."""

    def pair_of_peers(self):
        left, right = socket.socketpair()
        a, b = fp.Peer(left), fp.Peer(right)
        key_ab, key_ba = os.urandom(32), os.urandom(32)
        sealing_a, sealing_b = fp.SealingStream(key_ab), fp.SealingStream(key_ba)
        a.sealed(sealing_a, key_ba, sealing_b.header)
        b.sealed(sealing_b, key_ab, sealing_a.header)
        return a, b

    def test_frames_carry_messages_in_order(self):
        a, b = self.pair_of_peers()
        with a, b:
            for n in range(3):
                a.send({"m": "ping", "n": n})
            self.assertEqual([b.receive(2)["n"] for _ in range(3)], [0, 1, 2])
            b.send({"m": "digest", "n": 7, "digest": "00ff00ff00ff00ff"})
            self.assertEqual(a.receive(2)["digest"], "00ff00ff00ff00ff")

    def test_frame_shape(self):
        a, b = self.pair_of_peers()
        with a, b:
            frame = a.frame_of({"m": "ping"})
            self.assertEqual(int.from_bytes(frame[:2], "big"), len(frame) - 2)
            self.assertEqual(len(frame) - 2, len(b'{"m":"ping"}') + fp.SEAL_OVERHEAD)

    def test_every_tamper_is_refused(self):
        # What opens before the receiver refuses a frame, frame 1 tampered.
        opens_before = {"flip": [0], "drop": [0], "replay": [0, 1], "hold": [0]}
        for tamper, expected in opens_before.items():
            with self.subTest(tamper=tamper):
                a, b = self.pair_of_peers()
                with a, b:
                    a.send({"m": "ping", "n": 0})
                    a.send({"m": "ping", "n": 1}, tamper=tamper)
                    a.send({"m": "ping", "n": 2})
                    opened = []
                    with self.assertRaisesRegex(AssertionError, "did not open"):
                        while len(opened) < 3:
                            opened.append(b.receive(2)["n"])
                    self.assertEqual(opened, expected)


class Lines(unittest.TestCase):
    def test_compact_object_with_its_end(self):
        line = fp.line_of({"m": "digest", "n": 3, "digest": "00ff00ff00ff00ff"})
        self.assertEqual(line, b'{"m":"digest","n":3,"digest":"00ff00ff00ff00ff"}\n')

    def test_hello_shape(self):
        message = fp.hello("joiner", "1.0.0", "84da9d5e0459f40e")
        self.assertEqual(set(message), {"m", "protocol", "role", "version", "core", "nonce"})
        self.assertEqual(message["protocol"], 2)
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
    """Two fake peers over loopback: the host speaks first, as the game
    does, and each side checks the other's tag."""

    def pair(self, host_code, joiner_code):
        server = socket.create_server(("127.0.0.1", 0))
        port = server.getsockname()[1]
        outcome = {}

        def host():
            server.settimeout(5)
            sock, _ = server.accept()
            with fp.Peer(sock) as peer:
                shake = fp.Handshake(peer, "host", host_code, version="1.0.0",
                                     core="84da9d5e0459f40e", speak_first=True)
                result = shake.pair()
                outcome["host"] = result
                if result is None:
                    outcome["host said"] = peer.receive(5)
                    peer.send({"m": "start", "match": "ab" * 16, "from": 0})

        thread = threading.Thread(target=host)
        thread.start()
        try:
            with fp.Peer.connect("127.0.0.1", port) as peer:
                shake = fp.Handshake(peer, "joiner", joiner_code)
                result = shake.pair()
                self.assertEqual(shake.ours["version"], "1.0.0")
                self.assertEqual(shake.ours["core"], "84da9d5e0459f40e")
                if result is None:
                    peer.send({"m": "join", "match": "", "next": 0})
                    outcome["joiner heard"] = peer.receive(5)
                else:
                    try:
                        peer.receive(5)
                    except fp.Closed:
                        pass
        finally:
            thread.join(10)
            server.close()
        return result, outcome

    def test_right_code_pairs_both_and_seals(self):
        result, outcome = self.pair("123456", "123456")
        self.assertIsNone(result)
        self.assertIsNone(outcome["host"])
        self.assertEqual(outcome["host said"]["m"], "join")
        self.assertEqual(outcome["joiner heard"]["m"], "start")

    def test_wrong_code_is_refused_in_words(self):
        result, outcome = self.pair("123456", "654321")
        # The joiner checks the host's tag first: it is the one to say so.
        self.assertEqual(result["m"], "refuse")
        self.assertIn("wrong pairing code", result["reason"])


if __name__ == "__main__":
    unittest.main()
