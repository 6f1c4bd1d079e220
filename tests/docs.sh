#!/bin/sh
# Checks that the documents say what the tree holds.
#   docs.sh man SOURCE_DIR      docs/man/ is the current rendering of man/
#                               (make man-docs), and mandoc finds nothing
#                               to warn about in the pages
#   docs.sh design SOURCE_DIR   every path docs/design.md names from the
#                               source folder (src/..., tests/..., web/...,
#                               ...) exists
# Exit 77 (skipped) when a tool the check needs is missing.
set -eu
what=$1
src=$2
case $what in
man)
  command -v mandoc >/dev/null || { echo "skipped: needs mandoc (not installed)"; exit 77; }
  lint=$(mandoc -T lint -W warning "$src"/man/*.1 2>&1) || true
  [ -z "$lint" ] || { echo "$lint"; exit 1; }
  fresh=$(mktemp -d /tmp/midibas-man-docs-XXXXXX)
  trap 'rm -rf "$fresh"' EXIT
  sh "$src/tools/man-docs.sh" "$src" "$fresh"
  diff -r "$src/docs/man" "$fresh" >/dev/null || {
    diff -r "$src/docs/man" "$fresh" | head -40
    echo "docs/man/ is out of date with man/: run make man-docs"
    exit 1
  }
  ;;
design)
  doc=$src/docs/design.md
  [ -f "$doc" ] || { echo "missing: $doc"; exit 1; }
  roots='src|tests|web|tools|cmake|man|docs|bench|examples'
  paths=$(grep -oE "(^|[^A-Za-z0-9_./-])($roots)/[A-Za-z0-9_.*/-]*" "$doc" |
    sed -E 's/^[^A-Za-z]//; s/[.]$//' | sort -u)
  echo "$paths" | grep -q '^src/' || { echo "$doc names no src/ path"; exit 1; }
  missing=""
  for p in $paths; do
    # A path may hold a * for every program's folder: one match is enough.
    set -- "$src"/$p
    [ -e "$1" ] || missing="$missing $p"
  done
  [ -z "$missing" ] || { echo "docs/design.md names what is not there:$missing"; exit 1; }
  ;;
*)
  echo "usage: docs.sh man|design SOURCE_DIR" >&2
  exit 2
  ;;
esac
