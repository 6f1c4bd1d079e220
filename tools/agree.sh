#!/bin/sh
# Whether every build of midibas-prep reads real files alike: the Windows
# program under wine against the Linux one (--list, what it says and the
# file it writes, with the shift chosen and with none), and the web page
# in Chromium and Firefox (tests/web/groups/picks.js: the table and its
# marks, the summary, the roll's counts, the prepared file). The files
# are all of make eval's, labelled or not (tools/tune_data.py files).
# Prints each file that differs; fails when one does.
#   sh tools/agree.sh BUILD_DIR WIN_DIR
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
win=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
export WINEDEBUG=-all

/usr/bin/python3 "$here/tools/tune_data.py" files >"$work/files" || exit 1
rm -rf "$here/tools/__pycache__"

# What one build lists, says and writes for in.mid in its own folder.
prep_in() {
  dir=$1
  shift
  (
    cd "$dir" || exit 1
    for t in "-t 0" ""; do
      rm -f in.tvc.mid
      # shellcheck disable=SC2086
      "$@" --list $t in.mid
      echo "status $?"
      # shellcheck disable=SC2086
      "$@" $t in.mid
      echo "status $?"
      if [ -f in.tvc.mid ]; then od -An -tx1 in.tvc.mid; else echo "no file"; fi
    done
  ) >"$dir/out" 2>&1
}

files=0 differ=0
mkdir "$work/linux" "$work/windows"
while IFS= read -r f; do
  files=$((files + 1))
  cp "$f" "$work/linux/in.mid" && cp "$f" "$work/windows/in.mid" || exit 1
  prep_in "$work/linux" "$build/midibas-prep"
  prep_in "$work/windows" wine "$win/midibas-prep.exe"
  if ! cmp -s "$work/linux/out" "$work/windows/out"; then
    differ=$((differ + 1))
    echo "Windows differs: $f"
  fi
done <"$work/files"
echo "Linux against Windows under wine: $files files, $differ differ"

status=0
[ "$differ" -eq 0 ] || status=1
for browser in chromium firefox; do
  MIDIBAS_WEB_LIST=$work/files sh "$here/tests/web/run.sh" "$here" "$build" "$browser" picks
  case $? in
  0) ;;
  77) echo "$browser: skipped (see above)"; status=1 ;;
  *) status=1 ;;
  esac
done
exit $status
