#!/bin/sh
# Runs a test script whose judge may not be installed on this machine.
#   with-judge.sh PACKAGE PROBE COMMAND [ARG...]
# PROBE is a shell command that exits 0 when the judge works; when it does
# not, the test is reported skipped (status 77) with the package named, the
# line `make test` collects into its closing summary.
set -u
package=$1 probe=$2
shift 2
if ! sh -c "$probe" >/dev/null 2>&1; then
  echo "skipped: needs $package (not installed)"
  exit 77
fi
exec "$@"
