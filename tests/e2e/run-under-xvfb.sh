#!/usr/bin/env bash
# Runs a command on a display of its own: a fresh Xvfb on the first free display
# number (Xvfb picks it, -displayfd), with no window manager, stopped afterwards.
# Without Xvfb (or xdotool) the command runs with no display at all, and the end-to-end tests
# skip with a message saying so.  Listing the tests (--gtest_list_tests) needs no
# display.
#   run-under-xvfb.sh PROGRAM ARGS...
# With --desktop=wayland among the arguments the run goes to run-under-sway.sh
# instead (CTest gives one wrapper to both runs of the suite).
set -u

args=()
for arg in "$@"; do
  if [[ $arg == --desktop=wayland ]]; then wayland=1; else args+=("$arg"); fi
done
if [[ -n ${wayland:-} ]]; then exec "$(dirname "$0")/run-under-sway.sh" "${args[@]}"; fi

for arg in "$@"; do
  if [[ $arg == --gtest_list_tests ]]; then exec "$@"; fi
done

unset WAYLAND_DISPLAY
for tool in Xvfb:xvfb xdotool:xdotool; do
  if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
    echo "${tool%%:*} is not installed: the end-to-end tests need it (Debian package ${tool##*:}) and are skipped."
    unset DISPLAY
    exec "$@"
  fi
done

tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 2048x1536x24 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
cleanup() {
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# Up to 30 s: with many servers on the machine Xvfb tries display after display
# ("server already running") before it finds a free one, which under load has
# taken longer than 5 s.
for _ in $(seq 600); do
  [[ -s $tmp/display ]] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
  sleep 0.05
done
if [[ ! -s $tmp/display ]]; then
  echo "Xvfb did not start:" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$tmp/display")"
"$@"
