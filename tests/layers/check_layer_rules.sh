#!/usr/bin/env bash
# Compiles a one-line probe per case with the include folders that the layer is
# built with (written by the build beside its view), and checks that the header
# is found or not found as the layer rules say.  A layer given src/ as a whole, or
# a view that links too much, fails here.
# Usage: check_layer_rules.sh CXX LAYER_VIEWS_DIR with-gtk|without-gtk
set -uo pipefail
cxx=$1 views=$2 gtk=$3

# layer  may|may-not  header
cases=(
  "raster   may     raster/raster_internal.h"
  "raster   may-not platform/win32.h"
  "raster   may-not host/host.h"
  "raster   may     processor/processor.h"
  "text     may     processor/processor.h"
  "grey     may     processor/processor.h"
  "textwin  may-not processor/processor.h"
  "processor may-not raster/raster_internal.h"
  "text     may     platform/win32.h"
  "text     may     text/glyph_scratch.h"
  "text     may     platform/painted_text.h"
  "text     may     raster/raster_internal.h"
  "text     may-not host/graphics_state.h"
  "text     may-not platform/core/core.h"
  "text     may-not platform/glyphs/glyph_render.h"
  "textwin  may     raster/target_visit.h"
  "textwin  may     raster/last_error.h"
  "textwin  may     encoding/lead_byte.h"
  "textwin  may-not platform/win32.h"
  "host     may     host/host.h"
  "host     may-not platform/core/core.h"
  "host     may     textwin/text_cursor.h"
  "host     may-not textwin/window_area.h"
  "host     may-not textwin/written_cursor.h"
  "host_queue may   host_queue/event_queue.h"
  "host_queue may   host_queue/regions.h"
  "host_queue may-not platform/win32.h"
  "host_queue may-not host/main_window.h"
  "grey     may     grey/grey_conversion.h"
  "host     may     grey/grey_conversion.h"
  "host     may-not grey/grey_kernels.h"
  "grey     may-not host/host.h"
  "core     may     platform/core/core.h"
  "core     may     platform/glyphs/glyph_render.h"
  "core     may-not platform/glyphs/glyph_font.h"
  "core     may-not host/host.h"
  "core     may-not platform/headless/headless.h"
  "glyphs   may     platform/glyphs/glyph_font.h"
  "glyphs   may-not platform/win32.h"
  "glyphs   may     platform/painted_text.h"
  "headless may     platform/core/backend.h"
  "headless may-not platform/core/core.h"
  "headless may-not platform/script/script.h"
  "headless may-not platform/script/script_hooks.h"
  "script   may     platform/script/script_player.h"
  "script   may     platform/headless/headless.h"
  "script   may     platform/core/backend/key_table.h"
  "script   may-not platform/core/core.h"
  "script   may-not platform/core/code_pages/cp932.h"
  "script   may-not platform/headless/headless_state.h"
  "core     may     platform/script/script_hooks.h"
  "core     may     files/whole_file.h"
  "raster   may     files/whole_file.h"
  "raster   may     files/raster_format.h"
  "script   may     files/whole_file.h"
  "files    may     files/whole_file.h"
  "files    may-not platform/win32.h"
  "files    may-not raster/raster_internal.h"
  "core     may-not platform/script/script_player.h"
  "core     may-not platform/script/recording.h"
  "entry    may     platform/win32.h"
  "entry    may-not platform/core/core.h"
  "entry    may-not platform/headless/headless.h"
)
if [[ $gtk == with-gtk ]]; then
  cases+=("gtk      may     platform/core/backend.h"
          "gtk      may-not platform/core/core.h"
          "gtk      may-not platform/headless/headless.h")
fi

failed=0 passed=0
for c in "${cases[@]}"; do
  read -r layer rule header <<<"$c"
  list="$views/$layer.includes"
  if [[ ! -r $list ]]; then
    echo "FAIL $layer: $list is missing (no such layer?)"
    failed=$((failed + 1))
    continue
  fi
  flags=()
  while IFS= read -r dir; do [[ -n $dir ]] && flags+=("-I$dir"); done <"$list"
  if printf '#include "%s"\n' "$header" | "$cxx" -std=c++17 -fsyntax-only -x c++ - "${flags[@]}" 2>/dev/null; then
    found=may
  else
    found=may-not
  fi
  if [[ $found == "$rule" ]]; then
    passed=$((passed + 1))
  else
    echo "FAIL $layer $rule include $header, but it $([[ $found == may ]] && echo compiles || echo does not compile)"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
