#!/usr/bin/env bash
# The installed web package as an application writer uses it: the web build
# installed into a scratch prefix, then examples/hello built against it with the
# README's command (emcmake, find_package(Vur)) and with vur.pc; each must give
# a page with its script, module, worker and font.  Skips, naming the package,
# without emscripten or the web build.
#   web_package_test.sh SOURCE_DIR WEB_BUILD_DIR
set -uo pipefail
source_dir=$1 web=$2
name=Web/Package.HelloBuildsAgainstTheInstalledWebPackage
skip() { echo "$name: Skipped"; echo "$1"; echo "[  SKIPPED ] $name"; exit 77; }
command -v emcmake >/dev/null || skip "emscripten is missing (Debian package emscripten)"
[[ -f $web/vur/CMakeCache.txt ]] || skip "the web build is missing (make test builds it)"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; cat "$scratch"/*.log 2>/dev/null | tail -30; exit 1; }
cmake --install "$web/vur" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1 || fail "cmake --install"
emcmake cmake -S "$source_dir/examples/hello" -B "$scratch/hello" -DCMAKE_FIND_ROOT_PATH="$scratch/prefix" \
  >"$scratch/configure.log" 2>&1 || fail "emcmake cmake"
cmake --build "$scratch/hello" >"$scratch/build.log" 2>&1 || fail "cmake --build"
for f in vur_hello.html vur_hello.js vur_hello.wasm vur_hello.worker.js vur_hello.data; do
  [[ -s $scratch/hello/$f ]] || fail "find_package(Vur) made no $f"
done
mkdir -p "$scratch/pc"
flags=$(PKG_CONFIG_PATH=$scratch/prefix/lib/pkgconfig pkg-config --cflags --libs vur) || fail "pkg-config vur"
(cd "$scratch/pc" && emcc "$source_dir/examples/hello/hello.c" $flags -o hello.html >"$scratch/pc.log" 2>&1) ||
  fail "emcc with vur.pc"
for f in hello.html hello.js hello.wasm hello.worker.js hello.data; do
  [[ -s $scratch/pc/$f ]] || fail "vur.pc made no $f"
done
grep -q "vur_page\|vurPage" "$scratch/pc/hello.js" || fail "the page's script is not in hello.js"
echo "1 passed, 0 failed"
