#!/usr/bin/env bash
# A key's way from the X server to wait_key in the GTK window against a bare
# GTK window's key handler, measured the same way: each program under a
# private Xvfb of its own on a free display, key_latency_driver sends XTest key
# presses to the two in turn and times each until the program answers through
# a pipe.  Prints each median with its quartiles, and the ratio of the medians
# with its goal.
# Usage: bench/gtk_key_latency.sh BUILD_BENCH_DIR [KEYS]
set -euo pipefail
dir=$1 keys=${2:-400}
driver=$dir/vur_key_latency_driver
if ! command -v Xvfb >/dev/null; then
  echo "gtk_key_latency: skipped, Xvfb is missing"
  exit 0
fi
if [[ ! -x $driver ]]; then
  echo "gtk_key_latency: skipped, $driver is missing (it needs Xlib and XTest: libxtst-dev)"
  exit 0
fi
scratch=$(mktemp -d)
servers=()
trap 'kill "${servers[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$scratch"' EXIT
display() { # starts an Xvfb, sets shown to its display
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display$1" 2>/dev/null &
  servers+=($!)
  for _ in $(seq 300); do [[ -s $scratch/display$1 ]] && break; sleep 0.1; done
  shown=:$(cat "$scratch/display$1")
}
display vur; vur_display=$shown
display bare; bare_display=$shown
export GTK_IM_MODULE=gtk-im-context-simple NO_AT_BRIDGE=1 VUR_BACKEND=gtk
result=$("$driver" "$keys" "$vur_display" "$dir/vur_gtk_keys" "$bare_display" "$dir/vur_gtk_bare_keys")
vur=$(awk '$1 == "A" {$1 = ""; print}' <<<"$result")
bare=$(awk '$1 == "B" {$1 = ""; print}' <<<"$result")
echo "gtk key to wait_key:$vur"
echo "bare gtk key handler:$bare"
awk -v v="$(awk '{print $2}' <<<"$vur")" -v b="$(awk '{print $2}' <<<"$bare")" \
  'BEGIN {printf "gtk key to wait_key / bare gtk key handler: ratio %.2f goal 1.2\n", (b > 0 ? v / b : 0)}'
