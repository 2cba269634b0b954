# Install rules: the header, the two libraries, a CMake package
# (find_package(Vur): Vur::vur, Vur::vur_main) and vur.pc for pkg-config.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(FILES include/vur.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS vur vur_main EXPORT VurTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT VurTargets NAMESPACE Vur:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vur)

# The system libraries that the static libraries use, as pkg-config modules:
# PREFIX:module, the prefix being the one of pkg_check_modules in the root.
set(VUR_PKG_MODULES FREETYPE:freetype2 FONTCONFIG:fontconfig PNG:libpng)
if(EMSCRIPTEN)
  set(VUR_PKG_MODULES "") # the web build's libraries are installed beside vur's
endif()
if(TARGET PkgConfig::GTK3)
  list(APPEND VUR_PKG_MODULES GTK3:gtk+-3.0)
endif()
if(TARGET PkgConfig::GTK3 AND TARGET PkgConfig::X11)
  list(APPEND VUR_PKG_MODULES X11:x11) # the GTK backend asks the X server for an XIM server
  if(TARGET PkgConfig::XEXT)
    list(APPEND VUR_PKG_MODULES XEXT:xext) # and puts the window onto it with MIT-SHM
  endif()
endif()
if(TARGET PkgConfig::GTK3 AND TARGET PkgConfig::WAYLAND_CLIENT)
  list(APPEND VUR_PKG_MODULES WAYLAND_CLIENT:wayland-client) # it watches the compositor's socket
endif()
if(TARGET PkgConfig::GTK3 AND TARGET PkgConfig::IBUS)
  list(APPEND VUR_PKG_MODULES IBUS:ibus-1.0) # it speaks to IBus itself on Wayland
endif()
string(REPLACE ";" " " VUR_CONFIG_MODULES "${VUR_PKG_MODULES}")

# vur.pc names those libraries' own link flags directly rather than requiring
# their modules: `pkg-config --static` would otherwise expand every private
# dependency of GTK down to static libraries that a system need not have.
set(VUR_PC_DEPENDENCY_LIBS "")
if(EMSCRIPTEN)
  # The web package: FreeType, libpng and zlib for WebAssembly beside the
  # libraries, and what makes a program a page (the page shell, its script, the
  # font) in share/vur/web; vur.pc gives the same link options as the CMake
  # package.
  install(FILES ${VUR_WEB_LIBRARIES} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${VUR_WEB_PAGE_DIR}/vur_page.js ${VUR_WEB_PAGE_DIR}/shell.html ${VUR_WEB_FONT}
    DESTINATION ${VUR_WEB_INSTALL_DIR})
  list(APPEND VUR_PC_DEPENDENCY_LIBS -lfreetype -lpng -lz -pthread)
  set(VUR_PC_CFLAGS " -pthread")
  foreach(_vur_option ${VUR_WEB_LINK_OPTIONS})
    string(REGEX REPLACE "\\$<BUILD_INTERFACE:[^>]*>" "" _vur_option "${_vur_option}")
    string(REGEX REPLACE "\\$<INSTALL_INTERFACE:\\\${_IMPORT_PREFIX}/([^>]*)>" "\${prefix}/\\1" _vur_option "${_vur_option}")
    list(APPEND VUR_PC_DEPENDENCY_LIBS "${_vur_option}")
  endforeach()
endif()
foreach(_vur_module ${VUR_PKG_MODULES})
  string(REGEX REPLACE ":.*" "" _vur_prefix "${_vur_module}")
  list(APPEND VUR_PC_DEPENDENCY_LIBS ${${_vur_prefix}_LDFLAGS})
endforeach()
list(REMOVE_DUPLICATES VUR_PC_DEPENDENCY_LIBS)
foreach(_vur_dir ${CMAKE_C_IMPLICIT_LINK_DIRECTORIES})
  list(REMOVE_ITEM VUR_PC_DEPENDENCY_LIBS "-L${_vur_dir}") # the linker searches there anyway
endforeach()
string(REPLACE ";" " " VUR_PC_DEPENDENCY_LIBS "${VUR_PC_DEPENDENCY_LIBS}")

configure_package_config_file(cmake/VurConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/VurConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vur)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VurConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VurConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/VurConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vur)

# vur.pc finds the prefix from its own place (pkg-config's pcfiledir), so the
# package works wherever `cmake --install --prefix` puts it.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(VUR_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(VUR_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH _vur_pc_up "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" _vur_pc_up "${_vur_pc_up}")
  set(VUR_PC_PREFIX "\${pcfiledir}/${_vur_pc_up}")
  set(VUR_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(VUR_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(VUR_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(cmake/vur.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vur.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vur.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
