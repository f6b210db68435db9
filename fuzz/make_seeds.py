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
    # Green and red both hit the slope that faces them, again and again.
    "craters_on_craters": run(MIDDLE, [shot(b"45", b"30"), shot(b"45", b"55")] * 8),
    "rounds_won": run(MIDDLE, [shot(b"45", b"55"), shot(b"45", b"90")] * 4),
    "new_in_flight": run(MIDDLE, [shot(b"45", b"60", BUTTON, NEW_ROUND, 20), shot(b"45", b"55")]),
    "new_and_shot_in_flight": run(
        LOW, [shot(b"45", b"60", ENTER_ANGLE, NEW_ROUND_AND_SHOT, 150, (b"30", b"45")), shot(b"45", b"50")]
    ),
}

def strikes(*records):
    out = b""
    for red, repeats, x, y in records:
        out += bytes([(repeats - 1) * 2 + red]) + struct.pack("<hh", x, y)
    return out

# With every draw 0.5 the left foot of the mountain is (4001, 3250) and its
# summit (6521, 3250); red's right foot is near (8622, 5625).
IMPACT_SEEDS = {
    "green_slope_again_and_again": MIDDLE + strikes((0, 64, 5000, 4700), (0, 64, 5300, 4300), (0, 64, 5600, 3900)),
    "red_slope_again_and_again": LOW + strikes((1, 64, 7500, 4200), (1, 64, 7000, 3700), (1, 64, 8000, 4800)),
    "both_sides_at_the_summit": MIDDLE + strikes((0, 32, 6371, 3250), (1, 32, 6372, 3250), (0, 32, 6370, 3300)),
    "ends_of_the_range": MIDDLE + strikes((0, 8, 32767, 32767), (1, 8, -32768, -32768), (0, 8, -32768, 32767)),
    "cannons": MIDDLE + strikes((0, 1, 10120, 4635), (1, 1, 2000, 4745)),
}

def write(target, seeds):
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds.items():
        (folder / name).write_bytes(data)

write("fuzz_numbers", NUMBER_SEEDS)
write("fuzz_shot", SHOT_SEEDS)
write("fuzz_impact", IMPACT_SEEDS)
