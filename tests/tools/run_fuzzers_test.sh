#!/usr/bin/env bash
# Runs tools/run-fuzzers.sh on a build folder of fake fuzzers in the test's
# scratch folder: each fake records the flags it was started with and the seeds
# it was given, and stops with the status its name asks for.  Checks that a
# target with fuzz/NAME.options gets exactly that file's flags, one without gets
# none, seeds are copied into the working corpus, a found fault fails the run
# without stopping the other targets, and bad arguments are refused.
#   run_fuzzers_test.sh RUN_FUZZERS_SCRIPT
set -uo pipefail
script=$1
root=$(cd "$(dirname "$script")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A fake fuzzer: its flags one a line in NAME.flags, its corpus's files in
# NAME.seeds; one whose name has "faulty" in it fails as a crash would.
fake() {
  cat >"$scratch/build/fuzz/$1" <<'FAKE'
#!/usr/bin/env bash
name=$(basename "$0")
dir=$(dirname "$0")
for arg in "${@:1:$#-1}"; do echo "$arg"; done >"$dir/$name.flags"
ls "${!#}" >"$dir/$name.seeds"
echo "stat::average_exec_per_sec: 1234" >&2
[[ $name != *faulty* ]]
FAKE
  chmod +x "$scratch/build/fuzz/$1"
}

# The flags fuzz/NAME.options gives, as the script should pass them.
expected_flags() {
  local file=$root/fuzz/$1.options
  [[ -f $file ]] || return 0
  grep -v -e '^#' -e '^$' "$file"
}

mkdir -p "$scratch/build/fuzz"
fake draw_text_fuzz
fake regions_fuzz
fake faulty_fuzz
bash "$script" "$scratch/build" 7 >"$scratch/out" 2>"$scratch/err"
status=$?
[[ $status -eq 1 ]] || fail "a target that found a fault gives status 1, got $status"
grep -q "faulty_fuzz FOUND A FAULT" "$scratch/err" || fail "the faulty target is named on standard error"
[[ $(grep -c 'average_exec_per_sec' "$scratch/out") -eq 3 ]] || fail "every target's speed is reported"

# name | flags beyond the fixed ones | seeds expected in its working corpus
for name in draw_text_fuzz regions_fuzz faulty_fuzz; do
  flags=$scratch/build/fuzz/$name.flags
  [[ -f $flags ]] || {
    fail "$name was not run"
    continue
  }
  grep -qx -- "-max_total_time=7" "$flags" || fail "$name: no -max_total_time=7"
  grep -v -e '^-max_total_time=' -e '^-print_final_stats=' -e '^-artifact_prefix=' "$flags" >"$scratch/extra"
  if ! diff <(expected_flags "$name") "$scratch/extra" >/dev/null; then
    fail "$name: flags $(tr '\n' ' ' <"$scratch/extra") instead of those of its options file"
  fi
  if [[ -d $root/fuzz/corpus/$name ]]; then
    diff <(ls "$root/fuzz/corpus/$name") "$scratch/build/fuzz/$name.seeds" >/dev/null ||
      fail "$name: its seeds are not all in its working corpus"
  fi
done
[[ -n $(expected_flags draw_text_fuzz) ]] || fail "draw_text_fuzz has flags of its own in fuzz/draw_text_fuzz.options"

# Arguments that are refused before anything runs.
for args in "" "$scratch/build" "$scratch/build 0" "$scratch/build 1.5" "$scratch/build 3 extra"; do
  # shellcheck disable=SC2086 # the cases are words on purpose
  bash "$script" $args >/dev/null 2>&1
  status=$?
  [[ $status -eq 2 ]] || fail "arguments '$args' give status 2, got $status"
done

if ((failures)); then
  echo "$failures failed" >&2
  exit 1
fi
echo "run-fuzzers.sh: all cases passed"
