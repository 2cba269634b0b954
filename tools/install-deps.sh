#!/usr/bin/env bash
# Installs the Debian packages that one command of this tree needs, when some
# are missing, so that `make demo` and `make test` work on a fresh machine that
# has only make.  Recommended packages are left out: the sets below name all
# that is used.
#   tools/install-deps.sh [SET]      SET: demo (the default), test, bench, fuzz, docs, web
#
# The web set (make web) also brings what no binary package gives, into the web
# build's folder (VUR_WEB_BUILD, default build-web): the Debian sources of
# FreeType, libpng and zlib and npm's playwright-core (tools/web-sources.sh).
#
# As root it runs apt-get itself; otherwise through sudo, which may ask for a
# password when there is a terminal to ask on.  When neither works it names the
# missing packages and stops, before anything claims to install.  While another
# process holds the package manager's lock (a new machine doing its automatic
# upgrades) it says so and waits; empty package lists are fetched first, and
# lists that no longer match the archive are fetched again once.
#
# Settings, mostly for its own test: VUR_LOCK_WAIT_SECONDS (how long to wait
# for the lock, default 900), VUR_LOCK_POLL_SECONDS (how often to try, default
# 5), VUR_APT_LISTS (where apt keeps its lists, default /var/lib/apt/lists).
set -euo pipefail

# The sets.  Each names the set it builds on and adds what its command needs
# on top, so a new group of tools for some tests is one more line in `test`.
packages_of() {
  case $1 in
    core)  # compiling the library and drawing text
      echo build-essential cmake pkg-config libfreetype-dev libfontconfig-dev libpng-dev \
           fonts-ipafont-gothic ;;
    demo)  # the GTK window (put onto an X server through Xlib's MIT-SHM extension;
           # on Wayland it speaks to IBus itself, through libibus, for the candidates);
           # xprop tells run-demo.sh whether the display answers
      echo "$(packages_of core)" libgtk-3-dev libx11-dev libxext-dev libibus-1.0-dev x11-utils ;;
    test)  # GoogleTest, the private X server and its input, a locale source for localedef;
           # the desktop tests' headless Wayland compositor with its typing, picture
           # and control tools, two Japanese input methods (Fcitx 5 and IBus with Mozc)
           # on a D-Bus session bus, an X window manager, and clang-format for the
           # layout check; doxygen for the reference (make test installs the web set too)
      echo "$(packages_of demo)" libgtest-dev libgmock-dev xvfb xdotool locales \
           sway wtype grim fcitx5 fcitx5-mozc fcitx5-frontend-gtk3 dbus-daemon dbus-bin openbox \
           ibus ibus-gtk3 ibus-mozc clang-format doxygen ;;
    bench)  # Google Benchmark; the private X server and XTest for the GTK figures
      echo "$(packages_of demo)" libbenchmark-dev xvfb libxtst-dev ;;
    docs)  # the reference of vur.h
      echo "$(packages_of core)" doxygen ;;
    fuzz)  # clang with the fuzzer runtime of whichever clang Debian ships
      echo "$(packages_of core)" clang libclang-rt-dev ;;
    web)   # the web build: the compiler to WebAssembly (its optimizer runs on node
           # with Debian's acorn), dpkg-source for the library sources, fontTools for
           # the font subset, the two browsers the page tests run in, and GoogleTest's
           # sources for the unit tests built for the web
      echo "$(packages_of core)" emscripten node-acorn dpkg-dev python3-fonttools chromium firefox-esr googletest ;;
    *)
      return 1 ;;
  esac
}

set_name=${1:-demo}
if ! package_list=$(packages_of "$set_name") || [[ $set_name == core ]]; then
  echo "usage: tools/install-deps.sh [demo|test|bench|fuzz|docs|web]" >&2
  exit 2
