#!/usr/bin/env bash
# Every C and C++ source of the tree is laid out as .clang-format says: runs
# clang-format --dry-run -Werror over each file of the source folders, lists the
# files that differ with clang-format's own account of where, and fails.  Fix
# with `clang-format -i FILE`.  Skips (exit 77, which CTest counts as skipped)
# when clang-format is not installed.
#   check_format.sh SOURCE_DIR
set -uo pipefail
root=$1
if ! command -v clang-format >/dev/null 2>&1; then
  # The form GoogleTest gives a skip, so that `make test` lists the reason.
  echo "check_format.sh: Skipped"
  echo "clang-format is missing (Debian package clang-format)"
  echo "[  SKIPPED ] SourceFormat.MatchesClangFormat"
  exit 77
fi
folders=()
for folder in src include tests bench fuzz demo examples tools resources cmake; do
  [[ -d $root/$folder ]] && folders+=("$root/$folder")
done
differ=()
while IFS= read -r -d '' file; do
  if ! report=$(clang-format --style=file --dry-run -Werror "$file" 2>&1); then
    echo "$report" | head -n 20
    differ+=("${file#"$root"/}")
  fi
done < <(find "${folders[@]}" -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if ((${#differ[@]})); then
  echo "these files differ from .clang-format (run clang-format -i on them):"
  printf '  %s\n' "${differ[@]}"
  exit 1
fi
