#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/.

The seeds are committed; run this again only to change them. Each seed is
one case worth starting from: the edge entries of a shot, entries that are
no numbers, shots that blast craters on craters, shots that win rounds. Files named found_* are inputs the fuzzers found
themselves (found_off_the_playfield: a ball that leaves the 16-bit range);
they are kept as they came and this script leaves them alone.
"""

import pathlib
import struct

corpus = pathlib.Path(__file__).resolve().parent / "corpus"

NUMBER_SEEDS = {
    "whole": b"45",
    "blanks_around": b"  -12.5e3 \t",
    "below_angle": b"19",
    "above_angle": b"90.5",
    "empty": b"",
    "letters": b"abc",
    "trailing_letters": b"45abc",
    "blank_inside": b"4 5",
    "line_feed": b"\n7\t.\n5",
    "overflow": b"1e400",
    "underflow": b"1e-400",
    "subnormal": b"4.9406564584124654e-324",
    "largest": b"1.7976931348623157e308",
    "long_mantissa": b"123456789012345678901234567890.000000000000001",
    "many_zeros": b"0.0000000000000000000000000000000000000001e40",
    "negative_zero": b"-0",
    "point_only": b".",
    "half": b".5",
    "point_after": b"5.",
    "bare_exponent": b"1e",
    "exponent_sign": b"2E-",
    "huge_exponent": b"1e99999999999999999999",
    "signs": b"+-3",
    "nul_inside": b"12\x003",
    "number_text_form": b"13.3333333333333",
    "exponent_form": b"1E+15",
    "double_bits_pi": struct.pack("<d", 3.1415) + b"7",
    "double_bits_nan": struct.pack("<Q", 0x7FF8000000000001),
}

# A round's 35 draws: 24-bit little-endian k, for k / 2^24.
def draws(*values):
    out = b""
    for i in range(35):
        v = values[i % len(values)]
        k = min(int(v * (1 << 24)), (1 << 24) - 1)
        out += k.to_bytes(3, "little")
    return out

ENTER_ANGLE, ENTER_VELOCITY, BUTTON = 0, 1, 2
NO_EVENT, NEW_ROUND, NEW_ROUND_AND_SHOT = 0, 2, 3

def shot(angle, velocity, trigger=BUTTON, event=NO_EVENT, at_yield=0, second=None):
    out = bytes([trigger, event, at_yield]) + angle + b"\0" + velocity + b"\0"
    if event == NEW_ROUND_AND_SHOT:
        out += second[0] + b"\0" + second[1] + b"\0"
    return out

def run(field, shots):
    return bytes([len(shots) - 1]) + field + b"".join(shots)

MIDDLE = draws(0.5)
LOW = draws(0.25)
EDGES = draws(0.0, 1 - 2 ** -24)
ZEROS = draws(0.0)
TOPS = draws(1 - 2 ** -24)

SHOT_SEEDS = {
    "edge_entries": run(MIDDLE, [shot(b"20", b"50"), shot(b"20", b"50")]),
    "corrected_entries": run(MIDDLE, [shot(b"19", b"4.9", ENTER_ANGLE), shot(b"90.5", b"", ENTER_VELOCITY)]),
    "letters": run(LOW, [shot(b"abc", b"xyz"), shot(b"45abc", b"60 km")]),
    "huge_velocity": run(MIDDLE, [shot(b"90", b"1e308"), shot(b"20", b"1e400")]),
    "no_flight": run(EDGES, [shot(b"90", b"5"), shot(b"90", b"5")]),
    "all_zero_draws": run(ZEROS, [shot(b"45", b"60"), shot(b"60", b"45")]),
    "top_draws": run(TOPS, [shot(b"45", b"60"), shot(b"60", b"45")]),
    # Green wins the first round, then green and red both hit the slope that
    # faces them, again and again.
    "craters_on_craters": run(MIDDLE, [shot(b"45", b"30"), shot(b"45", b"55")] * 8),
    # Red starts on this battlefield, and after every round won green
    # shoots first: red wins, green wins, green misses, red wins again.
    "rounds_won": run(MIDDLE, [shot(b"25", b"88"), shot(b"45", b"55"), shot(b"45", b"90")] * 3),
    "new_in_flight": run(MIDDLE, [shot(b"45", b"60", BUTTON, NEW_ROUND, 20), shot(b"45", b"55")]),
    "new_and_shot_in_flight": run(
        LOW, [shot(b"45", b"60", ENTER_ANGLE, NEW_ROUND_AND_SHOT, 60, (b"30", b"45")), shot(b"45", b"50")]
    ),
}

# The ball's place in quarter twips; these stand for NaN and the infinities.
NAN, MINUS_INFINITY, INFINITY = -(2 ** 31), -(2 ** 31) + 1, 2 ** 31 - 1

def quarter(v):
    return v if v in (NAN, MINUS_INFINITY, INFINITY) else round(v * 4)

# (red, repeats, x, y) the ball staying put, (red, repeats, x, y, True) the
# ball following its crater.
def strikes(*records):
    out = b""
    for red, repeats, x, y, *follow in records:
        how = (repeats - 1) * 4 + (2 if follow else 0) + red
        out += bytes([how]) + struct.pack("<ii", quarter(x), quarter(y))
    return out

FROM_DRAWS, RISING, ANY_POINTS = 0, 1, 2

def battlefield(*values):
    return bytes([FROM_DRAWS]) + draws(*values)[: 34 * 3]

def cannon(left, top, width, height):
    return struct.pack("<hh", left, top) + bytes([width // 10, height // 10])

GREEN_CANNON = cannon(1000, 4000, 500, 1000)
RED_CANNON = cannon(10000, 5000, 500, 1000)

# A hill of `count` points rising from (first_x, 6000), 30 twips apart.
def rising(count, first_x, peak, step=30, climb=-60):
    out = bytes([RISING]) + struct.pack("<Hhh", count, *peak) + GREEN_CANNON + RED_CANNON
    out += struct.pack("<h", first_x)
    for n in range(count):
        if n > 0:
            out += bytes([step - 1])
        out += struct.pack("<h", 6000 + climb * n)
    return out

def any_points(points, peak):
    out = bytes([ANY_POINTS]) + struct.pack("<Hhh", len(points), *peak) + GREEN_CANNON + RED_CANNON
    return out + b"".join(struct.pack("<hh", x, y) for x, y in points)

# With every draw 0.5 the mountain runs from (4001, 5750) over its summit
# (6521, 3250) to (8622, 5625); green's cannon stands at (2000, 4745), red's
# at (10120, 4635). With every draw 0.25 the summit is (4891, 4375) and red's
# slope runs down to (6632, 5781). The places below lie on the slopes.
IMPACT_SEEDS = {
    "green_slope_again_and_again": battlefield(0.5)
    + strikes((0, 64, 4601, 5411), (0, 64, 5201, 4579), (0, 64, 5801, 3703)),
    "red_slope_again_and_again": battlefield(0.25)
    + strikes((1, 64, 5402, 4646), (1, 64, 6002, 5356), (1, 64, 6602, 5778)),
    "both_sides_at_the_summit": battlefield(0.5)
    + strikes((0, 32, 6371, 3270), (1, 32, 6372, 3270), (0, 32, 6370, 3270.5)),
    "ends_of_the_range": battlefield(0.5)
    + strikes((0, 8, 32767.25, 32767), (1, 8, -32768.5, -32768), (0, 8, -32768.75, 32767.5), (1, 1, 40000, 0)),
    "not_numbers": battlefield(0.5)
    + strikes((0, 1, NAN, 3000), (1, 1, 5000, INFINITY), (0, 1, MINUS_INFINITY, NAN)),
    # The centre of each enemy cannon, then its reach's edge and one beyond.
    "cannons": battlefield(0.5)
    + strikes((0, 1, 10390, 5130), (1, 1, 2262, 5247), (0, 1, 10640, 5380), (1, 1, 2513, 5247)),
    # The ball follows the crater it blasts, 200 down and away each time:
    # craters on craters, on a hill near the end of the 16-bit range until
    # its vertices can move no further, and on red's slope.
    "hill_near_the_edge": rising(120, 28000, (32000, 0)) + strikes((0, 30, 28100, 5800, True)),
    "red_crater_on_crater": battlefield(0.25) + strikes((1, 12, 5402, 4646, True)),
    # Terrains the game never makes: neighbours at one x, x falling, one point.
    "same_x": any_points([(5000, 6000), (5000, 5000), (5200, 4000), (5400, 5000), (5400, 6000)], (5200, 4000))
    + strikes((0, 4, 5000, 5500), (1, 4, 5400, 5500), (0, 2, 5200, 4000)),
    "falling_x": any_points([(7000, 6000), (6000, 5000), (5000, 4000), (4000, 5000)], (5000, 4000))
    + strikes((0, 4, 6500, 5500), (1, 4, 4500, 4500)),
    "one_point": any_points([(6000, 6000)], (6000, 6000)) + strikes((0, 1, 6000, 6000), (1, 1, 1000, 8000)),
}

# Match files: the header the fuzz target expects, then events of every kind.
MATCH_HEADER = b'{"core":"fuzz","file":"zwackpliff-match","format":1,"game":"fuzz"}\n'
MATCH_ROUND = (b'{"digest":"0000000000000001","draws":[' + b",".join([b'"3f000000"'] * 34 + [b'"3f7fffff"'])
               + b'],"event":"round"}\n')
MATCH_EVENTS = (
    b'{"angle":"45","digest":"00000000000000ff","event":"shot","side":"green","velocity":"60"}\n'
    b'{"digest":"0000000000000002","event":"new","flight_step":17}\n'
    b'{"digest":"0000000000000003","event":"new"}\n'
    b'{"digest":"0000000000000004","event":"score","side":"red","text":"12"}\n'
    b'{"angle":"4\\n5","digest":"0000000000000005","event":"shot","side":"red","velocity":"1e999"}\n'
)
MATCH_SEEDS = {
    "header_only": MATCH_HEADER,
    "every_event": MATCH_HEADER + MATCH_ROUND + MATCH_EVENTS,
    "cut_off": MATCH_HEADER + MATCH_ROUND[:60],
    "another_core": MATCH_HEADER.replace(b'"core":"fuzz"', b'"core":"other"') + MATCH_ROUND,
}

# The wire: a first byte for the size of the pieces, then lines as a peer
# sends them, for pairings that know code 000000 (fuzz_wire.cpp). No seed
# pairs (the shares are fresh each run), so the lines after the pairing's
# show what a paired game would refuse in plain.
WIRE_CORE = "0123456789abcdef"
WIRE_HOST_NONCE, WIRE_JOINER_NONCE = "0" * 32, "1" * 32
# ristretto255's generator: a share that is a valid point.
WIRE_SHARE = b"e2f2ae0a6abc4e71a884a961c500515f58e30b6aa582dd8db6a65945e08d2d76"

def wire_hello(role, nonce, core=WIRE_CORE, protocol=2):
    return (b'{"core":"%s","m":"hello","nonce":"%s","protocol":%d,"role":"%s","version":"fuzz"}\n'
            % (core.encode(), nonce.encode(), protocol, role))

WIRE_INPUTS = (
    b'{"input":{"event":"begin"},"m":"input","n":0}\n'
    b'{"input":{"draws":[' + b",".join([b'"3f000000"'] * 34 + [b'"3f7fffff"']) + b'],"event":"round"},"m":"input","n":1}\n'
    b'{"input":{"angle":"45","event":"shot","side":"green","velocity":"60"},"m":"input","n":2}\n'
    b'{"input":{"event":"new"},"m":"input","n":3}\n'
    b'{"m":"stale","seen":2}\n'
    b'{"digest":"00000000000000ff","m":"digest","n":3}\n'
    b'{"m":"closed","n":3}\n'
    b'{"m":"ping"}\n{"m":"bye"}\n'
)
WIRE_SEEDS = {
    # The host's pairing answers these, then refuses the made-up confirm.
    "joiner_lines": b"\x3f" + wire_hello(b"joiner", WIRE_JOINER_NONCE)
        + b'{"m":"offer","match":"","purpose":"pair","share":"' + WIRE_SHARE + b'"}\n'
        + b'{"confirm":"' + b"0" * 128 + b'","m":"confirm","stream":"' + b"0" * 48 + b'"}\n'
        + b'{"m":"join","match":"","next":0}\n'
        + b'{"input":{"angle":"4\\n5","event":"shot","side":"red","velocity":"1e999"},"m":"propose","seen":0}\n',
    "joiner_resumes": b"\x10" + wire_hello(b"joiner", WIRE_JOINER_NONCE)
        + b'{"m":"offer","match":"0123456789abcdef0123456789abcdef","purpose":"resume","share":"' + WIRE_SHARE + b'"}\n',
    # The joiner's offers, then finds these wrong.
    "host_lines": b"\xff" + wire_hello(b"host", WIRE_HOST_NONCE)
        + b'{"confirm":"' + b"0" * 128 + b'","m":"answer","share":"' + WIRE_SHARE + b'","stream":"' + b"0" * 48 + b'"}\n'
        + b'{"from":0,"m":"start","match":"0123456789abcdef0123456789abcdef"}\n' + WIRE_INPUTS,
    "invalid_share": b"\x07" + wire_hello(b"joiner", WIRE_JOINER_NONCE)
        + b'{"m":"offer","match":"","purpose":"pair","share":"' + b"0" * 64 + b'"}\n',
    "other_core": b"\x00" + wire_hello(b"host", WIRE_HOST_NONCE, core="fedcba9876543210", protocol=1),
    "refused": b"\x20" + b'{"busy":true,"m":"refuse","reason":"wrong pairing code"}\n'
        + b'{"m":"failure","reason":"caf\\u00e9","shot":3}\n',
    "line_too_long": b"\xff" + b'{"m":"failure","reason":"' + b"x" * 4100 + b'"}\n',
    "not_messages": b"\x03" + b'\n[]\n{"m":"jump"}\n{"m":"stale","seen":-1}\n\xff\xfe\n{"m":"ping"',
}

# The pairing with someone in the middle (fuzz_pairing.cpp): a byte for
# the joiner's secret, then the middle's steps.
RIGHT_PAIR, WRONG_PAIR, RIGHT_RESUME, WRONG_RESUME = 1, 0, 3, 2
TO_HOST, TO_JOINER = 0, 1
def change(to, where): return bytes([2 + to, where])
def drop(to): return bytes([4 + to])
def back(to, which): return bytes([6 + to, which])
def made_up(to, line): return bytes([8 + to, len(line)]) + line
def close(to): return bytes([10 + to])
AS_IS = bytes([TO_HOST, TO_JOINER, TO_HOST, TO_JOINER, TO_HOST])

PAIRING_SEEDS = {
    "pairs": bytes([RIGHT_PAIR]) + AS_IS,
    "wrong_code": bytes([WRONG_PAIR]) + AS_IS,
    "resumes": bytes([RIGHT_RESUME]) + AS_IS,
    "wrong_key": bytes([WRONG_RESUME]) + AS_IS,
    "offer_changed": bytes([RIGHT_PAIR, TO_HOST, TO_JOINER]) + change(TO_HOST, 9) + bytes([TO_JOINER, TO_HOST]),
    "stream_changed": bytes([RIGHT_PAIR, TO_HOST, TO_JOINER, TO_HOST]) + change(TO_JOINER, 2) + bytes([TO_HOST]),
    "answer_back": bytes([RIGHT_PAIR, TO_HOST, TO_JOINER, TO_HOST]) + back(TO_HOST, 1),
    "offer_back": bytes([RIGHT_PAIR, TO_HOST, TO_JOINER]) + back(TO_JOINER, 1) + bytes([TO_HOST]),
    "confirm_dropped": bytes([RIGHT_PAIR, TO_HOST, TO_JOINER, TO_HOST, TO_JOINER]) + drop(TO_HOST) + close(TO_HOST),
    "closed_after_answer": bytes([WRONG_PAIR, TO_HOST, TO_JOINER, TO_HOST]) + close(TO_HOST),
    "made_up_refusal": bytes([RIGHT_PAIR, TO_HOST, TO_JOINER, TO_HOST])
        + made_up(TO_HOST, b'{"busy":true,"m":"refuse","reason":"no"}') + bytes([TO_JOINER]),
}

# The sealed frames' steps (fuzz_sealed_frames.cpp): the target seals with
# a header of its own, so the seeds say what to seal and what to do to it.
def seal(message):
    return b"\x00" + struct.pack("<H", len(message)) + message

def raw(data):
    return b"\x01" + bytes([len(data)]) + data

def flip(at, bit):
    return b"\x02" + struct.pack("<H", at) + bytes([bit])

def replay(which):
    return b"\x03" + bytes([which])

def cut(count):
    return b"\x04" + struct.pack("<H", count)

SEALED_SEEDS = {
    "as_sealed": b"\x10" + seal(b'{"m":"ping"}') + seal(b"x" * 300) + seal(b"") + seal(b'{"m":"bye"}'),
    "byte_by_byte": b"\x00" + seal(b'{"m":"ping"}') + seal(b'{"m":"closed","n":3}'),
    "largest": b"\xff" + seal(b"y" * 4096) + seal(b"z" * 4097) + seal(b"{}"),
    "flipped": b"\x2f" + seal(b'{"m":"ping"}') + seal(b"x" * 40) + flip(40, 3) + seal(b"after"),
    "flipped_length": b"\x05" + seal(b"a" * 20) + flip(1, 0) + seal(b"b" * 20),
    "replayed": b"\x07" + seal(b"first") + seal(b"second") + replay(0) + seal(b"third"),
    "cut": b"\x40" + seal(b"x" * 300) + cut(5) + seal(b"after the cut"),
    "lengths": b"\x01" + raw(b"\x00\x00") + raw(b"\x00\x10" + b"\x00" * 16) + raw(b"\x10\x12"),
    "raw_after_frames": b"\x03" + seal(b"sealed") + raw(bytes(range(0x00, 0x40))),
}

def write(target, seeds):
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        if not old.name.startswith("found_"):
            old.unlink()
    for name, data in seeds.items():
        (folder / name).write_bytes(data)

write("fuzz_numbers", NUMBER_SEEDS)
write("fuzz_shot", SHOT_SEEDS)
write("fuzz_impact", IMPACT_SEEDS)
write("fuzz_match_file", MATCH_SEEDS)
write("fuzz_wire", WIRE_SEEDS)
write("fuzz_pairing", PAIRING_SEEDS)
write("fuzz_sealed_frames", SEALED_SEEDS)
