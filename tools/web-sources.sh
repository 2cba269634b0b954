#!/usr/bin/env bash
# Brings what the web build needs beyond Debian's packages into a folder of the
# build: the sources of FreeType, zlib and libpng as Debian's source packages
# (emscripten's own ports download at build time, which does not work here), and
# npm's playwright-core and puppeteer-core for the browser tests.  Nothing outside the folder changes:
# apt reads a private list of sources made from the machine's own package
# sources (each turned into its deb-src twin), keeps its lists in the folder, and
# the system's lists stay as they are.
#   tools/web-sources.sh BUILD_WEB_DIR
set -euo pipefail
dir=$(realpath -m "$1")
mkdir -p "$dir/sources"
apt_dir=$dir/apt

packages=(freetype zlib libpng1.6)
have_all=1
for p in "${packages[@]}"; do
  compgen -G "$dir/sources/$p-*/" >/dev/null || have_all=""
done

if [[ -z $have_all ]]; then
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : >"$apt_dir/sources.list"
  # One-line lists: each "deb" line again as "deb-src".  deb822 lists: each
  # stanza's Types as deb-src alone.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] && sed -n -E 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f" >>"$apt_dir/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] && sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  apt_private=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
               -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
  echo "Fetching the source package lists into $apt_dir..."
  LC_ALL=C apt-get -q "${apt_private[@]}" update >"$apt_dir/update.log" 2>&1 ||
    { cat "$apt_dir/update.log" >&2; echo "error: the source package lists could not be fetched" >&2; exit 1; }
  (cd "$dir/sources" && LC_ALL=C apt-get -q "${apt_private[@]}" source "${packages[@]}" >"$apt_dir/source.log" 2>&1) ||
    { cat "$apt_dir/source.log" >&2; echo "error: apt-get source ${packages[*]} failed" >&2; exit 1; }
fi

# playwright-core (Chromium) and puppeteer-core (Firefox, through WebDriver
# BiDi), pointed at the system's browsers by the tests: neither downloads a
# browser of its own.  npm keeps its cache and logs in the folder too (by
# default they go to ~/.npm).
for driver in playwright-core puppeteer-core; do
  if [[ ! -f $dir/node/node_modules/$driver/package.json ]]; then
    mkdir -p "$dir/node"
    echo "Installing $driver into $dir/node..."
    (cd "$dir/node" && npm install --no-audit --no-fund --silent --cache "$dir/node/npm-cache" "$driver" >/dev/null) ||
      { echo "error: npm install $driver failed" >&2; exit 1; }
  fi
done
