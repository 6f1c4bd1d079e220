"""Fits the tune score's model and writes it as C++ tables.

    python3 tools/tune_fit.py BUILD/tune-features [src/prep/tune-model.h]
    python3 tools/tune_fit.py BUILD/tune-features --held-out FOLDER
    (either with --penalty M[,P] first: other penalties than PENALTY)

Measures every channel of the labelled real files (tools/tune_data.py)
with the program's own code (tune-features), fits an L2-regularised
logistic regression of "marked" on the standardised measures, reports
the held-out pick rates of each penalty (leave-one-source-out
cross-validation), and writes the tables fitted with PENALTY. See
docs/tune-model.md.

The training files are augmented: each gains COPIES altered copies
(transposed, faster or slower, programs exchanged within their family,
a channel removed), so that the model does not learn one source's keys,
tempi and instruments. A file held out is judged as it is, never altered.
"""
import math
import os
import random
import subprocess
import sys
import tempfile

import mido
import numpy as np

sys.path.insert(0, __import__("os").path.dirname(__file__))
import tune_data  # noqa: E402

NAMES = ["SINGLE", "CHORDS", "COVERAGE", "REGISTER", "RANK", "STEPS", "LEAPS", "REPEATS",
         "PATTERN", "RHYTHM", "LEGATO", "LOUDNESS", "DENSITY", "BUSY", "LEAD", "BASS", "PAD",
         "GUITAR", "EFFECTS"]
# The words' weights in log-odds, set by hand (the labels come from the
# same names, so they cannot be fitted on them): a name for the tune or
# sung lyrics add, a name against it takes away. A channel gains nothing
# from words when fewer than half of its onsets are single notes or when
# the music alone gives it log-odds under NEED_MUSIC (a chance under 1%):
# there the music clearly disagrees.
FOR_WEIGHT, AGAINST_WEIGHT, SUNG_WEIGHT, NEED_SINGLE, NEED_MUSIC = 6.0, 6.0, 6.0, 0.5, -5.0
WORDS_FOR, WORDS_AGAINST, WORDS_SUNG = 1, 2, 4


COPIES = 3
SEED = 25

# The L2 penalties: on the measures of the notes, and on the programs'
# families (LEAD to EFFECTS), which a few channels of a rare program would
# otherwise pull far from the prior. The pick rates printed for each
# penalty are a stand-in: the choice is by what is heard, the whole chain
# run on each source's files with models fitted without them
# (tools/tune_loso.sh), since the follower's thresholds are in the model's
# log-odds. See docs/tune-model.md.
PENALTY = (3.0, 10.0)
FAMILIES_FROM = NAMES.index("LEAD")

# Families a program may be exchanged within (General MIDI numbers, from
# 0): keyboards, mallets and organs; guitars; basses; solo strings and
# orchestral strings; ensembles, choirs and pads; the lead voices (brass,
# reeds, pipes and lead synths). Percussive instruments and effects keep
# theirs.
FAMILIES = [list(range(0, 24)), list(range(24, 32)), list(range(32, 40)),
            list(range(40, 46)) + [48, 49], list(range(50, 56)) + list(range(88, 96)),
            list(range(56, 88))]


def exchange(program, rng):
    for family in FAMILIES:
        if program in family:
            return rng.choice(family)
    return program


def augment(path, marked, out, rng):
    """Writes an altered copy of a file to out and returns its marked
    channels: notes but drums moved by -6 to 6 semitones, every tempo
    scaled by 0.7 to 1.4, each channel's program exchanged within its
    family, and, in files of three channels or more, one channel removed
    (never the only marked one)."""
    midi = mido.MidiFile(path, clip=True)
    shift = rng.randint(-6, 6)
    speed = rng.uniform(0.7, 1.4)
    channels = {m.channel for t in midi.tracks for m in t
                if m.type == "note_on" and m.channel != 9}
    removed = set()
    if len(channels) >= 3 and rng.random() < 0.5:
        present = {c - 1 for c in marked} & channels
        pool = sorted(channels - present) + (sorted(present) if len(present) > 1 else [])
        removed.add(rng.choice(pool))
    programs = {}
    tempo_seen = False
    for t in midi.tracks:
        keep, carry = [], 0
        for m in t:
            if not m.is_meta and hasattr(m, "channel") and m.channel in removed:
                carry += m.time
                continue
            m = m.copy(time=m.time + carry)
            carry = 0
            if m.type in ("note_on", "note_off") and m.channel != 9:
                m = m.copy(note=min(127, max(0, m.note + shift)))
            elif m.type == "program_change" and m.channel != 9:
                if m.channel not in programs:
                    programs[m.channel] = exchange(m.program, rng)
                m = m.copy(program=programs[m.channel])
            elif m.type == "set_tempo":
                m = m.copy(tempo=max(1, min(0xFFFFFF, int(round(m.tempo / speed)))))
                tempo_seen = True
            keep.append(m)
        t[:] = keep
    if not tempo_seen and midi.tracks:
        midi.tracks[0].insert(0, mido.MetaMessage("set_tempo", tempo=int(round(500000 / speed)), time=0))
    midi.save(out)
    return {c for c in marked if c - 1 not in removed}


