#!/usr/bin/env bash
# Builds the library, the demonstration and the examples for the web into
# BUILD_WEB_DIR (make web): the Debian sources and playwright-core
# (tools/web-sources.sh), FreeType, libpng and zlib for WebAssembly
# (tools/build-web-deps.sh), the font subset (tools/subset-font.py), then the
# tree itself under emcmake in BUILD_WEB_DIR/vur.  Each program becomes a page:
# BUILD_WEB_DIR/vur/demo/vur_demo.html with its .js, .wasm, .worker.js and .data;
# the pages the web tests drive are in BUILD_WEB_DIR/vur/tests/web/pages, and the
# unit tests for node (with Debian's GoogleTest sources) in BUILD_WEB_DIR/vur/tests/web/unit.
#   tools/build-web.sh BUILD_WEB_DIR [JOBS]
set -euo pipefail
dir=$(realpath -m "$1")
jobs=${2:-4}
root=$(cd "$(dirname "$0")/.." && pwd)
for tool in emcc emcmake; do
  command -v $tool >/dev/null || { echo "error: $tool is missing (Debian package emscripten; make web installs it)" >&2; exit 1; }
done
# Debian's emscripten runs node with Debian's acorn, which sits where Debian's
# own node looks (a node of another packaging may not).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
"$root/tools/web-sources.sh" "$dir"
"$root/tools/build-web-deps.sh" "$dir" "$jobs"

font_source=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
font=$dir/font/ipag-cp932.ttf
if [[ ! -f $font || $font -ot $root/src/encoding/cp932_table.inc ]]; then
  mkdir -p "$dir/font"
  "$root/tools/subset-font.py" "$font_source" "$font.part" && mv "$font.part" "$font"
fi

emcmake cmake -S "$root" -B "$dir/vur" -DCMAKE_BUILD_TYPE=Release -DVUR_TESTS=OFF -DVUR_WEB_TEST_PAGES=ON \
  -DVUR_WEB_UNIT_TESTS=$([[ -d /usr/src/googletest ]] && echo ON || echo OFF) \
  -DVUR_WEB_PREFIX="$dir/prefix" -DVUR_WEB_FONT="$font" >"$dir/configure.log" 2>&1 ||
  { cat "$dir/configure.log" >&2; exit 1; }
cmake --build "$dir/vur" -j "$jobs"
