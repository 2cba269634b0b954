#!/usr/bin/env bash
# The GTK frame rate at zoom 4 against zoom 1: bench/gtk_frames (a program that
# redraws the whole screen every frame) runs for a few seconds at each zoom under
# a private Xvfb on a free display, and the X server's CPU time is read from
# /proc before and after.  Prints each zoom's frames a second and X server CPU
# share, and the ratio of the two shares.  Then, in the same run,
# the floor: FLOOR (bench/x_put_floor, by default beside PROGRAM) puts a whole
# zoomed screen onto a window of that size each frame the cheapest way the server
# has (MIT-SHM); zoom 4 against it says how much the server does beyond the least
# it must (its goal: 0.98-1.3), and the floor against zoom 1 how low the first
# ratio can go at all (on a machine where the floor alone is over twice zoom 1,
# zoom 4 is held to the floor rather than to zoom 1).
# Usage: bench/gtk_frame_rate.sh PROGRAM [SECONDS [FLOOR]]
set -euo pipefail
program=$1 seconds=${2:-5}
floor=${3:-$(dirname "$program")/vur_x_put_floor}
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

# Runs "$@" on the private display; sets fps and the X server's share of a core
# over that time.
fps="" share_now=""
measure() {
  local before after t0 t1
  before=$(cpu_ticks)
  t0=$(date +%s.%N)
  fps=$(DISPLAY=$display "$@" | awk '/frames_per_second/ {print $2}')
  t1=$(date +%s.%N)
  after=$(cpu_ticks)
  share_now=$(awk -v a="$after" -v b="$before" -v t="$ticks" -v s="$t0" -v e="$t1" \
    'BEGIN {printf "%.3f", (a - b) / t / (e - s)}')
}

declare -A share
for zoom in 1 4; do
  measure env VUR_ZOOM=$zoom VUR_BACKEND=gtk "$program" "$seconds"
  share[$zoom]=$share_now
  echo "gtk zoom $zoom: ${fps} frames/s (goal 60 at zoom 4), X server CPU ${share[$zoom]} of one core"
done
awk -v four="${share[4]}" -v one="${share[1]}" \
  'BEGIN {printf "gtk X server CPU, zoom 4 / zoom 1: ratio %.2f (held to the floor below)\n", (one > 0 ? four / one : 0)}'
if [[ -x $floor ]]; then
  measure "$floor" "$seconds"
  echo "x floor, 2560x960 by MIT-SHM: ${fps} frames/s, X server CPU ${share_now} of one core"
  awk -v four="${share[4]}" -v one="${share[1]}" -v f="$share_now" 'BEGIN {
    printf "gtk X server CPU, zoom 4 / floor: ratio %.2f goal 0.98-1.3 (the floor / zoom 1: %.2f)\n",
      (f > 0 ? four / f : 0), (one > 0 ? f / one : 0) }'
else
  echo "x floor: skipped, $floor is missing (it needs Xlib and its MIT-SHM extension)"
fi
