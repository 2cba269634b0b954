#!/usr/bin/env bash
# Builds the libraries the web build links, for WebAssembly with threads, from
# the Debian sources that tools/web-sources.sh put into BUILD_WEB_DIR/sources:
# zlib without its gz files, and libpng (their C files compiled directly: their own build files expect
# parts that Debian's sources leave out) and FreeType (its CMake build under
# emcmake, TrueType only).  Headers and static libraries go to BUILD_WEB_DIR/prefix.
#   tools/build-web-deps.sh BUILD_WEB_DIR [JOBS]
set -euo pipefail
dir=$(realpath -m "$1")
jobs=${2:-4}
prefix=$dir/prefix
[[ -f $prefix/lib/libfreetype.a && -f $prefix/lib/libpng.a && -f $prefix/lib/libz.a ]] && exit 0
mkdir -p "$prefix/include" "$prefix/lib" "$dir/deps"
flags=(-O2 -pthread)

source_of() { compgen -G "$dir/sources/$1-*/" | head -1; }

# Compiles the given C files of one library into LIB.a.
archive() {
  local lib=$1 src=$2 out=$dir/deps/$1
  shift 2
  mkdir -p "$out"
  set -o pipefail
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c 'c=$0 o=$1; shift; emcc "$@" -c "$c" -o "$o/$(basename "$c" .c).o"' \
    "$src/{}" "$out" "${flags[@]}" -I"$src" -I"$prefix/include"
  rm -f "$prefix/lib/$lib.a"
  emar rcs "$prefix/lib/$lib.a" "$out"/*.o
}

zlib=$(source_of zlib)
[[ -f $zlib/zconf.h ]] || cp "$zlib/zconf.h.in" "$zlib/zconf.h"
archive libz "$zlib" adler32.c compress.c crc32.c deflate.c infback.c inffast.c inflate.c inftrees.c trees.c \
  uncompr.c zutil.c
cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"

png=$(source_of libpng1.6)
cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
archive libpng "$png" png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c \
  pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
cp "$png/png.h" "$png/pngconf.h" "$png/pnglibconf.h" "$prefix/include/"

# FreeType with the TrueType driver and the monochrome and smooth rasterizers
# alone (its own module list replaced), reading compressed fonts with the zlib
# above.
ft=$(source_of freetype)
mkdir -p "$dir/deps/freetype-config"
cat >"$dir/deps/freetype-config/vur_ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
emcmake cmake -S "$ft" -B "$dir/deps/freetype" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_C_FLAGS="-pthread -I$dir/deps/freetype-config -DFT_CONFIG_MODULES_H='<vur_ftmodule.h>'" \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_REQUIRE_ZLIB=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >"$dir/deps/freetype.log" 2>&1 ||
  { cat "$dir/deps/freetype.log" >&2; exit 1; }
cmake --build "$dir/deps/freetype" -j "$jobs" >>"$dir/deps/freetype.log" 2>&1 || { cat "$dir/deps/freetype.log" >&2; exit 1; }
cmake --install "$dir/deps/freetype" >>"$dir/deps/freetype.log" 2>&1
