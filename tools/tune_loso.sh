#!/bin/sh
# What the listener hears with models that never saw the files: for each
# source of the labelled data, the tune model is fitted on the other
# sources (tools/tune_fit.py --held-out), midibas-prep is built with it in
# a copy of the tree, and make eval's measure runs on that source's files.
# Prints every file's line, then the figures over all of them.
#   sh tools/tune_loso.sh BUILD_DIR WORK_DIR [PENALTY]
# (PENALTY: another than tune_fit.py's, to compare what each makes heard)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
work=$2
py=/usr/bin/python3
mkdir -p "$work/src"
# The tree as it is now, without its builds.
(cd "$here" && tar cf - --exclude=./build --exclude='./build-*' --exclude=./.git .) | (cd "$work/src" && tar xf -)
cmake --build "$build" --target tune-features >/dev/null
"$py" "$here/tools/tune_fit.py" "$build/tune-features" ${3:+--penalty "$3"} --held-out "$work/models" \
  >"$work/fit.txt"
[ -f "$work/bld/CMakeCache.txt" ] || cmake -S "$work/src" -B "$work/bld" -DCMAKE_BUILD_TYPE=Release >/dev/null
: >"$work/files.txt"
for model in "$work"/models/*.h; do
  source=$(basename "$model" .h)
  cp "$model" "$work/src/src/prep/tune-model.h"
  cmake --build "$work/bld" -j 2 --target midibas-prep midibas >/dev/null
  "$py" "$here/tools/tune_eval.py" "$work/bld/midibas-prep" "$work/bld/midibas" "$source" |
    grep -E ' marked [0-9]' >>"$work/files.txt"
done
"$py" - "$work/files.txt" <<'PY'
import re, sys
rows = []
for line in open(sys.argv[1]):
    print(line.rstrip())
    m = re.search(r"heard +(\d+)/ *(\d+)(.) +(\d+)/ *(\d+)(.) +by hand +(\d+)/ *(\d+)(.)", line)
    rows.append([(int(m.group(3 * k + 1)), int(m.group(3 * k + 2)), m.group(3 * k + 3) != "!")
                 for k in range(3)])
n = len(rows)
print()
print("held out source by source, %d files: heard, mean recall, mean precision" % n)
for k, name in enumerate(("as is", "no text", "by hand")):
    print("  %-8s %5.1f%% %5.1f%% %5.1f%%" % (
        name, 100.0 * sum(r[k][2] for r in rows) / n, sum(r[k][0] for r in rows) / n,
        sum(r[k][1] for r in rows) / n))
PY
