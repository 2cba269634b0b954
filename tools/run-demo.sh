#!/usr/bin/env bash
# Runs the demonstration: in a window when there is a display that can be
# reached, otherwise on the headless backend, writing both pictures as PNG files
# into BUILD_DIR/demo-pictures.  VUR_BACKEND=headless asks for the headless run
# even with a display.  Usage: tools/run-demo.sh BUILD_DIR
set -euo pipefail
build=$1
demo="$build/demo/vur_demo"
if [[ ! -x $demo ]]; then
  echo "error: the demonstration program is not built ($demo is missing)" >&2
  exit 1
fi

# A display that is named but cannot be opened (a stale DISPLAY after ssh, a
# stopped X server) would leave the program headless with no input, waiting for
# ever; such a display counts as none.
display_reachable() {
  if [[ -n ${WAYLAND_DISPLAY:-} ]]; then
    local socket=$WAYLAND_DISPLAY
    [[ $socket == /* ]] || socket="${XDG_RUNTIME_DIR:-/nonexistent}/$socket"
    [[ -S $socket ]] && return 0
  fi
  if [[ -n ${DISPLAY:-} ]]; then
    if command -v xprop >/dev/null; then
      xprop -root >/dev/null 2>&1 && return 0
    else
      return 0
    fi
  fi
  return 1
}

if [[ ${VUR_BACKEND:-} != headless ]]; then
  if display_reachable; then
    echo "Running the demonstration in a window: press a key for the second picture, another to end."
    exec "$demo"
  fi
  if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
    echo "The display (DISPLAY=${DISPLAY:-} WAYLAND_DISPLAY=${WAYLAND_DISPLAY:-}) cannot be opened."
  fi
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