def augmented(files, folder):
    """COPIES altered copies of each file, as files of their own (with
    the source of the file they come from)."""
    rng = random.Random(SEED)
    out = []
    for i, f in enumerate(files):
        for k in range(COPIES):
            path = os.path.join(folder, "%d-%d.mid" % (i, k))
            try:
                marked = augment(f["path"], f["marked"], path, rng)
            except (OSError, ValueError, EOFError) as e:
                print("not augmented %s: %s" % (f["path"], e), file=sys.stderr)
                break
            if marked:
                out.append(dict(f, path=path, marked=marked, copy=True))
    return out


def measure(tool, files):
    out = subprocess.run([tool] + [f["path"] for f in files], check=True,
                         capture_output=True, text=True).stdout
    rows = {}
    for line in out.splitlines():
        p = line.split("\t")
        rows.setdefault(p[0], []).append((int(p[1]), int(p[3]), [float(v) for v in p[5:]]))
    return rows


# What a musician expects of each standardised measure before seeing the
# data, in log-odds per standard deviation: a melody is mostly single
# notes, sounds through much of the piece, lies high against the others,
# moves by steps more than leaps, repeats short patterns less than an
# arpeggio or a strum, varies its rhythm, is played a little louder, and is
# rarely a bass, a pad or a comping guitar, and hardly ever a woodblock
# or a sound effect. The fit pulls the weights from
# here towards what the labelled files show, as far as the
# penalties (PENALTY) let it: with a few dozen files, the prior
# keeps the model from learning one source's habits.
PRIOR = np.array([1.0, -1.0, 0.3, 0.6, 0.6, 0.5, -0.4, 0.0, -0.5, -0.3, 0.0, 0.3, 0.0, 0.3,
                  0.5, -1.0, -0.5, -0.3, -1.5])
PRIOR_BIAS = -1.5


def fit(X, y, lam, weight, iters=50):
    """Newton's method on the weighted log-likelihood with an L2 penalty
    on the distance from the prior (the bias free), each step halved until
    the penalised loss falls."""
    n, d = X.shape
    A = np.hstack([X, np.ones((n, 1))])
    w0 = np.append(PRIOR, PRIOR_BIAS)
    P = np.diag([lam[0]] * FAMILIES_FROM + [lam[1]] * (d - FAMILIES_FROM) + [1e-3])

    def loss(w):
        z = A @ w
        return (weight * (np.logaddexp(0, z) - y * z)).sum() + 0.5 * (w - w0) @ P @ (w - w0)

    w = w0.copy()
    now = loss(w)
    for _ in range(iters):
        p = 1.0 / (1.0 + np.exp(-np.clip(A @ w, -30, 30)))
        g = A.T @ (weight * (p - y)) + P @ (w - w0)
        H = (A * (weight * p * (1 - p))[:, None]).T @ A + P
        step = np.linalg.solve(H, g)
        t = 1.0
        while t > 1e-6 and loss(w - t * step) > now:
            t /= 2
        w -= t * step
        now = loss(w)
        if np.abs(t * step).max() < 1e-9:
            break
    return w[:d], w[d]


def logits(feats, words, w, b, mean, scale, use_words):
    z = b + ((feats - mean) / scale) @ w
    if use_words:
        alone = (feats[:, 0] >= NEED_SINGLE) & (z >= NEED_MUSIC)
        fo = (words & WORDS_FOR != 0) & (words & WORDS_AGAINST == 0)
        ag = (words & WORDS_AGAINST != 0) & (words & WORDS_FOR == 0)
        z = z + FOR_WEIGHT * (fo & alone) - AGAINST_WEIGHT * ag + SUNG_WEIGHT * ((words & WORDS_SUNG != 0) & alone)
    return z


def pick(channels, z):
    scores = [round(100.0 / (1.0 + math.exp(-v))) for v in z]
    best = max(scores)
    return min(c for c, s in zip(channels, scores) if s == best)


def table(files, rows):
    """Per file: channels, words, features, labels."""
    out = []
    for f in files:
        r = rows.get(f["path"], [])
        if not r:
            continue
        ch = [c for c, _, _ in r]
        out.append(dict(f, ch=ch, words=np.array([w for _, w, _ in r]),
                        X=np.array([x for _, _, x in r]),
                        y=np.array([1.0 if c in f["marked"] else 0.0 for c in ch])))
    return out


def rate(test, w, b, mean, scale, use_words):
    hits = 0
    for t in test:
        z = logits(t["X"], t["words"], w, b, mean, scale, use_words)
        hits += pick(t["ch"], z) in t["marked"]
    return hits, len(test)


