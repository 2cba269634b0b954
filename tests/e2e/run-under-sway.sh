#!/usr/bin/env bash
# Runs a command on a Wayland display of its own: a fresh headless sway (no X,
# no Xwayland) in a runtime folder of its own, stopped afterwards.  Sway refuses
# to run as root, so under root it runs as the unprivileged user nobody (through
# setpriv); the test, as root, may still talk to it.  Windows float at their own
# size, as on a desktop.
#
# A headless seat has no keyboard: the seat gains one only while a typing tool's
# virtual keyboard exists, and a client binds it only after the seat said so, so
# the first key of every `wtype` call would be lost (it arrives as a key already
# held when the keyboard entered the window, which clients rightly ignore).  A
# resident virtual keyboard, held for the whole run, makes the seat's keyboard
# always there, as a real one is.
# Without sway, wtype, grim or swaymsg the command runs with no display, and the
# end-to-end tests skip, naming the missing package.
# With --input-method=relay among the arguments the input method tests reach
# their input method through the compositor's relay (E2E_INPUT_METHOD=relay)
# instead of over D-Bus.  Floating
# windows may be larger than the output, as on X, so that a window opened at a
# large zoom and desktop scale keeps that size (sway's default would make it fit
# the output, and the screen would be shown at a smaller scale).
#   run-under-sway.sh PROGRAM ARGS...
set -u

command=()
for arg in "$@"; do
  if [[ $arg == --input-method=relay ]]; then export E2E_INPUT_METHOD=relay; else command+=("$arg"); fi
done
set -- "${command[@]}"
for arg in "$@"; do
  if [[ $arg == --gtest_list_tests ]]; then exec "$@"; fi
done

unset DISPLAY WAYLAND_DISPLAY
for tool in sway:sway swaymsg:sway wtype:wtype grim:grim; do
  if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
    export E2E_MISSING="${tool%%:*} (Debian package ${tool##*:})"
    echo "${tool%%:*} is not installed: the Wayland end-to-end tests need it (Debian package ${tool##*:}) and are skipped."
    exec "$@"
  fi
done

tmp=$(mktemp -d)
runtime=$tmp/runtime
mkdir -m 700 "$runtime"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  chown 65534:65534 "$runtime"
  chmod a+x "$tmp"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
cat >"$tmp/config" <<'EOF'
output HEADLESS-1 resolution 2048x1536 position 0 0
xwayland disable
default_border none
default_floating_border none
for_window [app_id=".*"] floating enable
focus_follows_mouse no
floating_maximum_size -1 x -1
EOF
chmod a+r "$tmp/config"
env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
  WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman LANG=C.UTF-8 \
  "${as_user[@]}" sway -c "$tmp/config" >"$tmp/sway.log" 2>&1 &
sway_pid=$!
keyboard_pid=
cleanup() {
  [[ -n $keyboard_pid ]] && kill "$keyboard_pid" 2>/dev/null
  kill "$sway_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

socket=
# Up to 30 s: sway starts slowly on a loaded machine.
for _ in $(seq 600); do
  socket=$(find "$runtime" -maxdepth 1 -type s -name 'wayland-*' 2>/dev/null | head -n1)
  ipc=$(find "$runtime" -maxdepth 1 -type s -name 'sway-ipc.*' 2>/dev/null | head -n1)
  [[ -n $socket && -n $ipc ]] && break
  if ! kill -0 "$sway_pid" 2>/dev/null; then break; fi
  sleep 0.05
done
if [[ -z $socket || -z ${ipc:-} ]]; then
  echo "sway did not start:" >&2
  cat "$tmp/sway.log" >&2
  exit 1
fi
# E2E_SWAY_PID: for the tests of a compositor going away under a program.
export WAYLAND_DISPLAY=$socket SWAYSOCK=$ipc XDG_RUNTIME_DIR=$runtime E2E_SWAY_PID=$sway_pid
# The resident keyboard: a typing tool that waits (almost) for ever before its
# one key.
wtype -s 2000000000 -k Shift_L &
keyboard_pid=$!
for _ in $(seq 500); do
  swaymsg -t get_seats 2>/dev/null | grep -q '"keyboard"' && break
  sleep 0.02
done
"$@"
