#!/bin/sh
# The web page's tests in a browser, Debian's chromium or firefox-esr,
# driven by puppeteer-core.
#   run.sh SOURCE_DIR BUILD_DIR BROWSER GROUP [ARGS...]
# BROWSER is chromium or firefox, GROUP one of page-test.js's groups.
# puppeteer-core comes from the registry by the lock file, into
# BUILD_DIR/web-tests, once. Exit 77 (skipped) naming the packages
# missing: the browser's, nodejs, npm, emscripten.
set -eu
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
browser=$3
shift 3

missing=""
case $browser in
chromium) [ -x /usr/bin/chromium ] || missing="$missing chromium" ;;
firefox) [ -x /usr/bin/firefox-esr ] || missing="$missing firefox-esr" ;;
*) echo "run.sh: no browser called $browser (chromium, firefox)"; exit 2 ;;
esac
command -v node >/dev/null 2>&1 || missing="$missing nodejs"
command -v npm >/dev/null 2>&1 || missing="$missing npm"
command -v em++ >/dev/null 2>&1 || missing="$missing emscripten"
[ -z "$missing" ] || { echo "skipped: needs${missing} (not installed)"; exit 77; }
page=$build/web/midibas.html
[ -f "$page" ] || { echo "no page at $page: the build did not write it"; exit 1; }

dir=$build/web-tests
mkdir -p "$dir"
# One install for the tests running side by side.
flock "$dir/.npm-lock" sh -c '
  cd "$1"
  if ! cmp -s "$2/package-lock.json" package-lock.json || [ ! -d node_modules/puppeteer-core ]; then
    cp "$2/package.json" "$2/package-lock.json" .
    npm ci --no-audit --no-fund --loglevel=error >npm.log 2>&1 || { cat npm.log; exit 1; }
  fi' sh "$dir" "$src/tests/web"

MIDIBAS_PAGE=$page MIDIBAS_BIN=$build MIDIBAS_EXAMPLES=$src/examples \
  MIDIBAS_MODULES=$dir/node_modules MIDIBAS_OUT=$dir \
  exec node "$src/tests/web/page-test.js" "$browser" "$@"
