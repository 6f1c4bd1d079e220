"""Plays a tape sound back on a tape machine whose speed drifts: writes
a copy of a 16-bit mono WAV whose playing speed follows

    speed(t) = MEAN * (1 + DEPTH * sin(2 pi t / PERIOD))

(t in seconds of the copy), at the copy's RATE, 16-bit mono:

    wow.py IN OUT RATE MEAN DEPTH PERIOD

The copy's sample at time t is the original's at the tape position
integral of speed from 0 to t, found between its samples by straight
interpolation (the original should be at a high rate, 192000 Hz, so that
the interpolation adds no audible error).
"""
import sys
import wave

import numpy as np


def main():
    src, dst = sys.argv[1], sys.argv[2]
    rate, mean, depth, period = int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
    with wave.open(src, "rb") as w:
        assert w.getnchannels() == 1 and w.getsampwidth() == 2
        src_rate = w.getframerate()
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
    length = len(x) / src_rate
    # The position integral in closed form.
    n = int(length / mean * rate * (1 - depth)) + 1
    t = np.arange(n) / rate
    w0 = 2 * np.pi / period
    pos = mean * (t + depth * (1 - np.cos(w0 * t)) / w0)
    pos = pos[pos * src_rate < len(x) - 1]
    y = np.interp(pos * src_rate, np.arange(len(x)), x)
    with wave.open(dst, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(np.round(y).astype("<i2").tobytes())


if __name__ == "__main__":
    main()
