#!/bin/sh
# Times midibas-play against sox making a square wave of the same length:
# a listing of 20000 pairs (mklisting) at a 5 ms unit, 17.5 minutes of
# sound at 44100 Hz, rendered by each in turn, RUNS times after a warm-up.
# Prints a markdown table of the medians; fails when midibas-play takes
# more than a third of sox's time. Run by `make bench` after the build.
#   bench/play/run.sh BUILD_DIR [RUNS]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-7}
cd "$build/bench/play"
unit=5
units=$(./mklisting 20000 bench.txt)
seconds=$(awk "BEGIN { printf \"%.3f\", $units * $unit / 1000 }")
echo "midibas-play against sox, 20000 pairs, $seconds s of sound at 44100 Hz, median of $runs runs"
echo
status=0
/usr/bin/python3 - "$runs" "$build/midibas-play" "$unit" "$seconds" <<'PY' || status=$?
import os, statistics, subprocess, sys, time

runs, play, unit, seconds = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
commands = {
    "midibas-play": [play, "-q", "-u", unit, "bench.txt", "play.wav"],
    "sox": ["sox", "-n", "-r", "44100", "-b", "16", "-c", "1", "sox.wav",
            "synth", seconds, "square", "440"],
}
times = {name: [] for name in commands}
for k in range(runs + 1):  # the first round warms up
    for name, cmd in commands.items():
        start = time.perf_counter()
        subprocess.run(cmd, check=True)
        if k > 0:
            times[name].append(time.perf_counter() - start)
sizes = {os.path.getsize("play.wav"), os.path.getsize("sox.wav")}
if len(sizes) != 1:
    sys.exit("the two WAV files differ in length: %s" % sorted(sizes))
med = {name: statistics.median(t) for name, t in times.items()}
print("| program      | median   | fastest  | slowest  |")
print("|--------------|----------|----------|----------|")
for name in commands:
    t = times[name]
    print("| %-12s | %6.0f ms | %6.0f ms | %6.0f ms |" % (name, med[name] * 1000, min(t) * 1000,
                                                        max(t) * 1000))
ratio = med["midibas-play"] / med["sox"]
print()
print("midibas-play / sox: %.3f (at most 0.333); WAV files of %d bytes each" % (ratio, sizes.pop()))
sys.exit(0 if ratio <= 1 / 3 else 1)
PY
rm -f play.wav sox.wav
[ "$status" -eq 0 ] || echo "midibas-play took more than a third of sox's time"
exit "$status"
