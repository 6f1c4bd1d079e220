#!/bin/sh
# make test's closing line: which judges were missing, so that the tests
# needing them were skipped, and how to install them. Reads the CTest log
# of the build folder given.
#   skipped.sh BUILD_DIR
set -eu
log=$1/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
packages=$(sed -n 's/.*skipped: needs \(.*\) (not installed).*/\1/p' "$log" | tr ' ' '\n' | sort -u | tr '\n' ' ')
if [ -n "$packages" ]; then
  echo "skipped: the tests that need ${packages% } (not installed); install them with: make deps (or: sudo apt-get install ${packages% })"
fi
