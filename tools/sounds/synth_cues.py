#!/usr/bin/env python3
"""Synthesise the two non-spoken timer cues as raw 16-bit mono at 44100 Hz.

  synth_cues.py warning OUT.raw   drum roll ending in one big hit (30 s left)
  synth_cues.py buzzer  OUT.raw   end-of-match buzzer

Noise comes from a seeded generator, so the output is the same on every run.
The level is only roughly set here; write_wav.py normalises the peak.
"""
import array
import math
import random
import sys

RATE = 44100


def warning(rng):
    length = 76022
    out = [0.0] * length

    # Hit times for the roll: uneven gaps between 40 and 160 ms, mostly short.
    hits, t = [], 0.0
    while t < 1.0:
        hits.append(t)
        gap = rng.uniform(0.04, 0.09) if rng.random() < 0.75 else rng.uniform(0.09, 0.16)
        t += gap
    assert len(hits) >= 12, hits
    final = 1.05

    # A resonance near 258 Hz rung by every hit gives the roll its low body.
    tone_f, tone_tau = 258.0, 0.05
    for h in hits:
        start = int(h * RATE)
        amp = rng.uniform(0.35, 0.7)
        lp = 0.0
        for i in range(int(0.06 * RATE)):
            n = start + i
            if n >= length:
                break
            tt = i / RATE
            env = min(1.0, tt / 0.001) * math.exp(-tt / 0.012)
            w = rng.uniform(-1.0, 1.0)
            lp += 0.3 * (w - lp)
            out[n] += amp * env * (0.7 * w + 0.5 * lp)
        for i in range(int(0.25 * RATE)):
            n = start + i
            if n >= length:
                break
            tt = i / RATE
            out[n] += 0.45 * amp * math.exp(-tt / tone_tau) * math.sin(2 * math.pi * tone_f * tt)

    # Closing hit: broadband crash whose noise tail dies away over ~0.7 s,
    # with a short low thump underneath.
    start = int(final * RATE)
    tail = length - start
    lp = 0.0
    for i in range(tail):
        tt = i / RATE
        fade = max(0.0, 1.0 - i / tail) ** 0.5
        env = min(1.0, tt / 0.002) * math.exp(-tt / 0.16) * fade
        w = rng.uniform(-1.0, 1.0)
        lp += 0.2 * (w - lp)
        thump = math.exp(-tt / 0.06) * math.sin(2 * math.pi * 129.0 * tt)
        out[start + i] += 1.6 * env * (0.8 * w + 0.6 * lp) + 0.5 * thump
    return out


def buzzer(rng):
    length = 86400
    f0 = 129.0
    count = int(2400 // f0)                     # partials up to ~2.4 kHz
    # Schroeder phases keep the crest factor low so the buzz stays loud
    # after peak normalisation.
    partials = [(k * f0, k ** -0.6, math.pi * k * (k - 1) / count)
                for k in range(1, count + 1)]
    attack, steady_end, fade = 0.01, 1.62, 0.30
    out = []
    for n in range(length):
        t = n / RATE
        if t < attack:
            env = t / attack
        elif t < steady_end:
            env = 1.0
        elif t < steady_end + fade:
            x = (t - steady_end) / fade
            env = 0.5 * (1 + math.cos(math.pi * x))
        else:
            env = 0.0
        if env == 0.0:
            out.append(0.0)
            continue
        s = sum(a * math.sin(2 * math.pi * f * t + p) for f, a, p in partials)
        out.append(env * s)
    return out


def main():
    kind, path = sys.argv[1], sys.argv[2]
    rng = random.Random(kind)
    values = {"warning": warning, "buzzer": buzzer}[kind](rng)
    peak = max(abs(v) for v in values)
    pcm = array.array("h", (round(v / peak * 32000) for v in values))
    if sys.byteorder == "big":
        pcm.byteswap()
    with open(path, "wb") as f:
        f.write(pcm.tobytes())


if __name__ == "__main__":
    main()
