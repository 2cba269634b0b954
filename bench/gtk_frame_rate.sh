#!/usr/bin/env bash
# The GTK frame rate at zoom 4 against zoom 1: bench/gtk_frames (a program that
# redraws the whole screen every frame) runs for a few seconds at each zoom under
# a private Xvfb on a free display, and the X server's CPU time is read from
# /proc before and after.  Prints each zoom's frames a second and X server CPU
# share, and the ratio of the two shares with its goal.
# Usage: bench/gtk_frame_rate.sh PROGRAM [SECONDS]
set -euo pipefail
program=$1 seconds=${2:-5}
if ! command -v Xvfb >/dev/null; then
  echo "gtk_frame_rate: skipped, Xvfb is missing"
  exit 0
fi
scratch=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$scratch"' EXIT
Xvfb -displayfd 3 -screen 0 2700x1100x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.1; done
display=:$(cat "$scratch/display")
ticks=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$xvfb/stat"; }

declare -A share
for zoom in 1 4; do
  before=$(cpu_ticks)
  t0=$(date +%s.%N)
  fps=$(DISPLAY=$display VUR_ZOOM=$zoom VUR_BACKEND=gtk "$program" "$seconds" | awk '/frames_per_second/ {print $2}')
  t1=$(date +%s.%N)
  after=$(cpu_ticks)
  share[$zoom]=$(awk -v a="$after" -v b="$before" -v t="$ticks" -v s="$t0" -v e="$t1" \
    'BEGIN {printf "%.3f", (a - b) / t / (e - s)}')
  echo "gtk zoom $zoom: ${fps} frames/s (goal 60 at zoom 4), X server CPU ${share[$zoom]} of one core"
done
awk -v four="${share[4]}" -v one="${share[1]}" \
  'BEGIN {printf "gtk X server CPU, zoom 4 / zoom 1: ratio %.2f goal 2\n", (one > 0 ? four / one : 0)}'