def train(files, lam):
    """The model fitted on files (copies among them); a file and its copies
    weigh as much as one file, and the measures are standardised on the
    unaltered files."""
    X = np.vstack([t["X"] for t in files])
    y = np.concatenate([t["y"] for t in files])
    share = 1.0 / (1 + COPIES) if any(t.get("copy") for t in files) else 1.0
    weight = np.concatenate([np.full(len(t["y"]), share) for t in files])
    plain = np.vstack([t["X"] for t in files if not t.get("copy")])
    mean = plain.mean(axis=0)
    scale = plain.std(axis=0)
    scale[scale < 1e-6] = 1.0
    w, b = fit((X - mean) / scale, y, lam, weight)
    return w, b, mean, scale


def held_out(data, copies, lam, s):
    """The model fitted on every source but s, with the copies of their
    files, and the files of s."""
    return (train([t for t in data + copies if t["source"] != s], lam),
            [t for t in data if t["source"] == s])


def write_header(header, count, w, b, mean, scale):
    fmt = lambda a: ", ".join("%.6g" % v for v in a)
    with open(header, "w") as out:
        out.write(
            "// The tune score's model: written by tools/tune_fit.py from %d real\n"
            "// files (docs/tune-model.md); do not edit by hand.\n"
            "#ifndef MIDIBAS_PREP_TUNE_MODEL_H\n#define MIDIBAS_PREP_TUNE_MODEL_H\n\n"
            "#include \"tune-measures.h\"\n\nnamespace prep {\nnamespace tune_model {\n\n"
            "// Each measure is standardised, (x - MEAN) / SCALE, and weighed.\n"
            "const double MEAN[TUNE_FEATURES] = {%s};\n"
            "const double SCALE[TUNE_FEATURES] = {%s};\n"
            "const double WEIGHT[TUNE_FEATURES] = {%s};\n"
            "const double BIAS = %.6g;\n\n"
            "// The words, in log-odds; they count for a channel only when at\n"
            "// least WORDS_NEED_SINGLE of its onsets are single notes and its\n"
            "// music alone has log-odds of at least WORDS_NEED_MUSIC.\n"
            "const double FOR_WEIGHT = %.6g;\nconst double AGAINST_WEIGHT = %.6g;\n"
            "const double SUNG_WEIGHT = %.6g;\nconst double WORDS_NEED_SINGLE = %.6g;\n"
            "const double WORDS_NEED_MUSIC = %.6g;\n\n"
            "}  // namespace tune_model\n}  // namespace prep\n\n#endif\n"
            % (count, fmt(mean), fmt(scale), fmt(w), b, FOR_WEIGHT, AGAINST_WEIGHT,
               SUNG_WEIGHT, NEED_SINGLE, NEED_MUSIC))


def main():
    args = sys.argv[1:]
    lam = PENALTY
    if len(args) > 2 and args[1] == "--penalty":
        given = [float(v) for v in args[2].split(",")]
        lam = (given[0], given[-1])
        del args[1:3]
    tool = args[0]
    held = args[2] if len(args) > 2 and args[1] == "--held-out" else None
    header = args[1] if len(args) > 1 and not held else None
    files = [f for f in tune_data.locate() if f["marked"]]
    with tempfile.TemporaryDirectory() as folder:
        extra = augmented(files, folder)
        rows = measure(tool, files + extra)
        data = table(files, rows)
        copies = table(extra, rows)
    sources = sorted({t["source"] for t in data})
    print("%d labelled files from %s; %d altered copies to train on"
          % (len(data), ", ".join(sources), len(copies)))
    for penalty in [3, 10, 30, 100, 300, 1000, 1e9]:
        line = []
        for name, pool in (("", []), ("augmented ", copies)):
            music = words = 0
            for s in sources:
                (w, b, mean, scale), test = held_out(data, pool, (penalty, penalty), s)
                music += rate(test, w, b, mean, scale, False)[0]
                words += rate(test, w, b, mean, scale, True)[0]
            line.append("%smusic alone %d/%d, with words %d/%d" % (name, music, len(data),
                                                                   words, len(data)))
        print("penalty %5g: held out by source, %s; %s" % (penalty, line[0], line[1]))
    print("fitted with penalties %g and %g (augmented)" % lam)
    for s in sources:
        (w, b, mean, scale), test = held_out(data, copies, lam, s)
        m = rate(test, w, b, mean, scale, False)
        k = rate(test, w, b, mean, scale, True)
        print("  held out %-12s music alone %d/%d, with words %d/%d" % (s, m[0], m[1], k[0], k[1]))
    if held:
        # One model per source, fitted without it, for judging the whole
        # chain on files the model has not seen (tools/tune_loso.sh).
        os.makedirs(held, exist_ok=True)
        for s in sources:
            (w, b, mean, scale), _ = held_out(data, copies, lam, s)
            write_header(os.path.join(held, s + ".h"),
                         sum(t["source"] != s for t in data), w, b, mean, scale)
        print("wrote the held-out models in", held)
        return
    w, b, mean, scale = train(data + copies, lam)
    for n, v in zip(NAMES, w):
        print("  %-9s %+.3f" % (n, v))
    print("  bias      %+.3f" % b)
    if header:
        write_header(header, len(data), w, b, mean, scale)
        print("wrote", header)

main()
