#!/bin/sh
# Times midibas-tape --check on a long side: twelve listings of 1920 to
# 2140 pairs (mklisting, as midibas writes them) written by --side as one
# tape sound of 14.5 minutes, once at 44100 Hz and once at 96000 Hz, and
# read back whole. sox reads the same WAV (the floor: the file's samples
# and nothing else) and puts it through the check's first filters, a
# high-pass at 150 Hz and a low-pass at 5.5 kHz (a peer). Each runs RUNS
# times in turn after a warm-up round; the table gives the medians of the
# wall time and of the processor time (user and system), which a machine
# shared with other work spreads less. Fails when a check does not read
# every program whole or takes more than twice the processor time of sox's
# filters. Run by `make bench` after the build.
#   bench/tape/run.sh BUILD_DIR [RUNS]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-5}
mkdir -p "$build/bench/tape"
cd "$build/bench/tape"
rm -f tune*.txt tune*.cas side*.wav
for k in 01 02 03 04 05 06 07 08 09 10 11 12; do
  "$build/bench/play/mklisting" $((1900 + 20 * ${k#0})) "tune$k.txt" >/dev/null
done
"$build/midibas-tape" -q --side side44.wav --rate 44100 tune*.txt
"$build/midibas-tape" -q --side side96.wav --rate 96000 tune*.txt
status=0
/usr/bin/python3 - "$runs" "$build/midibas-tape" <<'PY' || status=$?
import os, resource, statistics, subprocess, sys, time

runs, tape = int(sys.argv[1]), sys.argv[2]
sides = {"44.1 kHz": "side44.wav", "96 kHz": "side96.wav"}


def commands(wav):
    return {
        "midibas-tape --check": [tape, "--check", wav],
        "sox, filters": ["sox", wav, "-n", "highpass", "150", "lowpass", "5500"],
        "sox, read": ["sox", wav, "-n"],
    }


def timed(cmd, out):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(cmd, stdout=out, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return done.returncode, wall, cpu


ok = True
rows = []
for label, wav in sides.items():
    wall = {name: [] for name in commands(wav)}
    cpu = {name: [] for name in commands(wav)}
    for k in range(runs + 1):  # the first round warms up
        for name, cmd in commands(wav).items():
            with open("report.txt" if name.startswith("midibas") else os.devnull, "wb") as out:
                code, w, c = timed(cmd, out)
            if code != 0:
                sys.exit("%s exited %d" % (" ".join(cmd), code))
            if k > 0:
                wall[name].append(w)
                cpu[name].append(c)
    with open("report.txt", "rb") as f:
        report = f.read().decode("ascii").split("\r\n")
    # The first line gives the format and the length, the last the count.
    length = report[0].rsplit(", ", 1)[1]
    minutes, seconds = length.split(":")
    tape_seconds = 60 * int(minutes) + float(seconds)
    whole = report[-2].endswith("12 programs, 12 read whole")
    ok = ok and whole
    size = os.path.getsize(wav) / 1e6
    floor = statistics.median(cpu["sox, filters"])
    for name in wall:
        w, c = statistics.median(wall[name]), statistics.median(cpu[name])
        rows.append((label, name, size, w, c, tape_seconds / c, c / floor))
    ratio = statistics.median(cpu["midibas-tape --check"]) / floor
    ok = ok and ratio <= 2
    print("%s: %s, %.1f s of tape; --check %s; its processor time %.2f of sox's filters'"
          " (at most 2)" % (wav, length, tape_seconds,
                           "read all 12 programs whole" if whole else "did NOT read every program",
                           ratio))
print()
print("| WAV      | run                  |  MB   | wall ms | CPU ms | tape s / CPU s | CPU against sox, filters |")
print("|----------|----------------------|-------|---------|--------|----------------|--------------------------|")
for label, name, size, w, c, speed, against in rows:
    print("| %-8s | %-20s | %5.1f | %7.0f | %6.0f | %14.0f | %23.2fx |" % (
        label, name, size, w * 1000, c * 1000, speed, against))
sys.exit(0 if ok else 1)
PY
rm -f tune*.txt tune*.cas side*.wav report.txt
[ "$status" -eq 0 ] || echo "midibas-tape --check failed to read the side whole, or took more than twice sox's time"
exit "$status"
