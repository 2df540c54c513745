#!/usr/bin/env python3
"""Makes the four sound samples Corvane plays beside its sound quality buttons: a short
grunt at 8 or 16 bits and 11025 or 22050 Hz, written to assets/samples/. The same files come
out on every run (fixed seed, no time stamps), so they can be checked in and remade at will.

    python3 scripts/make-samples.py
"""
import array
import math
import random
import sys
import wave
from pathlib import Path

DURATION = 0.4  # seconds
OUT = Path(__file__).resolve().parent.parent / "assets" / "samples"


def resonator(signal, rate, freq, bandwidth):
    """A two-pole resonance: the mouth shapes the voice's buzz into a vowel with a few of these."""
    r = math.exp(-math.pi * bandwidth / rate)
    b1 = 2 * r * math.cos(2 * math.pi * freq / rate)
    b2 = -r * r
    gain = 1 - r
    y1 = y2 = 0.0
    out = []
    for x in signal:
        y = gain * x + b1 * y1 + b2 * y2
        out.append(y)
        y2, y1 = y1, y
    return out


def grunt(rate):
    """A low "hngh": a falling buzz through the vowel of "uh", with a little breath on top."""
    rng = random.Random(1997)
    n = 2 * round(DURATION * rate / 2)  # an even count keeps the 8-bit data chunk word-aligned
    phase = 0.0
    source = []
    for i in range(n):
        t = i / rate
        # Pitch falls from 150 Hz to 80 Hz, with a rough waver of a real throat.
        f0 = 80 + 70 * math.exp(-t / 0.12) + 4 * math.sin(2 * math.pi * 23 * t)
        phase += f0 / rate
        # A band-limited buzz: the harmonics of the pitch up to 3.5 kHz or the rate's limit.
        top = min(3500, rate / 2 - 200)
        harmonics = max(1, int(top / f0))
        buzz = sum(math.sin(2 * math.pi * k * phase) / k for k in range(1, harmonics + 1))
        source.append(buzz + 0.35 * (rng.random() * 2 - 1))
    voiced = resonator(source, rate, 640, 110)
    voiced = resonator(voiced, rate, 1190, 140)
    voiced = [v + 0.4 * w for v, w in zip(voiced, resonator(source, rate, 2390, 220))]
    shaped = []
    for i, v in enumerate(voiced):
        t = i / rate
        attack = min(1.0, t / 0.025)
        release = min(1.0, (DURATION - t) / 0.12)
        # Throat rattle towards the end: the amplitude flutters at about 30 Hz.
        rattle = 1 - 0.35 * max(0.0, (t - 0.2) / (DURATION - 0.2)) * (0.5 + 0.5 * math.sin(2 * math.pi * 31 * t))
        shaped.append(v * attack * release * rattle)
    peak = max(abs(v) for v in shaped) or 1.0
    return [0.85 * v / peak for v in shaped]


def write(name, bits, rate):
    samples = grunt(rate)
    if bits == 8:
        data = bytes(max(0, min(255, round(128 + 127 * s))) for s in samples)
    else:
        pcm = array.array("h", (max(-32767, min(32767, round(32767 * s))) for s in samples))
        if sys.byteorder != "little":
            pcm.byteswap()
        data = pcm.tobytes()
    with wave.open(str(OUT / name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        w.writeframes(data)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for bits in (8, 16):
        for khz, rate in (("11", 11025), ("22", 22050)):
            write(f"sound{bits}_{khz}.wav", bits, rate)


if __name__ == "__main__":
    main()
