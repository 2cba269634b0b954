#!/usr/bin/env bash
# check_quick_reference.sh HEADER PAGE -- every function and global that HEADER
# declares is named on PAGE (the one-page quick reference), so that a call added
# to the header cannot be left off it.  Lists the names missing and fails.
set -euo pipefail
header=$1 page=$2
# The declarations with comments and preprocessor lines taken out, one statement
# a line: a statement with a name and "(" declares a function, "extern" a global.
names=$(perl -0777 -ne '
  s{/\*.*?\*/}{}gs; s{//[^\n]*}{}g; s{^\s*#[^\n]*}{}mg; s{extern\s+"C"\s*\{}{}g; s{\s+}{ }g;
  for (split /[;{}]/) {
    next if /\btypedef\b/;
    if (/^\s*[\w\s\*]+?\b(\w+)\s*\(/) { print "$1\n" }
    elsif (/^\s*extern\s+[\w\s\*]+?\b(\w+)\s*(\[[^\]]*\])?\s*$/) { print "$1\n" }
  }' "$header" | sort -u)
if [[ -z $names ]]; then
  echo "found no declarations in $header" >&2
  exit 1
fi
missing=0
for name in $names; do
  if ! grep -qw -- "$name" "$page"; then
    echo "$page does not name $name" >&2
    missing=1
  fi
done
exit $missing
