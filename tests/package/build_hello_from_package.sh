#!/usr/bin/env bash
# Installs the build tree into a scratch prefix, builds examples/hello twice
# from outside the tree (a CMake project using find_package(Vur), and a plain
# compiler call with pkg-config --static), runs both on the headless backend
# through VUR_SCRIPT and checks the exit status and what the window showed.
#
# Usage: build_hello_from_package.sh BUILD_DIR HELLO_DIR CMAKE CC CXX PKG_CONFIG
set -euo pipefail
build=$1 hello_src=$2 cmake=$3 cc=$4 cxx=$5 pkg_config=$6

work=$(mktemp -d "${TMPDIR:-/tmp}/vur-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

step() { echo "== $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }
# Runs a command quietly, showing its output only when it fails.
quiet() {
  local log=$work/last.log
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    fail "$*"
  fi
}

step "install into a scratch prefix"
quiet "$cmake" --install "$build" --prefix "$prefix"
[[ -f $prefix/include/vur.h ]] || fail "vur.h was not installed"
qim=$prefix/bin/vur-qim
[[ -x $qim ]] || fail "vur-qim was not installed"
pc_file=$(find "$prefix" -name vur.pc -print -quit)
[[ -n $pc_file ]] || fail "vur.pc was not installed"

step "one version: the header's, the CMake package's, vur.pc's and vur-qim's"
version=$(sed -n 's/^#define VUR_VERSION_STRING "\(.*\)"$/\1/p' "$prefix/include/vur.h")
[[ -n $version ]] || fail "the installed vur.h has no VUR_VERSION_STRING"
config_version=$(find "$prefix" -name VurConfigVersion.cmake -print -quit)
[[ -n $config_version ]] || fail "VurConfigVersion.cmake was not installed"
grep -qF "set(PACKAGE_VERSION \"$version\")" "$config_version" ||
  fail "the CMake package's version is not $version"
pc_version=$(PKG_CONFIG_PATH=$(dirname "$pc_file") "$pkg_config" --modversion vur)
[[ $pc_version == "$version" ]] || fail "vur.pc says version $pc_version, vur.h $version"
[[ $("$qim" --version) == "vur-qim $version" ]] || fail "vur-qim --version does not say $version"

step "build hello through find_package(Vur)"
quiet "$cmake" -S "$hello_src" -B "$work/by-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release
quiet "$cmake" --build "$work/by-cmake"
by_cmake=$work/by-cmake/vur_hello

step "build hello with pkg-config --static"
export PKG_CONFIG_PATH=$(dirname "$pc_file")
flags=$("$pkg_config" --cflags --static --libs vur) || fail "pkg-config does not know vur"
by_pkg_config=$work/hello-pkg-config
# shellcheck disable=SC2086  # the flags are words
quiet "$cc" -o "$by_pkg_config" "$hello_src/hello.c" $flags

# The value 0..3 of screen pixel (x, y) in a snapshot, read through a raster
# file made by the installed vur-qim.  A snapshot larger than the screen (a
# zoomed window) is sampled at the pixel's top-left corner.
pixel_value() {
  local png=$1 x=$2 y=$3 raster=$1.qim
  quiet "$qim" to-qim "$png" "$raster"
  local header width zoom stride offset byte
  header=$(head -c 16 "$raster")
  width=$((10#${header:8:4}))
  zoom=$((width / 640))
  ((zoom >= 1)) || fail "snapshot $png is only $width pixels wide"
  stride=$(((width + 3) / 4))
  x=$((x * zoom)) y=$((y * zoom))
  offset=$((16 + y * stride + x / 4))
  byte=$(od -An -tu1 -j "$offset" -N1 "$raster" | tr -d ' ')
  echo $(((byte >> (2 * (x % 4))) & 3))
}

# The button spans (16, 96) to (143, 127); the lamp beside it is filled black
# after the first click.
for exe in "$by_cmake" "$by_pkg_config"; do
  name=$(basename "$exe")
  step "run $name headless"
  out=$work/runs/$name
  mkdir -p "$out"
  status=0
  VUR_BACKEND=headless \
    VUR_SCRIPT="snap $out/before.png; click 80 112; snap $out/after.png; key Return" \
    timeout 120 "$exe" >"$out/run.log" 2>&1 || status=$?
  if ((status == 124)); then
    cat "$out/run.log" >&2
    fail "$name did not end after the script's last key"
  fi
  if ((status != 0)); then
    cat "$out/run.log" >&2
    fail "$name ended with status $status"
  fi
  [[ -s $out/before.png && -s $out/after.png ]] || fail "$name: the script's snapshots are missing"
  [[ $(pixel_value "$out/before.png" 176 112) == 0 ]] || fail "$name: the lamp is lit before any click"
  [[ $(pixel_value "$out/after.png" 176 112) == 3 ]] || fail "$name: the click did not light the lamp"
  [[ $(pixel_value "$out/after.png" 16 96) == 3 ]] || fail "$name: the button's frame is missing"
  [[ $(pixel_value "$out/after.png" 600 230) == 0 ]] || fail "$name: the screen is not white where nothing is drawn"
done

step "both builds show the same pictures"
cmp -s "$work/runs/vur_hello/after.png.qim" "$work/runs/hello-pkg-config/after.png.qim" ||
  fail "the two builds of hello showed different pictures"
echo "package works"
