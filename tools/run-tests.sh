#!/usr/bin/env bash
# Runs the tests of a build with CTest, then says why each skipped test was
# skipped: CTest itself lists skipped tests by name only.
#   tools/run-tests.sh BUILD_DIR CTEST_ARGS...
set -uo pipefail
build=$1
shift
ctest --test-dir "$build" --output-on-failure --no-tests=error "$@"
status=$?

# Each test's block in the log starts "N/M Test: NAME"; GoogleTest prints a skip
# as "FILE:LINE: Skipped", the reason, then "[  SKIPPED ] NAME".
log="$build/Testing/Temporary/LastTest.log"
if [[ -f $log ]]; then
  awk '
    / Test: /          { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); reason = ""; inside = 0; next }
    /: Skipped$/       { inside = 1; next }
    /^\[  SKIPPED \] / { if (name != "" && !(name in seen)) {
                           seen[name] = 1
                           if (reason == "") reason = "(no reason given)"
                           printf "  %s: %s\n", name, reason
                         }
                         inside = 0; next }
    inside             { reason = (reason == "" ? $0 : reason " " $0) }
  ' "$log" >"$build/Testing/Temporary/skips.txt"
  if [[ -s $build/Testing/Temporary/skips.txt ]]; then
    echo "Skipped tests and why:"
    cat "$build/Testing/Temporary/skips.txt"
  fi
fi
exit $status
