"""Measures a WAV file written by midibas-play against what the listing
asks for, without any of the renderer's code: the listing is read here
again, the part boundaries worked out with exact fractions, and the sound
judged by numpy's FFT.

    measure.py WAV LISTING UNIT_MS RATE [--alias-from PITCH]

Prints one line per finding and "measure: N checked, M failed" at the end;
exits 1 when anything failed.
"""
import sys
import wave
from fractions import Fraction

import numpy as np

CLOCK = Fraction(390625, 2)  # the tone generator: f = CLOCK / (4096 - p)


def read_pairs(text):
    """Pairs of the complete DATA lines in line-number order, up to -1."""
    lines = text.split(b"\n")
    if not text.endswith(b"\n"):
        lines = lines[:-1]  # broken off
    data = {}
    for line in lines:
        line = line.rstrip(b"\r").decode("ascii")
        head = line.split(" ", 2)
        if len(head) == 3 and head[0].isdigit() and head[1].lower() == "data":
            data[int(head[0])] = [int(v) for v in head[2].split(",")]
    items = [v for n in sorted(data) for v in data[n]]
    pairs = []
    for k in range(0, len(items) - 1, 2):
        if items[k] == -1:
            break
        pairs.append((items[k], items[k + 1]))
    return pairs


def boundary(units, unit_ms, rate):
    t = Fraction(units) * unit_ms * rate / 1000
    return int(t + Fraction(1, 2))  # round, halves up


def frequency(x, rate):
    """The strongest partial's frequency, to a fraction of a bin."""
    n = len(x)
    w = np.hanning(n)
    size = 1 << int(np.ceil(np.log2(n * 8)))
    spectrum = np.abs(np.fft.rfft(x * w, size))
    k = int(np.argmax(spectrum[1:])) + 1
    a, b, c = np.log(spectrum[k - 1] + 1e-30), np.log(spectrum[k] + 1e-30), np.log(spectrum[k + 1] + 1e-30)
    offset = 0.5 * (a - c) / (a - 2 * b + c)
    return (k + offset) * rate / size


def level(x, period):
    """RMS over the most whole periods that fit, or None for fewer than 4."""
    periods = int(len(x) / period)
    if periods < 4:
        return None
    n = int(round(periods * period))
    return float(np.sqrt(np.mean(x[:n] ** 2)))


def off_harmonic(x, f, rate):
    """Share of the energy lying away from every multiple of f."""
    n = len(x)
    t = np.arange(n) / n
    # 4-term Blackman-Harris: sidelobes below -92 dB
    w = 0.35875 - 0.48829 * np.cos(2 * np.pi * t) + 0.14128 * np.cos(4 * np.pi * t) \
        - 0.01168 * np.cos(6 * np.pi * t)
    spectrum = np.abs(np.fft.rfft(x * w)) ** 2
    freqs = np.arange(len(spectrum)) * rate / n
    near = np.zeros(len(spectrum), dtype=bool)
    width = 6 * rate / n  # the window's main lobe and a little
    for h in range(1, int(rate / 2 / f) + 1):
        near |= np.abs(freqs - h * f) <= width
    return float(spectrum[~near].sum() / spectrum.sum())


def main():
    args = sys.argv[1:]
    alias_from = None
    if "--alias-from" in args:
        i = args.index("--alias-from")
        alias_from = int(args[i + 1])
        del args[i:i + 2]
    wav_path, listing_path, unit_text, rate_text = args
    unit = Fraction(unit_text)
    rate = int(rate_text)
    checked = failed = 0

    def check(ok, what):
        nonlocal checked, failed
        checked += 1
        if not ok:
            failed += 1
            print("FAIL " + what)

    with wave.open(wav_path, "rb") as w:
        check(w.getnchannels() == 1 and w.getsampwidth() == 2 and w.getframerate() == rate,
              "format: %d channels, %d bytes, %d Hz" % (w.getnchannels(), w.getsampwidth(),
                                                        w.getframerate()))
        frames = w.readframes(w.getnframes())
    x = np.frombuffer(frames, dtype="<i2").astype(np.float64)
    with open(listing_path, "rb") as f:
        pairs = read_pairs(f.read())

    total = sum(i + 4 for _, i in pairs)
    expect = boundary(total, unit, rate)
    check(len(x) == expect, "length: %d samples, expected %d" % (len(x), expect))
    if len(x) != expect:
        print("measure: %d checked, %d failed" % (checked, failed))
        return 1

    worst_freq = worst_ratio = worst_alias = 0.0
    units = 0
    for p, i in pairs:
        b = [boundary(units + k, unit, rate) for k in (0, 2, 4, 4 + i)]
        units += 4 + i
        f = float(CLOCK / (4096 - p))
        note = x[b[0]:b[3]]
        if p == 4095 or f >= rate / 2:
            check(not note.any(), "rest %d,%d at sample %d is not silent" % (p, i, b[0]))
            continue
        period = rate / f
        if len(note) >= 8 * period:
            got = frequency(note, rate)
            err = abs(got - f) / f
            worst_freq = max(worst_freq, err)
            check(err <= 0.005, "pitch %d: %.3f Hz, expected %.3f" % (p, got, f))
        # Near half the rate the samples of one period say little of its
        # level: judge the levels where a period has 8 samples or more.
        levels = [level(x[b[k]:b[k + 1]], period) for k in range(3)]
        if period >= 8 and None not in levels and levels[0] > 0:
            ratio = [v / levels[0] * 4 for v in levels]
            err = max(abs(ratio[1] - 6) / 6, abs(ratio[2] - 8) / 8)
            worst_ratio = max(worst_ratio, err)
            check(err <= 0.01, "pitch %d: levels in the ratio 4:%.3f:%.3f" % (p, ratio[1], ratio[2]))
        if alias_from is not None and p >= alias_from and b[3] - b[2] >= 4096:
            share = off_harmonic(x[b[2]:b[3]], f, rate)
            worst_alias = max(worst_alias, share)
            check(share <= 1e-6, "pitch %d: %.2e of the energy off the harmonics" % (p, share))
    print("length %d samples; worst frequency error %.4f%%; worst level error %.4f%%; "
          "worst off-harmonic energy %.1f dB" %
          (len(x), worst_freq * 100, worst_ratio * 100,
           10 * np.log10(worst_alias) if worst_alias > 0 else -999))
    print("measure: %d checked, %d failed" % (checked, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
