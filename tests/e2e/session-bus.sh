# session-bus.sh -- sourced by the scripts that start an input method: a D-Bus
# session bus of the test's own, listening in DIR, that lets every user in (an
# input method may run as another user than the program).
#   start_session_bus DIR      sets bus_pid and address, or exits 1 saying why
start_session_bus() {
  local dir=$1
  cat >"$dir/bus.conf" <<EOF2
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF2
  dbus-daemon --config-file="$dir/bus.conf" --nofork --print-address=1 >"$dir/address" 2>"$dir/bus.log" &
  bus_pid=$!
  # Bounds of 20 s and more here: each start waits on a loaded machine.
  for _ in $(seq 400); do
    [[ -s $dir/address ]] && break
    sleep 0.05
  done
  address=$(head -n1 "$dir/address")
  if [[ -z $address ]]; then
    kill "$bus_pid" 2>/dev/null
    echo "the D-Bus session did not start: $(cat "$dir/bus.log")" >&2
    exit 1
  fi
}
