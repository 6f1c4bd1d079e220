"""The real-world check: generated MIDI files as people find them (format 1,
many tracks, VLQ deltas, Note Off and velocity 0, tempo maps, chords,
overlaps, program changes, controllers, system exclusive) go through
midibas-prep -c N -t 0 and then midibas, for every channel but the drums.

mido reads the input (the line is derived here from its notes, by the
rules of the line, independently of the program) and the output (its notes
must be the line's, in order, but for the notes the program says it
thinned). On an ordinary channel (nothing thinned) midibas's listing must
keep at least 99% of the line's notes with their pitch, start at least 90%
of them within one unit of their time, and hold under 0.5% stray pairs.

On every channel the line keeps in time: mido reads the output's strikes
at the target's times (a delta of w ticks is a pair of w // 5 + 5 units),
and each must be a note of the line with its pitch that started at most
0.25 s earlier (and at most half a unit later); the line's notes no strike
stands for are exactly the ones the program counts as thinned, and the
output ends no later than 0.25 s after the channel's last note.

With --dense the generated files are denser than the target can play:
fast runs, strummed chords, repeated notes, trills, grace notes and a
pattern just under 5 units apart that drifts behind.

Usage: quality.py PREP MIDIBAS SOUND_TABLE_SOURCE [--dense] [FILES]
"""
import os
import random
import re
import subprocess
import sys
import tempfile

import mido

UNIT = 0.020  # seconds, midibas-prep's default


def sound_table(table_cc):
    text = open(table_cc).read()
    body = text[text.index("SOUND[NOTES] = {"):text.index("};")].split("{", 1)[1]
    body = re.sub(r"//[^\n]*", "", body)
    values = [int(v) for v in re.findall(r"\b\d+\b", body)]
    assert len(values) == 77, len(values)
    return values


# --- a generator of realistic files -------------------------------------

def gen_file(rng, path):
    tpb = rng.choice([96, 120, 192, 240, 384, 480, 960])
    bar = tpb * 4
    bars = rng.randint(16, 48)
    mid = mido.MidiFile(type=1, ticks_per_beat=tpb)
    conductor = mido.MidiTrack()
    conductor.append(mido.MetaMessage("track_name", name="Conductor", time=0))
    conductor.append(mido.MetaMessage("time_signature", numerator=4, denominator=4, time=0))
    bpm = rng.uniform(70, 170)
    events = []  # (tick, message) for the conductor
    for b in range(bars):
        if b == 0 or rng.random() < 0.15:
            bpm = max(50, min(180, bpm * rng.uniform(0.85, 1.15)))
            events.append((b * bar + (rng.choice([0, tpb]) if b else 0), mido.MetaMessage("set_tempo", tempo=int(60e6 / bpm))))
    if rng.random() < 0.5:  # a ritardando over the last bar, mid-note
        for k in range(4):
            events.append(((bars - 1) * bar + k * tpb, mido.MetaMessage("set_tempo", tempo=int(60e6 / (bpm * (1 - 0.08 * k))))))
    add_track(conductor, events)
    mid.tracks.append(conductor)

    velocity_zero = rng.random() < 0.5
    channels = rng.sample([c for c in range(16) if c != 9], 4)
    mid.tracks.append(melody_track(rng, channels[0], tpb, bars, velocity_zero))
    mid.tracks.append(chord_track(rng, channels[1], tpb, bars, velocity_zero))
    mid.tracks.append(bass_track(rng, channels[2], tpb, bars, velocity_zero))
    mid.tracks.append(arpeggio_track(rng, channels[3], tpb, bars, velocity_zero))
    mid.tracks.append(drum_track(rng, tpb, bars))
    if rng.random() < 0.3:
        mid = mido.MidiFile(type=0, ticks_per_beat=tpb, tracks=[mido.merge_tracks(mid.tracks)])
    mid.save(path)


def add_track(track, events):
    events.sort(key=lambda e: e[0])
    now = 0
    for tick, msg in events:
        track.append(msg.copy(time=tick - now))
        now = tick
    track.append(mido.MetaMessage("end_of_track", time=0))


