#!/usr/bin/env bash
# Every ordinary form of main, in C and in C++, built against the installed
# package through find_package(Vur) and through pkg-config, and run headless: each
# program's main must run on the library's application thread (init_graphics
# finds the window) and its result must be the exit status, C's implicit return
# of 0 included.  A program with no main must fail to link naming main.  The
# programs are built optimised with warnings as errors, and one of them blits, so
# that the library's link-time code compiled again in a program's link warns of
# nothing.
#
# Usage: build_main_forms_from_package.sh BUILD_DIR CMAKE CC CXX PKG_CONFIG
set -euo pipefail
build=$1 cmake=$2 cc=$3 cxx=$4 pkg_config=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/vur-main-forms.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0

step() { echo "== $*"; }
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
quiet() {
  local log=$work/last.log
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "FAILED: $*" >&2
    exit 1
  fi
}

step "install into a scratch prefix"
quiet "$cmake" --install "$build" --prefix "$prefix"

# name | languages | the definition of main; "returns 4" in its body where it returns
forms=(
  "void|c cpp|int main(void) { init_graphics(); blit(NULL, 1, 0, NULL, 0, 0, 8, 8, 0); return 4; }"
  "empty|c cpp|int main() { init_graphics(); return 4; }"
  "pointers|c cpp|int main(int argc, char **argv) { init_graphics(); return argc == 1 && argv[0] == NULL ? 4 : 5; }"
  "array|c cpp|int main(int argc, char *argv[]) { init_graphics(); return argc == 1 && argv[1] == NULL ? 4 : 5; }"
  "const|c|int main(int argc, const char **argv) { init_graphics(); return argc == 1 && argv[0] == NULL ? 4 : 5; }"
  "implicit|c cpp|int main(void) { init_graphics(); }"
)
sources=$work/sources
mkdir -p "$sources"
expected=()
for form in "${forms[@]}"; do
  IFS='|' read -r name languages definition <<<"$form"
  status=4
  [[ $definition == *"return"* ]] || status=0
  for lang in $languages; do
    printf '#include <vur.h>\n%s\n' "$definition" >"$sources/$name-$lang.$lang"
    expected+=("$name-$lang:$status")
  done
done
for lang in c cpp; do
  printf '#include <vur.h>\nint helper(void) { return init_graphics(); }\n' >"$work/no_main.$lang"
done

step "build every form through find_package(Vur)"
cat >"$sources/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(main_forms LANGUAGES C CXX)
find_package(Vur REQUIRED)
file(GLOB forms ${CMAKE_CURRENT_SOURCE_DIR}/*.c ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
foreach(source ${forms})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE Vur::vur_main Vur::vur)
endforeach()
CMAKE
quiet "$cmake" -S "$sources" -B "$work/by-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release
quiet "$cmake" --build "$work/by-cmake"

step "build every form with pkg-config --static"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[[ -d $PKG_CONFIG_PATH ]] || PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name vur.pc -print -quit)")
flags=$("$pkg_config" --cflags --static --libs vur)
mkdir -p "$work/by-pkg-config"
for entry in "${expected[@]}"; do
  name=${entry%%:*}
  source=$(ls "$sources/$name".*)
  compiler=$cc
  [[ $source == *.cpp ]] && compiler=$cxx
  # Optimised, as a program is built for use: the library's link-time code is
  # compiled again in the program's link under the program's warning flags.
  # shellcheck disable=SC2086  # the flags are words
  quiet "$compiler" -O2 -Wall -Wextra -Werror -o "$work/by-pkg-config/$name" "$source" $flags
done

for way in by-cmake by-pkg-config; do
  step "run every form built $way"
  for entry in "${expected[@]}"; do
    name=${entry%%:*} want=${entry##*:}
    status=0
    VUR_BACKEND=headless timeout 60 "$work/$way/$name" >"$work/run.log" 2>&1 || status=$?
    if ((status != want)); then
      cat "$work/run.log" >&2
      fail "$way/$name ended with status $status, not $want"
    fi
  done
done

step "a program with no main fails to link, naming main"
for lang in c cpp; do
  compiler=$cc
  [[ $lang == cpp ]] && compiler=$cxx
  # shellcheck disable=SC2086
  if "$compiler" -o "$work/no_main" "$work/no_main.$lang" $flags >"$work/link.log" 2>&1; then
    fail "a program with no main linked ($compiler)"
  elif ! grep -q "undefined reference to \`main'" "$work/link.log"; then
    cat "$work/link.log" >&2
    fail "the link error does not name main ($compiler)"
  fi
done

((failures == 0)) || exit 1
echo "every form of main works"
