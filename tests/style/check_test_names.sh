#!/usr/bin/env bash
# Every GoogleTest case in the folder given is named Suite.Name, both parts in
# CamelCase (an upper-case letter, then letters and digits), so that the names
# read alike in CTest's output and in -R patterns.  Lists the names that are
# not, with their files, and fails.
#   check_test_names.sh TESTS_FOLDER
set -uo pipefail
folder=$1
bad=0
while IFS= read -r -d '' file; do
  # Whole file on one line, so that a name on the line after the macro counts too.
  while IFS= read -r name; do
    suite=${name%%,*} test=${name#*,}
    if [[ ! $suite =~ ^[A-Z][A-Za-z0-9]*$ || ! $test =~ ^[A-Z][A-Za-z0-9]*$ ]]; then
      echo "${file#"$folder"/}: $suite.$test"
      bad=1
    fi
  done < <(tr '\n' ' ' <"$file" |
           grep -oE '(^|[^A-Za-z0-9_])(TEST|TEST_F|TEST_P|TYPED_TEST)\(\s*[A-Za-z0-9_]+\s*,\s*[A-Za-z0-9_]+\s*\)' |
           sed -E 's/^[^(]*\(\s*//; s/\s*\)$//; s/\s*,\s*/,/')
done < <(find "$folder" -name '*.cpp' -print0)
if ((bad)); then
  echo "test names must be Suite.Name in CamelCase"
  exit 1
fi
