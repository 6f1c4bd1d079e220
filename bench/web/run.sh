#!/bin/sh
# The web page against the native chain on the large file of the
# midibas-prep benchmark: prep, convert and render, timed in Chromium and
# in Firefox by the page's browser test and natively by running the
# programs. Run by `make bench` after it has built the tools and the page.
#   bench/web/run.sh BUILD_DIR
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
dir="$build/bench/web-run"
mkdir -p "$dir"
"$build/bench/prep/prep-mkbig" "$dir/big.mid" 1500000 >/dev/null
status=0
for browser in chromium firefox; do
  one=0
  sh "$src/tests/web/run.sh" "$src" "$build" "$browser" speed "$dir/big.mid" || one=$?
  case $one in
  0) ;;
  77) echo "the page's benchmark in $browser needs what its tests need: nothing measured" ;;
  *) status=$one ;;
  esac
  echo
done
exit "$status"
