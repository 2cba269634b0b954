# The web build's settings, read under emcmake (make web): the libraries built
# for WebAssembly by tools/build-web-deps.sh, threads for every object, and what
# makes a program linked with vur_main a page: NAME.html (the page shell),
# NAME.js, NAME.wasm, NAME.worker.js and NAME.data (the font).  The installed
# package gives the same to an application writer's build (VurConfig.cmake,
# vur.pc).
set(VUR_WEB_PREFIX "" CACHE PATH "Where tools/build-web-deps.sh put FreeType, libpng and zlib for WebAssembly")
set(VUR_WEB_FONT "" CACHE FILEPATH "The font file the pages load (make web gives the subset of IPA Gothic)")
if(NOT VUR_WEB_PREFIX OR NOT EXISTS ${VUR_WEB_PREFIX}/lib/libfreetype.a)
  message(FATAL_ERROR "the web build needs VUR_WEB_PREFIX with FreeType, libpng and zlib (make web builds them)")
endif()
if(NOT VUR_WEB_FONT OR NOT EXISTS ${VUR_WEB_FONT})
  message(FATAL_ERROR "the web build needs VUR_WEB_FONT, the font its pages load (make web makes it)")
endif()
add_compile_options(-pthread)
# WebAssembly's 128-bit vectors, and the SSE2 intrinsics written in them: the
# kernels written for SSE2 (the grey conversion, the glyph rows) run here too,
# and loops elsewhere may be vectorised.
add_compile_options(-msimd128 -msse2)
# The objects hold the compiler's intermediate code, which the linker optimises
# as one program, so that the calls between the layers (text's GDI calls for
# every character) are inlined.  Only the compile takes -flto: at the link it
# would ask for optimisable builds of the system libraries, which Debian's
# emscripten does not ship; the linker optimises the intermediate code it is
# given either way.
add_compile_options(-flto)
add_link_options(-pthread)
set(CMAKE_EXECUTABLE_SUFFIX .html)

set(VUR_WEB_LIBRARIES ${VUR_WEB_PREFIX}/lib/libfreetype.a ${VUR_WEB_PREFIX}/lib/libpng.a ${VUR_WEB_PREFIX}/lib/libz.a)
add_library(PkgConfig::FREETYPE INTERFACE IMPORTED)
set_target_properties(PkgConfig::FREETYPE PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${VUR_WEB_PREFIX}/include/freetype2
  INTERFACE_LINK_LIBRARIES "${VUR_WEB_PREFIX}/lib/libfreetype.a;${VUR_WEB_PREFIX}/lib/libz.a")
add_library(PkgConfig::PNG INTERFACE IMPORTED)
set_target_properties(PkgConfig::PNG PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${VUR_WEB_PREFIX}/include
  INTERFACE_LINK_LIBRARIES "${VUR_WEB_PREFIX}/lib/libpng.a;${VUR_WEB_PREFIX}/lib/libz.a")
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED) # none: the page names its font

set(VUR_WEB_PAGE_DIR ${PROJECT_SOURCE_DIR}/src/platform/web/page)
set(VUR_WEB_INSTALL_DIR share/vur/web) # the page's files in the installed package

# The link options of a page: two workers made with the page (the window
# thread's and the application thread's, which the page's shell starts as it is
# read; a program's further threads get theirs as they start); memory grows as
# the program needs.  The page's script starts the program
# (vur_web_start, src/main/entry.cpp) on a worker, the library's window thread;
# the application thread is another; the page's thread only handles the page's
# events and paints.  Each file option names the tree's file while building here
# and the installed copy for the package.
function(vur_web_file_option option file)
  get_filename_component(name ${file} NAME)
  set(installed "\${_IMPORT_PREFIX}/${VUR_WEB_INSTALL_DIR}/${name}")
  set(_vur_option "${option}=$<BUILD_INTERFACE:${file}>$<INSTALL_INTERFACE:${installed}>" PARENT_SCOPE)
endfunction()
set(VUR_WEB_LINK_OPTIONS
  -Wl,--undefined=vur_web_start -sEXIT_RUNTIME=1 -sMINIFY_HTML=0 -sALLOW_MEMORY_GROWTH=1 -sPTHREAD_POOL_SIZE=2 -Wno-pthreads-mem-growth
  -lnodefs.js -sEXPORTED_FUNCTIONS=_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ENV,UTF8ToString,stringToUTF8,lengthBytesUTF8)
vur_web_file_option(--pre-js ${VUR_WEB_PAGE_DIR}/vur_page.js)
list(APPEND VUR_WEB_LINK_OPTIONS ${_vur_option})
vur_web_file_option(--shell-file ${VUR_WEB_PAGE_DIR}/shell.html)
list(APPEND VUR_WEB_LINK_OPTIONS ${_vur_option})
get_filename_component(_vur_font_name ${VUR_WEB_FONT} NAME)
set(VUR_WEB_FONT_OPTION
  "--preload-file=$<BUILD_INTERFACE:${VUR_WEB_FONT}>$<INSTALL_INTERFACE:\${_IMPORT_PREFIX}/${VUR_WEB_INSTALL_DIR}/${_vur_font_name}>@/vur/font.ttf")
list(APPEND VUR_WEB_LINK_OPTIONS ${VUR_WEB_FONT_OPTION})
