#!/usr/bin/env bash
# Runs every libFuzzer target in a build for a bounded time, each on a working
# copy of its seed corpus (fuzz/corpus/NAME), so the seeds in the tree stay as
# they are, and with the flags of fuzz/NAME.options when there is one (one
# libFuzzer flag a line; lines starting with # are comments).
# Usage: tools/run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
if [[ $# -ne 2 || ! $2 =~ ^[1-9][0-9]*$ ]]; then
  # libFuzzer takes a time of 0 as no limit at all.
  echo "usage: tools/run-fuzzers.sh BUILD_DIR SECONDS (a whole number of seconds above 0)" >&2
  exit 2
fi
build=$1 seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for bin in "$build"/fuzz/*_fuzz; do
  [[ -f $bin && -x $bin ]] || continue
  name=$(basename "$bin")
  work="$build/fuzz/corpus-$name"
  mkdir -p "$work"
  [[ -d $root/fuzz/corpus/$name ]] && cp -n "$root/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
  flags=()
  if [[ -f $root/fuzz/$name.options ]]; then
    while read -r flag; do
      [[ -z $flag || $flag == \#* ]] || flags+=("$flag")
    done <"$root/fuzz/$name.options"
  fi
  echo "== $name for ${seconds}s ${flags[*]}"
  if ! "$bin" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/fuzz/$name-" \
        ${flags[@]+"${flags[@]}"} "$work" \
        2>"$build/fuzz/$name.log"; then
    echo "$name FOUND A FAULT: see $build/fuzz/$name.log" >&2
    status=1
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' "$build/fuzz/$name.log" || true
done
exit $status
