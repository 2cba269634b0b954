#!/usr/bin/env bash
# dodge_test.sh GAME FOLDER -- examples/dodge played headless on virtual time:
# FOLDER/dodge.script holds keys and the clock's moves, and compares the game's
# pictures with FOLDER/ref/*.png.  On virtual time the game's frames follow the
# script's clock, not the machine's, so the pictures must match twice in a row
# and once more while busy loops keep every processor loaded.
set -uo pipefail
game=$1 folder=$2
scratch=$(mktemp -d)
busy=()
cleanup() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0

# Each run in a copy of the references, so that a failing run's actual and
# difference pictures land in the scratch folder.
play() {
  local name=$1 run="$scratch/$1"
  mkdir -p "$run/ref"
  cp "$folder"/ref/*.png "$run/ref/"
  (cd "$run" && VUR_BACKEND=headless VUR_SCRIPT_TIME=virtual VUR_SCRIPT="$(cat "$folder/dodge.script")" \
    timeout 120 "$game")
  local status=$?
  if [[ $status -ne 0 ]]; then
    echo "FAIL: $name: status $status" >&2
    ls "$run/ref" >&2
    failures=$((failures + 1))
  fi
}

play first
play second
loops=$(nproc)
[[ $loops -gt 8 ]] && loops=8
for _ in $(seq "$loops"); do
  (while :; do :; done) &
  busy+=($!)
done
play loaded
exit $((failures > 0))
