#!/usr/bin/env python3
"""Check the generated cue files byte by byte against the layout the
program's loader reads: a bare 44-byte RIFF/WAVE header, the sample data,
then zero bytes up to a multiple of four. Also checks format, exact length,
that stereo files carry the same signal on both channels and that every
cue was normalised close to full scale.

usage: check_wavs.py [DIR]     (default: assets/sounds)
Exits non-zero and lists the problems if any file is off.
"""
import array
import math
import os
import struct
import sys

# id: (rate, channels, bits, frames)
CUES = {
    101: (8000, 1, 8, 4041),
    102: (8000, 1, 8, 3437),
    103: (8000, 1, 8, 4203),
    104: (8000, 1, 8, 4366),
    105: (8000, 1, 8, 5597),
    106: (44100, 2, 16, 76022),
    107: (44100, 2, 16, 86400),
    108: (8000, 1, 8, 6200),
}
PEAK_DB_RANGE = (-1.0, -0.1)


def check(path, rate, channels, bits, frames):
    problems = []
    with open(path, "rb") as f:
        blob = f.read()
    block = channels * bits // 8
    data_len = frames * block
    expected_header = (
        b"RIFF" + struct.pack("<I", 36 + data_len) + b"WAVE"
        + b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate,
                                rate * block, block, bits)
        + b"data" + struct.pack("<I", data_len))
    if blob[:44] != expected_header:
        got = struct.unpack("<4sI4s4sIHHIIHH4sI", blob[:44]) if len(blob) >= 44 else blob
        problems.append(f"header {got!r} differs from the expected layout")
    pad = -(44 + data_len) % 4
    if len(blob) != 44 + data_len + pad:
        problems.append(f"size {len(blob)}, expected {44 + data_len + pad}")
    if any(blob[44 + data_len:]):
        problems.append("padding after the samples is not all zero")
    if len(blob) % 4:
        problems.append("file size is not a multiple of four")

    pcm = blob[44:44 + data_len]
    if bits == 8:
        samples = [(b - 128) / 128 for b in pcm]
    else:
        a = array.array("h", pcm)
        if sys.byteorder == "big":
            a.byteswap()
        samples = [s / 32768 for s in a]
    if channels == 2 and samples[0::2] != samples[1::2]:
        problems.append("left and right channels differ")
    peak = max((abs(s) for s in samples), default=0.0)
    peak_db = 20 * math.log10(peak) if peak else -math.inf
    lo, hi = PEAK_DB_RANGE
    if not lo <= peak_db <= hi:
        problems.append(f"peak {peak_db:.2f} dBFS outside {lo}..{hi}")
    return problems, peak_db, len(blob)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join("assets", "sounds")
    failed = False
    for cue, (rate, channels, bits, frames) in sorted(CUES.items()):
        path = os.path.join(folder, f"cue-{cue}.wav")
        if not os.path.exists(path):
            print(f"cue-{cue}.wav: missing")
            failed = True
            continue
        problems, peak_db, size = check(path, rate, channels, bits, frames)
        status = "ok" if not problems else "FAIL: " + "; ".join(problems)
        print(f"cue-{cue}.wav: {size} bytes, {frames / rate:.3f} s, "
              f"peak {peak_db:.2f} dBFS  {status}")
        failed |= bool(problems)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
