#!/usr/bin/env bash
# Runs one of the library's test programs built for the web (tests/web/unit)
# under node, on the headless backend, with the cases that cannot apply there
# left out and named with the reason.  Skips, naming the package, without node
# or the web build.  --each runs every case in a node of its own (host tests:
# one host a process), failing when any fails; a case still running after
# CASE_LIMIT seconds is ended and named with what it printed, so that one hung
# case fails alone instead of the whole run timing out without a word.
#   run_unit.sh NAME PROGRAM_JS [--each] [EXCLUDED_FILTER REASON]
set -uo pipefail
name=$1 program=$2
shift 2
each=""
[[ ${1:-} == --each ]] && { each=1; shift; }
excluded=${1:-} reason=${2:-}
skip() { echo "$name: Skipped"; echo "$1"; echo "[  SKIPPED ] $name"; exit 77; }
command -v node >/dev/null || skip "node is missing (Debian package nodejs)"
[[ -f $program ]] || skip "the web build's tests are missing (Debian packages emscripten and googletest; make test builds them)"
cd "$(dirname "$program")" || exit 1
filter=()
[[ -n $excluded ]] && filter=(--gtest_filter="-$excluded")
node_run=(node --no-experimental-fetch "$(basename "$program")")
run() { "${node_run[@]}" "$@"; }
limit=${CASE_LIMIT:-60}
run_case() { timeout -k 5 "$limit" "${node_run[@]}" "$@"; }
if [[ -n $each ]]; then
  status=0 passed=0 failed=0
  cases=$(run_case --gtest_list_tests "${filter[@]}" | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
  for c in $cases; do
    out=$(run_case --gtest_filter="$c" 2>&1)
    case_status=$?
    if [[ $case_status -eq 0 ]]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1)) status=1
      if [[ $case_status -eq 124 || $case_status -eq 137 ]]; then
        echo "$c: still running after $limit s, ended; what it printed:"
      else
        echo "$c: failed (status $case_status):"
      fi
      echo "$out"
    fi
  done
  echo "$passed passed, $failed failed"
else
  run "${filter[@]}"
  status=$?
fi
if [[ -n $excluded && $status -eq 0 ]]; then
  echo "$name: Skipped"
  echo "in part: ${excluded//:/, } ($reason)"
  echo "[  SKIPPED ] $name"
fi
exit $status
