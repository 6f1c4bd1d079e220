"""Fits the tune score's model and writes it as C++ tables.

    python3 tools/tune_fit.py BUILD/tune-features [src/prep/tune-model.h]

Measures every channel of the labelled real files (tools/tune_data.py)
with the program's own code (tune-features), fits an L2-regularised
logistic regression of "marked" on the standardised measures, chooses
the regularisation by leave-one-source-out cross-validation, reports the
held-out pick rates, and writes the tables. See docs/tune-model.md.
"""
import math
import subprocess
import sys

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
# cross-validated penalty lets it: with a few dozen files, the prior
# keeps the model from learning one source's habits.
PRIOR = np.array([1.0, -1.0, 0.3, 0.6, 0.6, 0.5, -0.4, 0.0, -0.5, -0.3, 0.0, 0.3, 0.0, 0.3,
                  0.5, -1.0, -0.5, -0.3, -1.5])
PRIOR_BIAS = -1.5


def fit(X, y, lam, iters=50):
    """Newton's method on the log-likelihood with an L2 penalty on the
    distance from the prior (the bias free)."""
    n, d = X.shape
    A = np.hstack([X, np.ones((n, 1))])
    w0 = np.append(PRIOR, PRIOR_BIAS)
    w = w0.copy()
    P = lam * np.eye(d + 1)
    P[d, d] = 1e-3
    for _ in range(iters):
        p = 1.0 / (1.0 + np.exp(-np.clip(A @ w, -30, 30)))
        g = A.T @ (p - y) + P @ (w - w0)
        H = (A * (p * (1 - p))[:, None]).T @ A + P
        step = np.linalg.solve(H, g)
        w -= step
        if np.abs(step).max() < 1e-9:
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
    X = np.vstack([t["X"] for t in files])
    y = np.concatenate([t["y"] for t in files])
    mean = X.mean(axis=0)
    scale = X.std(axis=0)
    scale[scale < 1e-6] = 1.0
    w, b = fit((X - mean) / scale, y, lam)
    return w, b, mean, scale


def main():
    tool = sys.argv[1]
    header = sys.argv[2] if len(sys.argv) > 2 else None
    files = [f for f in tune_data.locate() if f["marked"]]
    data = table(files, measure(tool, files))
    sources = sorted({t["source"] for t in data})
    print("%d labelled files from %s" % (len(data), ", ".join(sources)))
    best = None
    for lam in [3, 10, 30, 100, 300, 1000, 1e9]:
        music = words = 0
        for s in sources:
            w, b, mean, scale = train([t for t in data if t["source"] != s], lam)
            test = [t for t in data if t["source"] == s]
            music += rate(test, w, b, mean, scale, False)[0]
            words += rate(test, w, b, mean, scale, True)[0]
        print("lambda %5g: held out by source, music alone %d/%d, with words %d/%d"
              % (lam, music, len(data), words, len(data)))
        if best is None or music + words > best[1] or (music + words == best[1] and lam > best[0]):
            best = (lam, music + words, words)
    lam = best[0]
    print("chosen lambda %g" % lam)
    for s in sources:
        w, b, mean, scale = train([t for t in data if t["source"] != s], lam)
        test = [t for t in data if t["source"] == s]
        m = rate(test, w, b, mean, scale, False)
        k = rate(test, w, b, mean, scale, True)
        print("  held out %-12s music alone %d/%d, with words %d/%d" % (s, m[0], m[1], k[0], k[1]))
    w, b, mean, scale = train(data, lam)
    for n, v in zip(NAMES, w):
        print("  %-9s %+.3f" % (n, v))
    print("  bias      %+.3f" % b)
    if header:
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
                % (len(data), fmt(mean), fmt(scale), fmt(w), b, FOR_WEIGHT, AGAINST_WEIGHT,
                   SUNG_WEIGHT, NEED_SINGLE, NEED_MUSIC))
        print("wrote", header)


main()
