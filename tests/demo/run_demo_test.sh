#!/usr/bin/env bash
# tools/run-demo.sh, the command behind `make demo`, in the cases where it must
# not open a window: no display, a display that cannot be opened (it has to run
# headless rather than wait for ever for a key), VUR_BACKEND=headless; and a
# missing program, which is an error.
#   run_demo_test.sh RUN_DEMO_SCRIPT DEMO_PROGRAM
set -uo pipefail
script=$1 program=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A display number with no server: no socket and no lock file.
free_display=""
for n in $(seq 4000 4100); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then free_display=":$n"; break; fi
done

# case name | environment for the run
cases=(
  "no_display|-u DISPLAY -u WAYLAND_DISPLAY"
  "unreachable_display|-u WAYLAND_DISPLAY DISPLAY=$free_display"
  "unreachable_wayland|-u DISPLAY WAYLAND_DISPLAY=vur-no-such-wayland-socket"
  "headless_asked|DISPLAY=$free_display VUR_BACKEND=headless"
)
for c in "${cases[@]}"; do
  name=${c%%|*} envs=${c#*|}
  build="$scratch/$name"
  mkdir -p "$build/demo"
  ln -s "$program" "$build/demo/vur_demo"
  # shellcheck disable=SC2086
  out=$(env $envs bash "$script" "$build" 2>&1)
  status=$?
  [[ $status -eq 0 ]] || fail "$name: status $status: $out"
  for p in first second; do
    f="$build/demo-pictures/$p.png"
    if [[ ! -s $f ]] || [[ $(head -c 8 "$f" | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]]; then
      fail "$name: $p.png is missing or not a PNG picture"
    fi
  done
  cmp -s "$build/demo-pictures/first.png" "$build/demo-pictures/second.png" && fail "$name: both pictures are the same"
  [[ $out == *"$build/demo-pictures"* ]] || fail "$name: the output does not say where the pictures are: $out"
done

mkdir -p "$scratch/unbuilt"
if env -u DISPLAY -u WAYLAND_DISPLAY bash "$script" "$scratch/unbuilt" >/dev/null 2>&1; then
  fail "unbuilt: a missing program was reported as success"
fi

[[ $failures -eq 0 ]] && echo "run-demo.sh: all cases pass"
exit $((failures > 0))
