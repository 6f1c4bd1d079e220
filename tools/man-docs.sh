#!/bin/sh
# The man pages rendered as Markdown for reading in the source tree: the
# one command that makes docs/man/ (make man-docs) and that the docs test
# compares the checked-in files with.
#   man-docs.sh SOURCE_DIR OUT_DIR
set -eu
src=$1 out=$2
for page in "$src"/man/*.1; do
  name=$(basename "$page" .1)
  mandoc -T markdown -I os=midibas "$page" >"$out/$name.md"
done
