"""Decodes a tape sound written by midibas-tape from the WAV file alone,
without any of the writer's code, and checks it against the tape file:

    decode.py WAV CAS NAME

A side, several tapes on one WAV (midibas-tape --side), is cut at the times
of its index and each piece read the same way, against its own tape file:

    decode.py --side WAV GAP INDEX CAS NAME [CAS NAME ...]

INDEX is the side's summary line ("...: 3 programs, 4:12 of tape: 0:00
WALTZ, 1:31 MARCH, 2:50 RAG"), GAP the seconds of silence between the
tapes. Each tape's exact start, from the lengths of the tapes before it and
the gaps, must round to its index time, and its cycles must lie at their
exact times on the side.

The cycles are found at the upward zero crossings and told apart by their
length (0: 1812 Hz, 1: 2577 Hz, leader: 2128 Hz, sync: 1359 Hz). Each
block is read after its leader and sync, least significant bit first; every
sector's CRC is checked, and the header and the program must be the tape
file's. The silences, the leader lengths, the level and the time of every
cycle against the exact running time are measured too.

Prints one line per finding and "decode: N checked, M failed" at the end;
exits 1 when anything failed.
"""
import math
import re
import sys
import wave
from fractions import Fraction

import numpy as np

HZ = {"0": 1812, "1": 2577, "L": 2128, "S": 1359}
checked = 0
failed = 0


def check(ok, what):
    global checked, failed
    checked += 1
    if not ok:
        failed += 1
        print("FAILED: " + what)


def crc16(data, crc=0):
    for byte in data:
        for bit in range(8):
            b = (byte >> bit) & 1
            top = (crc >> 15) & 1
            crc = (crc << 1) & 0xFFFF
            if b != top:
                crc ^= 0x1021
    return crc


def read_wav(path):
    with wave.open(path, "rb") as w:
        check(w.getnchannels() == 1 and w.getsampwidth() == 2 and w.getcomptype() == "NONE",
              "16-bit PCM mono")
        rate = w.getframerate()
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
    return rate, x


def crossings(x):
    """The sample before each upward zero crossing, and the crossing's time
    (in samples) by straight interpolation."""
    i = np.nonzero((x[:-1] < 0) & (x[1:] >= 0))[0]
    return i, i + x[i] / (x[i] - x[i + 1])


def refined(x, before, symbols, rate, level):
    """The crossings' times from the last sample of the cycle they end: its
    distance to the end is arcsin(-x / level) of a turn of that cycle's
    frequency. The cycle that ends at the first crossing of a part started
    in silence: a leader cycle."""
    freq = np.array([HZ["L"]] + [HZ.get(c, HZ["L"]) for c in symbols], dtype=np.float64)
    turn = np.arcsin(np.clip(-x[before] / level, -1, 1)) / (2 * np.pi)
    return before + turn * rate / freq


def classify(periods, rate):
    """Each period as the symbol of the nearest frequency ('?' when none is near)."""
    out = []
    for p in periods:
        f = rate / p
        best = min(HZ, key=lambda s: abs(HZ[s] - f))
        out.append(best if abs(HZ[best] - f) < 0.06 * HZ[best] else "?")
    return "".join(out)


def read_block(symbols, start, what):
    """The block after the leader from `start`: (bytes, index after its bits)."""
    sync = symbols.find("S", start)
    check(sync > 0 and set(symbols[start:sync]) == {"L"}, what + ": leader then sync")
    end = sync + 1
    while end < len(symbols) and symbols[end] in "01":
        end += 1
    bits = symbols[sync + 1:end]
    check(len(bits) % 8 == 0, what + ": whole bytes (%d bits)" % len(bits))
    data = bytes(int(bits[k:k + 8][::-1], 2) for k in range(0, len(bits) - 7, 8))
    return data, sync, end


def sectors(block, what):
    """The block's sectors as (number, payload, flag) after checking each CRC."""
    check(block[:5] in (b"\x00\x6a\xff\x11\x00", b"\x00\x6a\x00\x11\x00"), what + ": block start")
    count = block[5]
    at = 6
    out = []
    for k in range(count):
        if at + 2 > len(block):
            check(False, what + ": sector %d missing" % k)
            return out
        number, size = block[at], block[at + 1] or 256
        payload = block[at + 2:at + 2 + size]
        flag_at = at + 2 + size
        if flag_at + 3 > len(block):
            check(False, what + ": sector %d cut short" % number)
            return out
        covered = block[0 if k == 0 else at:flag_at + 1]
        crc = block[flag_at + 1] | block[flag_at + 2] << 8
        check(crc16(covered) == crc, what + ": sector %d CRC %04X, computed %04X"
              % (number, crc, crc16(covered)))
        out.append((number, payload, block[flag_at]))
        at = flag_at + 3
    check(at == len(block), what + ": nothing after the last sector")
    return out


