#!/usr/bin/env bash
# The web build's figures (make bench): builds what they need when the web
# build's tools are there, then runs bench/web/web_figures.js; says why and
# stops quietly when they are not.
#   bench/web/web_figures.sh NATIVE_BENCH_BUILD WEB_BUILD JOBS
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$(realpath -m "$1") web=$(realpath -m "$2") jobs=${3:-4}
if ! command -v emcc >/dev/null || ! command -v chromium >/dev/null; then
  echo "web figures: skipped (Debian packages emscripten and chromium; make web installs them)"
  exit 0
fi
"$root/tools/build-web.sh" "$web" "$jobs" >/dev/null || exit 1
export VUR_WEB_PAGES=$web/vur VUR_PLAYWRIGHT=$web/node/node_modules/playwright-core VUR_SOURCE_DIR=$root
node "$root/bench/web/web_figures.js" "$web/vur" "$native/bench/vur_web_draw_paths"
