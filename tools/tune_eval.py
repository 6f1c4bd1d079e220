"""make eval: what a listener hears of real files' tunes after the whole
chain, and how often midibas-prep's automatic pick takes a marked channel.

    python3 tools/tune_eval.py BUILD/midibas-prep BUILD/midibas [SOURCE...]

The files and their labels come from tools/tune_data.py (fetched on first
use); "heard" is measured by tools/tune_heard.py. Each file is run three
ways: as it is, with every text event removed (the pick has only the
music), and with its marked channels given by hand (`-c 4,8`: the
ceiling). Prints a line per file, then the figures per source and in all;
with SOURCE names, only the files of those sources.
"""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tune_data  # noqa: E402
import tune_heard  # noqa: E402

RUNS = ("as is", "no text", "by hand")


def auto_pick(prep, path):
    """The channels --list marks with '*' (what auto takes)."""
    r = subprocess.run([prep, "--list", path], capture_output=True)
    taken = set()
    for line in r.stdout.decode("latin-1").split("\r\n"):
        m = re.match(r"([*+]+) +(\d+) ", line)
        if m and "*" in m.group(1):
            taken.add(int(m.group(2)))
    return taken


def one(prep, midibas, f):
    """Everything measured on one file."""
    line = tune_heard.melody(f["path"], sorted(f["marked"]))
    with tempfile.TemporaryDirectory() as tmp:
        # The stripped copy keeps the file's name, so that the chain's output is named alike.
        bare = os.path.join(tmp, os.path.basename(f["path"]))
        tune_data.strip_text(f["path"], bare)
        out = dict(f, notes=len(line),
                   pick=(auto_pick(prep, f["path"]), auto_pick(prep, bare)))
        out["heard"] = (tune_heard.heard(prep, midibas, f["path"], line),
                        tune_heard.heard(prep, midibas, bare, line),
                        tune_heard.heard(prep, midibas, f["path"], line, f["marked"]))
    return out


def chans(s):
    return ",".join(map(str, sorted(s))) or "-"


def main():
    prep, midibas, only = sys.argv[1], sys.argv[2], set(sys.argv[3:])
    files = [f for f in tune_data.locate() if f["marked"] and (not only or f["source"] in only)]
    with concurrent.futures.ProcessPoolExecutor(max_workers=2) as pool:
        results = list(pool.map(one, [prep] * len(files), [midibas] * len(files), files))
    groups = {}
    for r in results:
        taken = [bool(p & r["marked"]) for p in r["pick"]]
        r["taken"] = taken
        print("%-12s %-34s marked %-7s (%-6s) auto %-5s %s, no text %-5s %s | heard "
              "%3.0f/%3.0f%s  %3.0f/%3.0f%s  by hand %3.0f/%3.0f%s" % (
                  r["source"], os.path.basename(r["path"])[:34], chans(r["marked"]), r["how"],
                  chans(r["pick"][0]), "yes" if taken[0] else "NO ",
                  chans(r["pick"][1]), "yes" if taken[1] else "NO ",
                  *sum(((100 * h[0], 100 * h[1], " " if h[2] else "!") for h in r["heard"]), ())))
        for key in (r["source"], "marked by " + r["how"], "all"):
            groups.setdefault(key, []).append(r)
    order = sorted(groups, key=lambda k: (k == "all", k.startswith("marked"), k))
    print()
    print("recall/precision per file: melody notes heard / sounding pairs that are the tune, "
          "in %; '!' the tune not heard")
    print()
    print("| files             | count | marked channel taken | without text events |")
    print("|-------------------|-------|----------------------|---------------------|")
    row = "| %-17s | %5d | %12d (%5.1f%%) | %11d (%5.1f%%) |"
    for key in order:
        g = groups[key]
        n, a, b = len(g), sum(r["taken"][0] for r in g), sum(r["taken"][1] for r in g)
        print(row % (key, n, a, 100.0 * a / n, b, 100.0 * b / n))
    print()
    print("The tune heard (recall and precision both %d%% or more), mean recall, mean precision:"
          % (100 * tune_heard.HEARD))
    print()
    print("| files             | count | " + " | ".join("%-23s" % r for r in RUNS) + " |")
    print("|-------------------|-------|" + "|".join("-" * 25 for _ in RUNS) + "|")
    for key in order:
        g = groups[key]
        cells = []
        for k in range(len(RUNS)):
            n = len(g)
            heard = sum(r["heard"][k][2] for r in g)
            recall = sum(r["heard"][k][0] for r in g) / n
            precision = sum(r["heard"][k][1] for r in g) / n
            cells.append("%5.1f%% %5.1f%% %5.1f%%" % (100.0 * heard / n, 100 * recall,
                                                     100 * precision))
        print("| %-17s | %5d | " % (key, len(g)) + " | ".join("%-23s" % c for c in cells) + " |")


main()