def decode_tape(x, rate, cas, name, origin):
    """Reads the one tape in x whose exact start (the start of its first
    second of silence) lies at `origin` seconds of x, checks it against the
    tape file and the name, and returns the exact time its last second of
    silence ends."""
    # Silences: a second before, a second between the blocks, at least a
    # second after.
    loud = np.nonzero(x != 0)[0]
    if len(loud) == 0:
        check(False, "a tape in the sound")
        return origin
    first_loud = math.ceil((origin + 1) * rate)
    check(abs(loud[0] - first_loud) <= 1,
          "1 s of silence first (%d samples to the first cycle, %d expected)" % (loud[0], first_loud))
    check(len(x) - 1 - loud[-1] >= rate - 1,
          "at least 1 s of silence last (%d samples)" % (len(x) - 1 - loud[-1]))
    gaps = np.nonzero(np.diff(loud) > rate // 2)[0]
    check(len(gaps) == 1, "one silence between the blocks")
    gap = int(loud[gaps[0] + 1] - loud[gaps[0]] - 1) if len(gaps) == 1 else 0
    check(abs(gap - rate) <= 2, "1 s of silence between the blocks (%d samples)" % gap)

    # Level about -3 dB of full scale, and each cycle starting upward.
    peak = np.max(np.abs(x))
    check(abs(20 * math.log10(peak / 32768) + 3) < 0.2, "level %.2f dBFS" % (20 * math.log10(peak / 32768)))
    check(x[loud[0]] > 0, "the first cycle starts upward")

    # Upward crossings end every cycle: the last before a silence crosses
    # into its zeros; the first after a silence starts from them unseen.
    # Told apart first by straight interpolation, then again by the times
    # refined with the frequencies so found (a straight line misjudges a
    # cycle that ends in silence by up to a sample).
    before, t = crossings(x)
    for _ in range(2):
        periods = np.diff(t)
        symbols = "".join(" " if p > rate / 500 else c
                          for p, c in zip(periods, classify(periods, rate)))
        t = refined(x, before, symbols, rate, peak)
    check("?" not in symbols, "every cycle is one of the four")
    check(symbols.count(" ") == 1, "two parts, a silence between them")
    first, _, second = symbols.partition(" ")
    header, sync1, end1 = read_block(first, 0, "header block")
    data, sync2, end2 = read_block(second, 0, "data block")
    check(sync1 == 10240 - 1, "10240 leader cycles before the header (%d + 1 seen)" % sync1)
    check(sync2 == 5120 - 1, "5120 leader cycles before the data (%d + 1 seen)" % sync2)
    check(first[end1:] == "L" * 5, "5 leader cycles after the header (%d)" % (len(first) - end1))
    check(second[end2:] == "L" * 5, "5 leader cycles after the data (%d)" % (len(second) - end2))

    h = sectors(header, "header block")
    check(header[:6] == b"\x00\x6a\xff\x11\x00\x01", "header block start")
    if len(h) == 1:
        number, payload, flag = h[0]
        check(number == 0 and flag == 0, "header sector number 0, flag 00")
        check(payload[0] == len(name) and payload[1:1 + len(name)] == name,
              "name on the tape %r" % payload[1:1 + payload[0]])
        check(payload[1 + len(name):] == cas[128:144], "header equals the tape file's bytes 128-143")
        check(len(payload) == 1 + len(name) + 16, "header sector size")

    length = cas[130] | cas[131] << 8
    count = (length + 255) // 256
    check(len(data) > 5 and data[5] == count, "data block of %d sectors" % count)
    d = sectors(data, "data block")
    program = b"".join(p for _, p, _ in d)
    check([n for n, _, _ in d] == list(range(1, len(d) + 1)), "sectors numbered from 1")
    check([f for _, _, f in d] == [0] * (len(d) - 1) + [0xFF], "end flag FF on the last sector only")
    check(all(len(p) == 256 for _, p, _ in d[:-1]), "whole sectors before the last")
    check(program == cas[144:] and len(program) == length, "program equals the tape file's")
    check(len(cas) == 144 + length and cas[2] | cas[3] << 8 == len(cas) // 128
          and cas[4] == len(cas) % 128, "tape file size fields")

    # Every cycle where the exact running time puts it: each ends at the
    # sum of the periods before, the silences included.
    ends = []
    time = origin + 1
    for part in (b"L" * 10240 + b"S", header, b"L" * 5, None, b"L" * 5120 + b"S", data, b"L" * 5):
        if part is None:
            time += 1
            continue
        cycles = part.decode() if part[:1] == b"L" else "".join(format(b, "08b")[::-1] for b in part)
        for c in cycles:
            time += Fraction(1, HZ[c])
            ends.append(float(time * rate))
    time += 1
    if len(ends) == len(t):
        err = np.max(np.abs(t - np.array(ends)))
        print("decode: every cycle within %.5f samples of its exact time" % err)
        check(err < 0.002, "every cycle at its exact time")
    else:
        check(False, "%d cycle ends seen, %d expected" % (len(t), len(ends)))
    print("decode: %s: %d bytes of program, %d sectors, %d Hz" % (name.decode(), len(program), len(d), rate))
    return time


def clock(seconds):
    """m:ss of a time, rounded to the nearest second (halves up)."""
    s = math.floor(seconds + Fraction(1, 2))
    return "%d:%02d" % (s // 60, s % 60)


def one_tape(wav_path, cas_path, name):
    cas = open(cas_path, "rb").read()
    rate, x = read_wav(wav_path)
    end = decode_tape(x, rate, cas, name, Fraction(0))
    loud = np.nonzero(x != 0)[0]
    if len(loud):
        check(abs(len(x) - 1 - loud[-1] - rate) <= 1,
              "1 s of silence last (%d samples)" % (len(x) - 1 - loud[-1]))
    check(len(x) == math.ceil(end * rate),
          "%d samples, %d for the exact length" % (len(x), math.ceil(end * rate)))


def side(wav_path, gap_text, index, tapes):
    rate, x = read_wav(wav_path)
    gap = Fraction(gap_text)
    m = re.search(r": (\d+) programs?, (\d+:\d\d) of tape: (.*)$", index)
    check(m is not None, "the side's line: %r" % index)
    if m is None:
        return
    entries = [e.split(" ") for e in m.group(3).split(", ")]
    check(int(m.group(1)) == len(entries) == len(tapes),
          "%s programs in the line, %d in the index, %d tapes" % (m.group(1), len(entries), len(tapes)))
    seconds = [int(at.split(":")[0]) * 60 + int(at.split(":")[1]) for at, _ in entries]
    start = Fraction(0)
    for k, ((at, shown), (cas_path, name)) in enumerate(zip(entries, tapes)):
        check(shown.encode() == name, "program %d named %s in the index, %s on its tape"
              % (k + 1, shown, name.decode()))
        check(clock(start) == at, "program %d starts at %s on the side, %s in the index"
              % (k + 1, clock(start), at))
        cut = seconds[k] * rate
        end_cut = seconds[k + 1] * rate if k + 1 < len(entries) else len(x)
        piece = x[cut:end_cut]
        print("decode: %s: the side from %s, samples %d to %d" % (shown, at, cut, end_cut))
        end = decode_tape(piece, rate, open(cas_path, "rb").read(), name, start - seconds[k])
        start = seconds[k] + end + gap
    end = start - gap
    check(clock(end) == m.group(2), "the side lasts %s, %s in the line" % (clock(end), m.group(2)))
    check(len(x) == math.ceil(end * rate),
          "%d samples, %d for the exact length" % (len(x), math.ceil(end * rate)))


def main():
    check(crc16(b"123456789") == 0x9184, "the CRC's check value")
    if sys.argv[1] == "--side":
        rest = sys.argv[5:]
        side(sys.argv[2], sys.argv[3], sys.argv[4],
             [(rest[k], rest[k + 1].encode()) for k in range(0, len(rest) - 1, 2)])
    else:
        one_tape(sys.argv[1], sys.argv[2], sys.argv[3].encode())
    print("decode: %d checked, %d failed" % (checked, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
