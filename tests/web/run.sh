#!/bin/sh
# The web page's tests, in Debian's chromium driven by playwright-core.
#   run.sh SOURCE_DIR BUILD_DIR GROUP [ARGS...]
# GROUP is one of page-test.js's groups. playwright-core comes from the
# registry by the lock file, into BUILD_DIR/web-tests, once. Exit 77
# (skipped) naming the package when chromium, node, npm or em++ is missing.
set -eu
src=$1
build=$2
shift 2

missing=""
[ -x /usr/bin/chromium ] || missing="$missing chromium"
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
  if ! cmp -s "$2/package-lock.json" package-lock.json || [ ! -d node_modules/playwright-core ]; then
    cp "$2/package.json" "$2/package-lock.json" .
    npm ci --no-audit --no-fund --loglevel=error >npm.log 2>&1 || { cat npm.log; exit 1; }
  fi' sh "$dir" "$src/tests/web"

MIDIBAS_PAGE=$page MIDIBAS_BIN=$build MIDIBAS_EXAMPLES=$src/examples \
  MIDIBAS_MODULES=$dir/node_modules MIDIBAS_OUT=$dir \
  exec node "$src/tests/web/page-test.js" "$@"
