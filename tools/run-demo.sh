#!/usr/bin/env bash
# Runs the demonstration: in a window when there is a display, otherwise on the
# headless backend, writing both pictures as PNG files.  Usage: tools/run-demo.sh BUILD_DIR
set -euo pipefail
build=$1
demo="$build/demo/vur_demo"
if [[ ! -x $demo ]]; then
  echo "The demonstration program is not built yet ($demo is missing)."
  exit 0
fi
if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]] && [[ ${VUR_BACKEND:-} != headless ]]; then
  echo "Running the demonstration in a window: press a key for the second picture, another to end."
  exec "$demo"
fi
out="$(cd "$build" && pwd)/demo-pictures"
mkdir -p "$out"
echo "No display: running the demonstration headless."
rm -f "$out/first.png" "$out/second.png"
VUR_BACKEND=headless VUR_SCRIPT="snap $out/first.png; key Return; snap $out/second.png; key Return" "$demo"
if [[ ! -s $out/first.png || ! -s $out/second.png ]]; then
  echo "error: the demonstration did not write both pictures into $out" >&2
  exit 1
fi
echo "The two pictures are in $out: first.png (the test picture) and second.png (with the spiral)"
