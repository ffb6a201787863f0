#!/usr/bin/env python3
"""Turn raw mono samples into one of the timer's cue files.

Input is headerless 16-bit signed little-endian mono audio. The samples are
peak-normalised, converted to the requested sample size, copied to every
channel and padded with silence to an exact frame count. The file written is
the plain 44-byte-header RIFF/WAVE layout with no extra chunks, followed by
zero bytes up to the next multiple of four, which is what the program's
loader expects.

usage: write_wav.py --rate HZ --channels N --bits 8|16 --frames N
                    [--peak-db DB] RAW_IN WAV_OUT
"""
import argparse
import array
import struct
import sys


def read_raw(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        data = f.read()
    if len(data) % 2:
        data = data[:-1]
    samples.frombytes(data)
    if sys.byteorder == "big":
        samples.byteswap()
    return [s / 32768.0 for s in samples]


def encode(values, bits, channels):
    if bits == 8:
        out = bytearray()
        for v in values:
            b = max(0, min(255, 128 + round(v * 128)))
            out += bytes([b]) * channels
        return bytes(out)
    out = array.array("h")
    for v in values:
        s = max(-32768, min(32767, round(v * 32768)))
        out.extend([s] * channels)
    if sys.byteorder == "big":
        out.byteswap()
    return out.tobytes()


def wav_bytes(pcm, rate, channels, bits):
    block = channels * bits // 8
    header = b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate,
                                    rate * block, block, bits)
    header += b"data" + struct.pack("<I", len(pcm))
    body = header + pcm
    return body + b"\0" * (-len(body) % 4)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rate", type=int, required=True)
    ap.add_argument("--channels", type=int, required=True)
    ap.add_argument("--bits", type=int, choices=(8, 16), required=True)
    ap.add_argument("--frames", type=int, required=True)
    ap.add_argument("--peak-db", type=float, default=-0.5)
    ap.add_argument("raw_in")
    ap.add_argument("wav_out")
    a = ap.parse_args()

    values = read_raw(a.raw_in)
    if len(values) > a.frames:
        sys.exit(f"{a.raw_in}: {len(values)} frames, more than the "
                 f"{a.frames} that fit; it would be cut off")
    peak = max((abs(v) for v in values), default=0.0)
    if peak == 0.0:
        sys.exit(f"{a.raw_in}: silent input")
    gain = 10 ** (a.peak_db / 20) / peak
    values = [v * gain for v in values] + [0.0] * (a.frames - len(values))

    with open(a.wav_out, "wb") as f:
        f.write(wav_bytes(encode(values, a.bits, a.channels),
                          a.rate, a.channels, a.bits))


if __name__ == "__main__":
    main()
