#!/usr/bin/env bash
# Runs tools/install-deps.sh with a fake apt-get, dpkg-query, id and sudo first
# on PATH and nothing else of the system's package tools, so that each way of
# becoming root, a held lock, empty or stale package lists and each package set
# are exercised and nothing is installed.  The fakes keep their state and the
# calls they saw in the test's scratch folder.
#   install_deps_test.sh INSTALL_DEPS_SCRIPT
set -uo pipefail
script=$1
scratch=$(mktemp -d)
trap '[[ -n ${KEEP:-} ]] || rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $case_name: $*" >&2; failures=$((failures + 1)); }

# The real tools the script may use, and nothing else (no real sudo or apt-get).
mkdir -p "$scratch/bin" "$scratch/fake"
for tool in bash env grep tee sleep mktemp rm cat true; do
  ln -s "$(type -P "$tool")" "$scratch/bin/$tool"
done

cat >"$scratch/fake/id" <<'FAKE'
#!/bin/bash
echo "$FAKE_UID"
FAKE
cat >"$scratch/fake/dpkg-query" <<'FAKE'
#!/bin/bash
# dpkg-query -W -f=FORMAT PACKAGE: installed when listed in the state.
grep -qx -- "${!#}" "$FAKE_STATE/installed" || exit 1
echo "install ok installed"
FAKE
cat >"$scratch/fake/apt-get" <<'FAKE'
#!/bin/bash
# Records each call; fails with apt's lock message while lock_failures counts
# down; "stale" lists or "broken" packages make installs fail.
echo "apt-get $* [DEBIAN_FRONTEND=$DEBIAN_FRONTEND]" >>"$FAKE_STATE/calls"
left=$(cat "$FAKE_STATE/lock_failures")
if ((left > 0)); then
  echo $((left - 1)) >"$FAKE_STATE/lock_failures"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
  exit 100
fi
args=("$@")
case " $* " in
  *" update "*) touch "$VUR_APT_LISTS/deb_main_binary-amd64_Packages"; rm -f "$FAKE_STATE/stale" ;;
  *" install "*)
    if [[ -e $FAKE_STATE/stale || -e $FAKE_STATE/broken ]]; then
      echo "E: Unable to locate package ${args[-1]}" >&2
      exit 100
    fi
    for a in "$@"; do [[ $a == -* || $a == install ]] || echo "$a" >>"$FAKE_STATE/installed"; done ;;
esac
FAKE
cat >"$scratch/fake/sudo" <<'FAKE'
#!/bin/bash
# FAKE_SUDO=nopasswd lets everything through; =password refuses -n and
# otherwise "asks" (records that it would have prompted); =refused asks, then
# refuses, as for a user who may not use sudo.
echo "sudo $*" >>"$FAKE_STATE/calls"
if [[ $1 == -n ]]; then
  [[ $FAKE_SUDO == nopasswd ]] || { echo "sudo: a password is required" >&2; exit 1; }
  shift
elif [[ $FAKE_SUDO == password || $FAKE_SUDO == refused ]]; then
  echo "sudo-asked-for-password" >>"$FAKE_STATE/calls"
  [[ $FAKE_SUDO == password ]] || { echo "dev is not in the sudoers file." >&2; exit 1; }
fi
exec "$@"
FAKE
chmod +x "$scratch/fake/"*

all_test_packages="build-essential cmake pkg-config libfreetype-dev libfontconfig-dev libpng-dev fonts-ipafont-gothic libgtk-3-dev libx11-dev libxext-dev libibus-1.0-dev x11-utils libgtest-dev libgmock-dev xvfb xdotool locales sway wtype grim fcitx5 fcitx5-mozc fcitx5-frontend-gtk3 dbus-daemon dbus-bin openbox ibus ibus-gtk3 ibus-mozc clang-format doxygen"

# run_case NAME SET UID SUDO TERMINAL LISTS LOCK_FAILURES EXTRA
#   SUDO: none, nopasswd, password;  TERMINAL: yes (under script) or no (setsid);
#   LISTS: empty or full;  EXTRA: stale, broken, installed (all present) or -.
run_case() {
  case_name=$1
  local set=$2 uid=$3 sudo=$4 terminal=$5 lists=$6 lock=$7 extra=$8
  state="$scratch/$case_name"
  mkdir -p "$state/lists" "$state/fake"
  cp "$scratch/fake/"{id,dpkg-query,apt-get} "$state/fake/"
  [[ $sudo == none ]] || cp "$scratch/fake/sudo" "$state/fake/"
  : >"$state/installed"
  : >"$state/calls"
  echo "$lock" >"$state/lock_failures"
  [[ $lists == full ]] && touch "$state/lists/deb_main_binary-amd64_Packages"
  [[ $extra == stale || $extra == broken ]] && touch "$state/$extra"
  [[ $extra == installed ]] && tr ' ' '\n' <<<"$all_test_packages" >"$state/installed"
  local environment=(env -i "PATH=$state/fake:$scratch/bin" FAKE_STATE="$state" FAKE_UID="$uid"
                     FAKE_SUDO="$sudo" VUR_APT_LISTS="$state/lists" VUR_LOCK_POLL_SECONDS=0.01
                     VUR_LOCK_WAIT_SECONDS="${LOCK_WAIT:-60}")
  if [[ $terminal == yes ]]; then
    # script gives the run a terminal of its own, as a user at a shell has.
    script -qec "$(printf '%q ' "${environment[@]}" bash "$script" "$set")" /dev/null >"$state/out" 2>&1 </dev/null
  else
    setsid -w "${environment[@]}" bash "$script" "$set" >"$state/out" 2>&1 </dev/null
  fi
  status=$?
  tr -d '\r' <"$state/out" >"$state/said"
  said=$(cat "$state/said")
  calls=$(cat "$state/calls")
}
expect_status() { [[ $status -eq $1 ]] || fail "status $status, not $1: $said"; }
expect_said() { grep -qF -- "$1" "$state/said" || fail "did not say \"$1\": $said"; }
expect_not_said() { ! grep -qF -- "$1" "$state/said" || fail "said \"$1\": $said"; }
count_calls() { grep -c -- "$1" "$state/calls"; }
expect_calls() { [[ $(count_calls "$1") -eq $2 ]] || fail "$(count_calls "$1") calls matching \"$1\", not $2: $calls"; }
expect_installed() {
  for p in "$@"; do grep -qx -- "$p" "$state/installed" || fail "$p was not installed: $calls"; done
}