fi
read -r -a packages <<<"$package_list"

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# What the web build needs beyond Debian's binary packages, in its own folder.
web_sources() {
  [[ $set_name == web ]] || return 0
  # npm comes with node from some packagings; Debian's own is the npm package.
  if ! command -v npm >/dev/null; then
    echo "error: npm is missing (Debian package npm)" >&2
    return 1
  fi
  "$(dirname "$0")/web-sources.sh" "${VUR_WEB_BUILD:-build-web}"
}
# node and npm: Debian's packages, unless a node of another packaging (with its
# own npm) is there.
missing_node=()
if [[ $set_name == web ]] && { ! command -v node >/dev/null || ! command -v npm >/dev/null; }; then
  missing_node=(nodejs npm)
fi
[[ ${#missing[@]} -eq 0 && ${#missing_node[@]} -eq 0 ]] && { web_sources; exit; }
missing+=("${missing_node[@]}")

# How to become root, decided before anything is said about installing.
can_ask_for_password() { { : </dev/tty; } 2>/dev/null; }
sudo_note=""
if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo)
elif command -v sudo >/dev/null 2>&1 && can_ask_for_password; then
  as_root=(sudo)
  sudo_note=" (sudo may ask for your password)"
else
  {
    echo "error: these Debian packages are missing: ${missing[*]}"
    echo "They cannot be installed from here: this is not root, and sudo is missing or needs a password"
    echo "with no terminal to ask on.  Install them as root, then run the command again:"
    echo "  apt-get install --no-install-recommends ${missing[*]}"
  } >&2
  exit 1
fi

apt_errors=$(mktemp)
trap 'rm -f "$apt_errors"' EXIT

# apt-get as root, its error stream kept in $apt_errors.  Its messages stay in
# English so that the lock can be recognised.
apt_once() {
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C LANGUAGE= apt-get -q "$@" 2>"$apt_errors"
}

holds_the_lock() {
  grep -q -e 'Could not get lock' -e 'Unable to lock' -e 'Unable to acquire the dpkg frontend lock' "$apt_errors"
}

# apt_once, waiting while another process holds the package manager's lock.
# apt's complaint about the lock is shown once, with who holds it.
apt_waiting_for_lock() {
  local status limit=${VUR_LOCK_WAIT_SECONDS:-900} poll=${VUR_LOCK_POLL_SECONDS:-5} start=$SECONDS
  while true; do
    apt_once "$@" && { cat "$apt_errors" >&2; return 0; } || status=$?
    if ! holds_the_lock; then
      cat "$apt_errors" >&2
      return $status
    fi
    if ((SECONDS - start >= limit)); then
      grep 'Could not get lock' "$apt_errors" >&2 || true
      echo "error: another process still holds the package manager's lock after $((SECONDS - start)) s; run the command again when it is done" >&2
      return $status
    fi
    if [[ -z ${said_waiting:-} ]]; then
      grep 'Could not get lock' "$apt_errors" >&2 || true
      echo "Another process is using the package manager (a system upgrade?); waiting for it to finish (at most ${limit} s)..."
      said_waiting=1
    fi
    sleep "$poll"
  done
}

lists=${VUR_APT_LISTS:-/var/lib/apt/lists}
fetched=""
fetch_lists() {
  echo "Fetching the package lists..."
  apt_waiting_for_lock update && fetched=1
}

echo "Installing missing packages${sudo_note}: ${missing[*]}"
status=0
if ! compgen -G "$lists/*_Packages*" >/dev/null; then
  fetch_lists || status=$?
fi
install=(install -y --no-install-recommends "${missing[@]}")
if ((status == 0)); then
  apt_waiting_for_lock "${install[@]}" || status=$?
  # apt-get's own failure (status 100; sudo refusing gives 1) with lists older
  # than the archive, which name files that are gone: fetch them once more.
  if ((status == 100)) && [[ -z $fetched ]] && ! holds_the_lock; then
    status=0
    fetch_lists || status=$?
    ((status != 0)) || apt_waiting_for_lock "${install[@]}" || status=$?
  fi
fi
if ((status != 0)); then
  echo "error: installing failed; the packages needed are: ${missing[*]}" >&2
  exit 1
fi
web_sources