def note(events, ch, key, start, end, vel, velocity_zero):
    events.append((start, 1, mido.Message("note_on", channel=ch, note=key, velocity=vel)))
    off = mido.Message("note_on", channel=ch, note=key, velocity=0) if velocity_zero else \
        mido.Message("note_off", channel=ch, note=key, velocity=64)
    events.append((end, 0, off))


def finish(name, ch, program, events, rng):
    track = mido.MidiTrack()
    track.append(mido.MetaMessage("track_name", name=name, time=0))
    if rng.random() < 0.5:
        track.append(mido.Message("sysex", data=[0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41]))
    head = [(0, 0, mido.Message("program_change", channel=ch, program=program)),
            (0, 0, mido.Message("control_change", channel=ch, control=7, value=100))]
    for t in range(0, max([e[0] for e in events] + [1]), 97 * 7):
        if rng.random() < 0.3:
            head.append((t, 0, mido.Message("pitchwheel", channel=ch, pitch=rng.randint(-200, 200))))
    # At one tick, releases come before new notes (order 0 before 1).
    allev = sorted(head + events, key=lambda e: (e[0], e[1]))
    add_track(track, [(t, m) for t, _, m in allev])
    return track


def melody_track(rng, ch, tpb, bars, vz):
    durations = [tpb // 4, tpb // 2, tpb // 2, tpb, tpb, tpb, tpb * 3 // 2, tpb * 2, tpb * 4]
    if rng.random() < 0.3:
        durations += [tpb * 6, tpb * 8]  # long notes: struck again
    events = []
    t = rng.choice([0, tpb])
    key = rng.randint(60, 76)
    end = bars * tpb * 4
    while t < end:
        d = rng.choice(durations)
        if rng.random() < 0.12:
            t += rng.choice([tpb // 2, tpb, tpb * 2])  # a rest
            continue
        key = max(48, min(96, key + rng.choice([-5, -4, -3, -2, -2, -1, -1, 0, 1, 1, 2, 2, 3, 4, 5, 7, -7, 12, -12])))
        style = rng.random()
        if style < 0.5:
            length = int(d * rng.uniform(0.8, 0.97))  # detached
        elif style < 0.8:
            length = d + rng.randint(5, max(6, tpb // 8))  # legato: overlaps the next
        else:
            length = int(d * rng.uniform(0.3, 0.6))  # staccato
        if rng.random() < 0.03 and t > tpb:
            # A grace note just before the beat, shorter than a pair.
            g = max(1, tpb // rng.choice([12, 16]))
            note(events, ch, key + rng.choice([1, 2, -1]), t - g, t, 80, vz)
        if rng.random() < 0.04 and d >= tpb:
            # A triplet run over the note's time.
            for k in range(3):
                note(events, ch, key + k, t + k * d // 3, t + (k + 1) * d // 3, 90, vz)
            t += d
            continue
        note(events, ch, key, t, t + max(1, length), rng.randint(60, 120), vz)
        if rng.random() < 0.1:  # a doubled voice a third below, same tick
            note(events, ch, key - rng.choice([3, 4]), t, t + max(1, length), 70, vz)
        t += d
    return finish("Melody", ch, rng.choice([0, 40, 56, 65, 71, 73, 80]), events, rng)


def chord_track(rng, ch, tpb, bars, vz):
    events = []
    for b in range(bars):
        root = rng.choice([48, 50, 53, 55, 57])
        shape = rng.choice([[0, 4, 7], [0, 3, 7], [0, 4, 7, 11], [0, 5, 9]])
        step = rng.choice([tpb * 4, tpb * 2, tpb])
        for t in range(b * tpb * 4, (b + 1) * tpb * 4, step):
            for i in shape:
                note(events, ch, root + i, t, t + step - rng.randint(0, 10), 70, vz)
    return finish("Chords", ch, rng.choice([0, 4, 48, 88]), events, rng)


def bass_track(rng, ch, tpb, bars, vz):
    events = []
    for b in range(bars):
        root = rng.choice([24, 28, 31, 33, 36, 38, 40, 43])
        for k in range(4):
            t = b * tpb * 4 + k * tpb
            key = root + rng.choice([0, 0, 7, 12])
            note(events, ch, key, t, t + int(tpb * rng.uniform(0.5, 0.95)), 90, vz)
    return finish("Bass", ch, rng.choice([32, 33, 34, 38]), events, rng)


def arpeggio_track(rng, ch, tpb, bars, vz):
    events = []
    step = tpb // 2
    for b in range(bars):
        root = rng.choice([60, 62, 64, 65, 67])
        for k in range(8):
            t = b * tpb * 4 + k * step
            key = root + [0, 4, 7, 12, 7, 4, 0, -5][k]
            note(events, ch, key, t, t + step * 2, 60, vz)  # each rings over the next
    return finish("Arpeggio", ch, rng.choice([6, 11, 46]), events, rng)


def drum_track(rng, tpb, bars):
    events = []
    for b in range(bars):
        for k in range(8):
            t = b * tpb * 4 + k * tpb // 2
            note(events, 9, 42, t, t + 10, 80, False)
            if k % 4 == 0:
                note(events, 9, 36, t, t + 10, 100, False)
    return finish("Drums", 9, 0, events, rng)


# --- files denser than the target plays -----------------------------------

def gen_dense_file(rng, path):
    tpb = rng.choice([96, 192, 480, 960])
    bpm = rng.uniform(100, 180)
    bars = rng.randint(8, 24)
    mid = mido.MidiFile(type=1, ticks_per_beat=tpb)
    conductor = mido.MidiTrack()
    add_track(conductor, [(0, mido.MetaMessage("set_tempo", tempo=int(60e6 / bpm)))])
    mid.tracks.append(conductor)
    vz = rng.random() < 0.5
    channels = rng.sample([c for c in range(16) if c != 9], 6)
    makers = [run_track, strum_track, repeat_track, trill_track, drift_track, passage_track]
    for ch, make in zip(channels, makers):
        mid.tracks.append(make(rng, ch, tpb, bars, vz))
    mid.save(path)


def run_track(rng, ch, tpb, bars, vz):
    """Scales up and down in 16ths, 32nds and sextuplets, each note to the next."""
    events = []
    t, key, step = 0, rng.randint(55, 75), 1
    end = bars * tpb * 4
    while t < end:
        d = max(1, tpb // rng.choice([4, 6, 8]))
        for _ in range(rng.randint(6, 24)):
            key += step * rng.choice([1, 2])
            if not 50 <= key <= 90:
                step = -step
                key = max(50, min(90, key))
            note(events, ch, key, t, t + d, 90, vz)
            t += d
        t += rng.choice([0, tpb, tpb * 2])
    return finish("Runs", ch, 73, events, rng)


def strum_track(rng, ch, tpb, bars, vz):
    """Chords rolled upwards, a few ms between strings, on every beat."""
    events = []
    for beat in range(bars * 4):
        t = beat * tpb
        spread = max(1, tpb // rng.choice([24, 32, 48]))
        root = rng.choice([40, 43, 45, 47])
        for k, i in enumerate([0, 7, 12, 16, 19, 24]):
            note(events, ch, root + i, t + k * spread, t + tpb - 1, 80, vz)
    return finish("Strums", ch, 25, events, rng)


def repeat_track(rng, ch, tpb, bars, vz):
    """Repeated notes and tremolos in 32nds."""
    events = []
    d = max(1, tpb // 8)
    t, key = 0, rng.randint(60, 72)
    while t < bars * tpb * 4:
        for _ in range(rng.randint(4, 16)):
            note(events, ch, key, t, t + d - 1, 100, vz)
            t += d
        key = max(48, min(84, key + rng.choice([-3, -2, 2, 3, 5])))
    return finish("Tremolo", ch, 48, events, rng)


def trill_track(rng, ch, tpb, bars, vz):
    """Trills between held notes, with grace notes before the beat."""
    events = []
    t, key = 0, rng.randint(60, 76)
    while t < bars * tpb * 4:
        g = max(1, tpb // 16)
        if t > g:
            note(events, ch, key + 2, t - g, t, 80, vz)
        note(events, ch, key, t, t + tpb, 90, vz)
        t += tpb
        d = max(1, tpb // 8)
        for k in range(rng.randint(4, 12)):
            note(events, ch, key + (k % 2) * rng.choice([1, 2]), t, t + d, 90, vz)
            t += d
        key = max(55, min(85, key + rng.choice([-4, -2, 2, 4])))
    return finish("Trills", ch, 71, events, rng)


def drift_track(rng, ch, tpb, bars, vz):
    """A broken chord at a pace just faster than a pair: it falls behind
    slowly, for the whole piece."""
    events = []
    pattern = [0, 4, 7, 12, 7, 4]
    root = rng.choice([48, 50, 53, 55])
    ticks = tpb * 4 * bars
    d = max(1, tpb // 4)
    t = k = 0
    while t < ticks:
        note(events, ch, root + pattern[k % len(pattern)], t, t + d, 70, vz)
        t += d
        k += 1
        if k % 48 == 0:
            root = rng.choice([48, 50, 53, 55])
    return finish("Drift", ch, 46, events, rng)


def passage_track(rng, ch, tpb, bars, vz):
    """A melody in quarters and eighths with a fast passage every few bars."""
    events = []
    t, key = 0, rng.randint(60, 72)
    while t < bars * tpb * 4:
        if rng.random() < 0.2:
            d = max(1, tpb // 8)
            for _ in range(rng.randint(8, 20)):
                key = max(48, min(90, key + rng.choice([-2, -1, 1, 2])))
                note(events, ch, key, t, t + d, 90, vz)
                t += d
        d = rng.choice([tpb // 2, tpb, tpb])
        key = max(48, min(90, key + rng.choice([-4, -2, -1, 1, 2, 4])))
        note(events, ch, key, t, t + int(d * 0.9), 90, vz)
        t += d
    return finish("Melody", ch, 65, events, rng)


# --- the independent model of the line --------------------------------------

def input_notes(path):
    """Notes by channel: (start, end, key), seconds from mido's tempo map."""
    mid = mido.MidiFile(path)
    now = 0.0
    sounding = {}
    notes = {}
    for msg in mid:
        now += msg.time
        if msg.type not in ("note_on", "note_off"):
            continue
        k = (msg.channel, msg.note)
        if k in sounding:
            notes.setdefault(msg.channel, []).append([sounding.pop(k), now, msg.note])
        if msg.type == "note_on" and msg.velocity > 0:
            sounding[k] = now
    for (ch, key), start in sounding.items():
        notes.setdefault(ch, []).append([start, now, key])
    for ch in notes:
        notes[ch].sort(key=lambda n: (round(n[0], 9), -n[2]))
    return notes


def line_of(notes):
    line = []
    last_start = None
    for start, end, key in notes:
        if last_start is not None and abs(start - last_start) < 1e-9:
            continue  # under the highest note of its tick
        last_start = start
        if line and start < line[-1][1] - 1e-9:
            if key < line[-1][2]:
                continue
            line[-1][1] = start
        line.append([start, end, key])
    for n in line:
        while n[2] < 31:
            n[2] += 12
        while n[2] > 106:
            n[2] -= 12
    return line


def listing_pairs(path):
    text = open(path, "rb").read().decode("ascii")
    nums = []
    for m in re.finditer(r"^\d+ data (.*)$", text, re.M):
        nums += [int(v) for v in m.group(1).strip().split(",")]
    pairs = [(nums[i], nums[i + 1]) for i in range(0, len(nums) - 1, 2)]
    assert pairs and pairs[-1] == (-1, -1), "listing not closed"
    return pairs[:-1]


def check_channel(line, pairs, sound):
    """Kept notes, notes within one unit, stray pairs."""
    t0 = line[0][0]
    onsets = []
    clock = 0
    for p, i in pairs:
        onsets.append(clock)
        clock += i + 4
    kept = on_time = 0
    used = [False] * len(pairs)
    at = 0
    for idx, (start, end, key) in enumerate(line):
        want = (start - t0) / UNIT
        # Look a few notes ahead; silent pairs (a long rest is many of them)
        # do not count.
        sounding = 0
        for j in range(at, len(pairs)):
            if pairs[j][0] != 4095:
                sounding += 1
                if sounding > 12:
                    break
            if pairs[j][0] == sound[key - 31]:
                kept += 1
                on_time += abs(onsets[j] - want) <= 1.0
                used[j] = True
                at = j + 1
                # The same note struck again: same pitch, before the next note.
                nxt = (line[idx + 1][0] - t0) / UNIT if idx + 1 < len(line) else 1e300
                while at < len(pairs) and pairs[at][0] == pairs[j][0] and onsets[at] < nxt - 1:
                    used[at] = True
                    at += 1
                break
    stray = sum(1 for j, (p, i) in enumerate(pairs) if p != 4095 and not used[j])
    return kept, on_time, stray


def output_strikes(path):
    """The output's strikes as the target plays them: (onset in units,
    key), and the whole length in units. A message's time is the delta
    after the pair before it: w ticks are a pair of w // 5 + 5 units."""
    mid = mido.MidiFile(path)
    clock = 0
    strikes = []
    for m in mid.tracks[0]:
        if m.time:
            clock += m.time // 5 + 5
        if m.type == "note_on" and m.velocity > 0:
            strikes.append((clock, m.note))
    return strikes, clock


LATE = 0.25  # seconds a kept note may start after its time


def keeps_time(line, last_end, strikes, length):
    """Matches the strikes to the line's notes in order, each to the
    earliest note of its pitch that started at most LATE earlier and at
    most half a unit later; a strike that matches none, right after a
    strike of the same pitch, is that note struck again. Returns the notes
    matched, the latest start (seconds), how far past the channel's last
    note the output ends (seconds), and the strikes that fit nowhere."""
    t0 = line[0][0]
    want = [(n[0] - t0) / UNIT for n in line]
    late = LATE / UNIT
    matched = latest = 0
    lost = []
    j = 0
    prev_key = None
    for onset, key in strikes:
        i = j
        hit = None
        while i < len(line) and want[i] <= onset + 0.5 + 1e-6:
            if line[i][2] == key and want[i] >= onset - late - 1e-6:
                hit = i
                break
            i += 1
        if hit is not None:
            matched += 1
            latest = max(latest, (onset - want[hit]) * UNIT)
            j = hit + 1
        elif key != prev_key:
            lost.append((onset * UNIT, key))
        prev_key = key
    over = length * UNIT - (last_end - t0)
    return matched, latest, over, lost


def thinned_count(stderr):
    m = re.search(rb", (\d+) thinned, ", stderr)
    return int(m.group(1)) if m else 0


def output_keys(path):
    mid = mido.MidiFile(path)
    assert mid.type == 0 and len(mid.tracks) == 1
    return [m.note for m in mid.tracks[0] if m.type == "note_on" and m.velocity > 0]


def in_order(line, keys):
    """How many line notes mido finds in the output, in order."""
    found = 0
    j = 0
    for start, end, key in line:
        while j < len(keys) and keys[j] != key:
            j += 1
        if j < len(keys):
            found += 1
            j += 1
    return found


def main():
    prep, midibas, table = sys.argv[1:4]
    sound = sound_table(table)
    work = tempfile.mkdtemp(prefix="prep-quality-")
    files = sys.argv[4:]
    dense = files[:1] == ["--dense"]
    if dense:
        files = files[1:]
    if not files:
        rng = random.Random(20261212 + dense)
        for n in range(8 if dense else 14):
            path = os.path.join(work, "song%02d.mid" % n)
            (gen_dense_file if dense else gen_file)(rng, path)
            files.append(path)
    failures = []
    totals = [0, 0, 0, 0, 0]
    thin_totals = [0, 0, 0]  # line notes, thinned, channels thinned
    worst_late = worst_over = -1e9
    print("file            ch  line   kept  on time  stray/pairs  thinned  latest  end")
    for path in files:
        by_channel = input_notes(path)
        for ch in sorted(by_channel):
            if ch == 9:
                continue
            line = line_of(by_channel[ch])
            out = os.path.join(work, "out.mid")
            r = subprocess.run([prep, "-c", str(ch + 1), "-t", "0", path, out], cwd=work,
                               capture_output=True)
            if r.returncode != 0:
                failures.append("%s ch %d: status %d %r" % (path, ch + 1, r.returncode, r.stderr))
                continue
            thinned = thinned_count(r.stderr)
            subprocess.run([midibas, "out.mid"], cwd=work, input=b"\n", capture_output=True, check=True)
            pairs = listing_pairs(os.path.join(work, "tvcsound.txt"))
            keys = output_keys(out)
            if not thinned and in_order(line, keys) != len(line):
                failures.append("%s ch %d: mido finds %d of %d line notes in the output" %
                                (path, ch + 1, in_order(line, keys), len(line)))
            # Kept in time, over the whole output.
            strikes, length = output_strikes(out)
            last_end = max(n[1] for n in by_channel[ch])
            matched, latest, over, lost = keeps_time(line, last_end, strikes, length)
            worst_late = max(worst_late, latest)
            worst_over = max(worst_over, over)
            thin_totals[0] += len(line)
            thin_totals[1] += thinned
            thin_totals[2] += thinned > 0
            if lost:
                failures.append("%s ch %d: %d strikes start no line note within %.2f s, the first "
                                "at %.3f s (key %d)" % (path, ch + 1, len(lost), LATE, lost[0][0], lost[0][1]))
            if len(line) - matched != thinned:
                failures.append("%s ch %d: %d line notes have no strike, the program thinned %d" %
                                (path, ch + 1, len(line) - matched, thinned))
            if over > LATE + 1e-6:
                failures.append("%s ch %d: the output ends %.3f s after the channel's last note" %
                                (path, ch + 1, over))
            # midibas reads the first 60001 bytes: judge the notes it reaches.
            total_units = sum(i + 4 for p, i in pairs)
            reach = line if total_units == length else \
                [n for n in line if (n[0] - line[0][0]) / UNIT < total_units - 5]
            kept, on_time, stray = check_channel(reach, pairs, sound)
            n = len(reach)
            print("%-14s %3d %5d %6.2f%% %7.2f%% %5d/%-6d %7d %6.3f %6.3f" % (
                os.path.basename(path)[:14], ch + 1, n, 100.0 * kept / n, 100.0 * on_time / n,
                stray, len(pairs), thinned, latest, over))
            if thinned:
                continue
            totals[0] += n
            totals[1] += kept
            totals[2] += on_time
            totals[3] += stray
            totals[4] += len(pairs)
            if kept < 0.99 * n or on_time < 0.90 * n or stray >= 0.005 * len(pairs):
                failures.append("%s ch %d below the mark" % (path, ch + 1))
    n = totals[0]
    if n:
        print("ordinary channels: %d notes, %.2f%% kept, %.2f%% within one unit, %.3f%% stray pairs" %
              (n, 100.0 * totals[1] / n, 100.0 * totals[2] / n, 100.0 * totals[3] / max(1, totals[4])))
    print("kept in time: %d channels thinned, %d of %d notes; latest start %.3f s, "
          "latest end %.3f s after the channel's" %
          (thin_totals[2], thin_totals[1], thin_totals[0], worst_late, worst_over))
    if dense and thin_totals[1] == 0:
        failures.append("the dense files made the program thin nothing")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
