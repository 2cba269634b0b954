#!/usr/bin/env bash
# build_reference.sh DOXYGEN DOXYFILE OUTPUT -- makes the reference of vur.h in
# OUTPUT/html and fails, listing the warnings, when doxygen gave any: every public
# name must be documented.  Exits 77 (a skip for CTest) when doxygen is missing.
set -euo pipefail
doxygen=$1 doxyfile=$2 output=$3
if [[ -z $doxygen || ! -x $doxygen ]]; then
  echo "doxygen is missing: install the Debian package doxygen (tools/install-deps.sh test does)" >&2
  exit 77
fi
rm -rf "$output/html"
mkdir -p "$output"
: >"$output/warnings.log"
"$doxygen" "$doxyfile"
if [[ -s $output/warnings.log ]]; then
  echo "the reference has $(wc -l <"$output/warnings.log") warning line(s); each public name needs its comment:" >&2
  cat "$output/warnings.log" >&2
  exit 1
fi
[[ -f $output/html/index.html ]] || { echo "doxygen made no $output/html/index.html" >&2; exit 1; }
echo "reference: $output/html/index.html"
