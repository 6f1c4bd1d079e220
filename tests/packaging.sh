#!/bin/sh
# Checks of what the toolkit ships.
#   packaging.sh man SOURCE_DIR     every man page formats without a warning
#   packaging.sh install BUILD_DIR [PAGE]
#                                   make install's layout: four programs,
#                                   four man pages, and with PAGE (a build
#                                   that writes the web page) the page
#   packaging.sh dist ZIP [PAGE]    the Windows zip: four programs,
#                                   README.txt, the guide and the rendered
#                                   man pages, the texts with CR LF line
#                                   ends, and with PAGE the web page
# Exit 77 (skipped) when a tool the check needs is missing.
set -eu
programs="midibas midibas-prep midibas-play midibas-tape"
what=$1
arg=$2
with_page=${3:-}
case $what in
man)
  command -v man >/dev/null || { echo "skipped: needs man-db (not installed)"; exit 77; }
  for p in $programs; do
    page=$arg/man/$p.1
    [ -f "$page" ] || { echo "missing: $page"; exit 1; }
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "$page:"; echo "$warnings"; exit 1; }
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^NAME" || { echo "$page: no NAME section"; exit 1; }
  done
  ;;
install)
  prefix=$(mktemp -d /tmp/midibas-install-XXXXXX)
  trap 'rm -rf "$prefix"' EXIT
  cmake --install "$arg" --prefix "$prefix" >/dev/null
  for p in $programs; do
    [ -x "$prefix/bin/$p" ] || { echo "not installed: bin/$p"; exit 1; }
    [ -f "$prefix/share/man/man1/$p.1" ] || { echo "not installed: share/man/man1/$p.1"; exit 1; }
  done
  for p in midibas-prep midibas-play midibas-tape; do
    "$prefix/bin/$p" --version | grep -q "[0-9]" || { echo "$p --version"; exit 1; }
  done
  if [ -n "$with_page" ]; then
    grep -q '<html' "$prefix/share/midibas/midibas.html" 2>/dev/null || { echo "not installed: share/midibas/midibas.html"; exit 1; }
  fi
  extra=$(cd "$prefix" && find . -type f | sort |
    grep -v -e '^./bin/midibas' -e '^./share/man/man1/midibas' ${with_page:+-e '^./share/midibas/midibas.html$'} || true)
  [ -z "$extra" ] || { echo "installed besides: $extra"; exit 1; }
  ;;
dist)
  command -v unzip >/dev/null || { echo "skipped: needs unzip (not installed)"; exit 77; }
  [ -f "$arg" ] || { echo "missing: $arg"; exit 1; }
  list=$(unzip -Z1 "$arg" | LC_ALL=C sort | tr '\n' ' ')
  docs="docs/guide.md docs/man/midibas-play.md docs/man/midibas-prep.md docs/man/midibas-tape.md docs/man/midibas.md"
  want="README.txt $docs midibas-play.exe midibas-prep.exe midibas-tape.exe midibas.exe ${with_page:+midibas.html }"
  [ "$list" = "$want" ] || { echo "zip holds: $list"; exit 1; }
  text=$(mktemp /tmp/midibas-readme-XXXXXX)
  trap 'rm -f "$text"' EXIT
  for f in README.txt $docs; do
    unzip -p "$arg" "$f" >"$text"
    lines=$(grep -c '' "$text")
    crlf=$(grep -c "$(printf '\r')\$" "$text")
    [ "$lines" -gt 10 ] && [ "$lines" = "$crlf" ] || { echo "$f: $crlf of $lines lines end in CR LF"; exit 1; }
  done
  for p in $programs; do
    unzip -p "$arg" $p.exe | head -c 2 | grep -q MZ || { echo "$p.exe is not a Windows program"; exit 1; }
  done
  ;;
*)
  echo "usage: packaging.sh man|install|dist ARG" >&2
  exit 2
  ;;
esac
