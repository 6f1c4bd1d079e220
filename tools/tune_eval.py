"""make eval: how often midibas-prep's automatic pick takes a marked
channel of real files, as they are and with every text event removed.

    python3 tools/tune_eval.py BUILD/midibas-prep

The files and their labels come from tools/tune_data.py (fetched on first
use). Prints a line per file and the rates per source and in all.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import tune_data  # noqa: E402


def auto_pick(prep, path):
    r = subprocess.run([prep, "--list", path], capture_output=True)
    for line in r.stdout.decode("latin-1").split("\r\n"):
        m = re.match(r"\* +(\d+) ", line)
        if m:
            return int(m.group(1))
    return 0


def main():
    prep = sys.argv[1]
    files = [f for f in tune_data.locate() if f["marked"]]
    per = {}
    with tempfile.TemporaryDirectory() as tmp:
        for i, f in enumerate(files):
            bare = os.path.join(tmp, "%d.mid" % i)
            tune_data.strip_text(f["path"], bare)
            a, b = auto_pick(prep, f["path"]), auto_pick(prep, bare)
            hit_a, hit_b = a in f["marked"], b in f["marked"]
            for key in (f["source"], "marked by " + f["how"]):
                s = per.setdefault(key, [0, 0, 0])
                s[0] += 1
                s[1] += hit_a
                s[2] += hit_b
            print("%-12s %-40s marked %-8s (%-6s) auto %2d %s, without text %2d %s" % (
                f["source"], os.path.basename(f["path"])[:40],
                ",".join(map(str, sorted(f["marked"]))), f["how"],
                a, "yes" if hit_a else "NO ", b, "yes" if hit_b else "NO"))
    print()
    print("| files             | count | marked channel taken | without text events |")
    print("|-------------------|-------|----------------------|---------------------|")
    total = [0, 0, 0]
    row = "| %-17s | %5d | %12d (%5.1f%%) | %11d (%5.1f%%) |"
    for key in sorted(per, key=lambda k: (k.startswith("marked"), k)):
        n, a, b = per[key]
        if not key.startswith("marked"):
            total = [total[0] + n, total[1] + a, total[2] + b]
        print(row % (key, n, a, 100.0 * a / n, b, 100.0 * b / n))
    n, a, b = total
    print(row % ("all", n, a, 100.0 * a / n, b, 100.0 * b / n))


main()
