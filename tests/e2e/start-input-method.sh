#!/usr/bin/env bash
# Starts a Japanese input method for one test run: a D-Bus session bus of its own
# and Fcitx 5 with Mozc on it, everything inside DIR.  Mozc's server refuses to
# run as root, so under root Fcitx runs as the unprivileged user nobody (the bus
# lets both in).  On an X display Fcitx draws its own candidate window there (its
# xcb and classicui modules), where tests find it.  On a Wayland display
# (WAYLAND_DISPLAY) Fcitx joins it through its wayland module, as on a desktop;
# programs reach it over the bus through GTK's fcitx module, which draws the
# candidate window itself as a popup of the program's window.  With "relay",
# Fcitx also serves the compositor's input method relay (its waylandim module),
# which GTK's wayland module reaches through the compositor.  Prints, once Fcitx
# answers on the bus:
#   address=BUS-ADDRESS
#   pids=BUS-PID FCITX-PID
# or, when something is missing, one line "missing: WHAT (Debian package P)" and
# exit status 3.
#   start-input-method.sh DIR [relay]
set -u
. "$(dirname "$0")/session-bus.sh"
dir=$1
relay=${2:-}

for tool in dbus-daemon:dbus-daemon dbus-send:dbus-bin fcitx5:fcitx5 /usr/lib/mozc/mozc_server:mozc-server; do
  if ! command -v "${tool%%:*}" >/dev/null 2>&1; then
    echo "missing: ${tool%%:*} (Debian package ${tool##*:})"
    exit 3
  fi
done
if [[ ! -e /usr/lib/x86_64-linux-gnu/fcitx5/libmozc.so && -z $(find /usr/lib -path '*fcitx5*' -name '*mozc*.so' 2>/dev/null | head -n1) ]]; then
  echo "missing: Fcitx 5's Mozc engine (Debian package fcitx5-mozc)"
  exit 3
fi
# A library of this name somewhere under /usr/lib, or the line naming its package.
need_library() {
  if [[ -z $(find /usr/lib -path "*$1*" -name "$2" 2>/dev/null | head -n1) ]]; then
    echo "missing: $3"
    exit 3
  fi
}
need_library immodules im-fcitx5.so "GTK's Fcitx module (Debian package fcitx5-frontend-gtk3)"
if [[ -n ${WAYLAND_DISPLAY:-} ]]; then
  need_library fcitx5 libwayland.so "Fcitx 5's Wayland module (Debian package fcitx5-modules)"
  [[ $relay == relay ]] && need_library fcitx5 libwaylandim.so "Fcitx 5's Wayland input method module (Debian package fcitx5-modules)"
fi

as_user=()
if [[ $(id -u) -eq 0 ]]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
home=$dir/home
mkdir -p "$home/.config/fcitx5"
# The active input method is Mozc; keyboard-us stands for "closed".
cat >"$home/.config/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
EOF
# A lone Shift tap switches between the engine and the plain keyboard by
# default; the tests' Wayland keyboard taps Shift to hand the program its keymap,
# which would switch Mozc off before the first key.  Ctrl+Space still switches.
cat >"$home/.config/fcitx5/config" <<'EOF'
[Hotkey/AltTriggerKeys]
EOF
# The unprivileged user needs to reach its home and the bus inside DIR.
if [[ ${#as_user[@]} -gt 0 ]]; then chmod a+x "$dir" && chown -R 65534:65534 "$home"; fi

start_session_bus "$dir"

# The display Fcitx joins: X through its xcb module, Wayland through its wayland
# module (by the socket's full path: Fcitx's runtime folder is its own).
display=(DISPLAY="${DISPLAY:-}")
modules=keyboard,mozc,dbus,dbusfrontend,classicui,xcb
if [[ -n ${WAYLAND_DISPLAY:-} ]]; then
  socket=$WAYLAND_DISPLAY
  [[ $socket == /* ]] || socket=${XDG_RUNTIME_DIR:-}/$socket
  display=(WAYLAND_DISPLAY="$socket")
  modules=keyboard,mozc,dbus,dbusfrontend,classicui,wayland
  [[ $relay == relay ]] && modules+=,waylandim
fi
env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home" "${display[@]}" \
  DBUS_SESSION_BUS_ADDRESS="$address" LANG=C.UTF-8 \
  "${as_user[@]}" fcitx5 --disable=all --enable=$modules >"$dir/fcitx.log" 2>&1 &
fcitx_pid=$!

# Ready when Fcitx answers on the bus and has loaded Mozc.
for _ in $(seq 300); do
  if DBUS_SESSION_BUS_ADDRESS=$address dbus-send --session --print-reply --reply-timeout=500 \
       --dest=org.fcitx.Fcitx5 /controller org.fcitx.Fcitx.Controller1.AvailableInputMethods 2>/dev/null |
     grep -q '"mozc"'; then
    echo "address=$address"
    echo "pids=$bus_pid $fcitx_pid"
    exit 0
  fi
  if ! kill -0 "$fcitx_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
kill "$fcitx_pid" "$bus_pid" 2>/dev/null
echo "Fcitx 5 did not start with Mozc:" >&2
tail -n 20 "$dir/fcitx.log" >&2
exit 1