# As root with empty lists: the lists are fetched once, then the test set is
# installed without recommended packages, non-interactively.
run_case root_empty_lists test 0 none no empty 0 -
expect_status 0
expect_said "Installing missing packages: build-essential"
expect_calls '^apt-get -q update' 1
expect_calls '^apt-get -q install -y --no-install-recommends .*libgtest-dev.*xvfb.* \[DEBIAN_FRONTEND=noninteractive\]$' 1
expect_calls '^sudo' 0
[[ $(head -n1 "$state/calls") == "apt-get -q update"* ]] || fail "the lists were not fetched first: $calls"
expect_installed $all_test_packages

# Nothing missing: nothing said, nothing run.
run_case nothing_missing test 1000 none no full 0 installed
expect_status 0
[[ -z $said && -z $calls ]] || fail "said \"$said\", ran \"$calls\""

# sudo without a password; make demo's set holds no test tools; lists present
# are not fetched again.
run_case sudo_without_password demo 1000 nopasswd no full 0 -
expect_status 0
expect_said "Installing missing packages: build-essential"
expect_calls '^sudo env DEBIAN_FRONTEND=noninteractive .* apt-get -q install -y --no-install-recommends' 1
expect_calls 'update' 0
expect_installed libgtk-3-dev fonts-ipafont-gothic x11-utils
for p in libgtest-dev xvfb xdotool libbenchmark-dev; do
  ! grep -qx "$p" "$state/installed" || fail "make demo's set installs $p"
done

# sudo that asks for a password, with a terminal to ask on: sudo is used and
# asks (the fake notes it); the user is told beforehand.
if command -v script >/dev/null; then
  run_case sudo_with_password_on_a_terminal demo 1000 password yes full 0 -
  expect_status 0
  expect_said "sudo may ask for your password"
  expect_calls 'sudo-asked-for-password' 1
  expect_installed libgtk-3-dev

  # A user that sudo refuses: asked once, no further tries, the packages named.
  run_case sudo_refuses_the_user demo 1000 refused yes empty 0 -
  expect_status 1
  expect_calls 'sudo-asked-for-password' 1
  expect_calls '^apt-get' 0
  expect_said "dev is not in the sudoers file."
  expect_said "installing failed; the packages needed are: build-essential"
else
  echo "SKIP sudo_with_password_on_a_terminal: the script command (Debian package bsdutils) is missing"
fi

# Neither root nor a usable sudo: the packages are named with the command to
# install them, nothing claims to install, apt-get is never run.
for c in "no_sudo none" "sudo_with_password_and_no_terminal password"; do
  run_case "${c% *}" test 1000 "${c#* }" no full 0 -
  expect_status 1
  expect_said "these Debian packages are missing: build-essential"
  expect_said "apt-get install --no-install-recommends build-essential"
  expect_not_said "Installing"
  expect_calls '^apt-get' 0
done

# Another process holds the lock through two tries of the fetch: one message,
# then the fetch and the install go through.
run_case lock_held_a_while test 0 none no empty 2 -
expect_status 0
expect_said "Another process is using the package manager"
expect_said "It is held by process 4242 (unattended-upgr)"
for line in "Another process is using" "Could not get lock"; do
  [[ $(grep -c "$line" "$state/said") -eq 1 ]] || fail "\"$line\" is not said exactly once: $said"
done
expect_calls '^apt-get -q update' 3
expect_calls '^apt-get -q install' 1
expect_installed xdotool

# A lock that is never given back ends the wait with a clear error.
LOCK_WAIT=0 run_case lock_never_freed demo 0 none no full 1000 -
expect_status 1
expect_said "still holds the package manager's lock"
expect_calls '^apt-get -q update' 0

# Lists older than the archive: the failed install fetches them once and retries.
run_case stale_lists demo 0 none no full 0 stale
expect_status 0
expect_calls '^apt-get -q update' 1
expect_calls '^apt-get -q install' 2
expect_installed libgtk-3-dev

# An install that fails for good: one fetch, one retry, then the packages named.
run_case install_fails demo 0 none no full 0 broken
expect_status 1
expect_calls '^apt-get -q update' 1
expect_calls '^apt-get -q install' 2
expect_said "installing failed; the packages needed are: build-essential"

# The fuzz set takes the fuzzer runtime of Debian's default clang, not one version.
run_case fuzz_set fuzz 0 none no full 0 -
expect_status 0
expect_installed clang libclang-rt-dev
! grep -q 'libclang-rt-[0-9]' "$state/installed" || fail "a clang version is pinned: $calls"
! grep -qx libgtk-3-dev "$state/installed" || fail "the fuzz set installs GTK"

# A set that does not exist is a usage error.
run_case unknown_set everything 0 none no full 0 -
expect_status 2
expect_said "usage:"
expect_calls '^apt-get' 0

[[ $failures -eq 0 ]] && echo "install-deps.sh: all cases pass"
exit $((failures > 0))
