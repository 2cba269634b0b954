#!/usr/bin/env bash
# Starts IBus with Mozc for one test run: a D-Bus session bus of its own and
# ibus-daemon with Mozc as its engine (on from the start), everything inside
# DIR.  Mozc's server refuses to run as root, and IBus takes connections only
# from its own user, so under root IBus runs as the unprivileged user nobody
# and so must the programs that use it (the user to run them as is printed).
# Prints, once IBus has Mozc as its engine:
#   address=BUS-ADDRESS
#   ibus=IBUS-ADDRESS
#   home=HOME (the home IBus and its programs share)
#   pids=BUS-PID IBUS-PID
#   user=UID (empty when not root)
# or, when something is missing, one line "missing: WHAT (Debian package P)" and
# exit status 3.
#   start-ibus.sh DIR
set -u
. "$(dirname "$0")/session-bus.sh"
dir=$1

for tool in dbus-daemon:dbus-daemon dbus-send:dbus-bin ibus-daemon:ibus ibus:ibus \
  /usr/lib/ibus-mozc/ibus-engine-mozc:ibus-mozc /usr/lib/mozc/mozc_server:mozc-server; do
  if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
    echo "missing: ${tool%%:*} (Debian package ${tool##*:})"
    exit 3
  fi
done
if [[ -z $(find /usr/lib -path '*immodules*' -name 'im-ibus.so' 2>/dev/null | head -n1) ]]; then
  echo "missing: GTK's IBus module (Debian package ibus-gtk3)"
  exit 3
fi

as_user=()
user=
if [[ $(id -u) -eq 0 ]]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  user=65534
fi
home=$dir/home
mkdir -p "$home/.config/mozc"
# Mozc starts in hiragana, not in direct input.
cat >"$home/.config/mozc/ibus_config.textproto" <<'EOF2'
engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
EOF2
if [[ -n $user ]]; then chmod a+x "$dir" && chown -R 65534:65534 "$home"; fi

start_session_bus "$dir"

ibus_address=unix:path=$home/ibus-socket
# The kind of session IBus's engines see, as a desktop's session names it, from
# the display the test started, never the caller's own session: on Wayland (no X
# display) Mozc gives its candidates to the program through IBus instead of to
# its own window, which is an X program.
if [[ -n ${WAYLAND_DISPLAY:-} && -z ${DISPLAY:-} ]]; then session_type=wayland; else session_type=x11; fi
run_as() {
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_RUNTIME_DIR="$home" DISPLAY="${DISPLAY:-}" XDG_SESSION_TYPE="$session_type" DBUS_SESSION_BUS_ADDRESS="$address" IBUS_ADDRESS="$ibus_address" \
    LANG=C.UTF-8 GSETTINGS_BACKEND=memory "${as_user[@]}" "$@"
}
# No panel: the program shows the composition; Mozc's own renderer shows the
# candidates under X, the program on Wayland.
run_as ibus-daemon --panel=disable --emoji-extension=disable --config=/usr/libexec/ibus-memconf \
  --address="$ibus_address" >"$dir/ibus.log" 2>&1 &
ibus_pid=$!

for _ in $(seq 300); do
  run_as ibus engine mozc-jp >/dev/null 2>&1
  if [[ $(run_as ibus engine 2>/dev/null) == mozc-jp ]]; then
    echo "address=$address"
    echo "ibus=$ibus_address"
    echo "home=$home"
    echo "pids=$bus_pid $ibus_pid"
    echo "user=$user"
    exit 0
  fi
  if ! kill -0 "$ibus_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
kill "$ibus_pid" "$bus_pid" 2>/dev/null
echo "IBus did not start with Mozc:" >&2
tail -n 20 "$dir/ibus.log" >&2
exit 1
