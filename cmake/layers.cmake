# The library's layers as targets.  Each layer is an object library of its own
# whose objects go into one of the two installed libraries (vur or vur_main).
# A layer does not get src/ as an include folder: it gets a folder of its own in
# the build tree (layer-views/NAME) holding links to exactly the headers and
# folders it may use, under their usual names ("platform/win32.h").  An include
# that breaks a layer rule therefore finds no file and fails to build.
#
#   vur_layer(NAME INTO vur|vur_main
#             SOURCES file...        the layer's sources, relative to the caller
#             SEES path...           headers or folders under src/ it may include;
#                                    its own folder under src/ is seen without
#                                    saying so, unless ONLY_SEES is given
#             LINKS target...        system libraries it uses (linked privately)
#             DEFINES name...)       compile definitions of its own
#
# The public header vur.h is seen by every layer.
#
# With VUR_LTO, a layer's objects hold both the compiler's intermediate code, for
# the link-time optimiser of a program linked with it, and plain code, for any
# other linker (-ffat-lto-objects).

function(vur_layer name)
  cmake_parse_arguments(LAYER "ONLY_SEES" "INTO" "SOURCES;SEES;LINKS;DEFINES" ${ARGN})
  set(target vur_${name})
  add_library(${target} OBJECT ${LAYER_SOURCES})

  file(RELATIVE_PATH own ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  if(own MATCHES "^\\.\\." OR LAYER_ONLY_SEES)
    set(own "") # outside src/ (resources/) there are no headers of its own to see
  endif()
  set(view ${PROJECT_BINARY_DIR}/layer-views/${name})
  file(REMOVE_RECURSE ${view})
  foreach(path ${own} ${LAYER_SEES})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${path})
      message(FATAL_ERROR "layer ${name} sees src/${path}, which does not exist")
    endif()
    get_filename_component(parent ${view}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${path} ${view}/${path} SYMBOLIC)
  endforeach()

  target_include_directories(${target} PRIVATE ${view} PUBLIC ${PROJECT_SOURCE_DIR}/include)
  # What the layer sees, for the test that compiles it once more (tests/layers).
  set_target_properties(${target} PROPERTIES VUR_SEES "${own};${LAYER_SEES}")
  target_compile_definitions(${target} PRIVATE ${LAYER_DEFINES})
  if(VUR_LTO)
    target_compile_options(${target} PRIVATE -ffat-lto-objects)
  endif()
  target_link_libraries(${target} PRIVATE ${LAYER_LINKS})
  # The include folders the layer is compiled with, one a line, for the test that
  # checks the layer rules (tests/layers).
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/layer-views/${name}.includes
    CONTENT "$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,\n>\n")
  target_sources(${LAYER_INTO} PRIVATE $<TARGET_OBJECTS:${target}>)
  if(LAYER_LINKS)
    # A static library passes its own dependencies on to whatever links it.
    target_link_libraries(${LAYER_INTO} PRIVATE ${LAYER_LINKS})
  endif()
endfunction()

# vur_instruction_set(ISA file...)
#   The files are a module's kernels for one instruction set (avx2, avx512,
#   avx512vbmi2_gfni, bmi2): on x86-64 they are compiled with its flags, and only
#   there; the module's baseline file runs them where processor() says the
#   processor has it.  Such a file includes only its module's kernels header
#   and system headers, and its shared code has internal linkage, so that no
#   function compiled for a wider instruction set stands in for another file's.
function(vur_instruction_set isa)
  set(flags_avx2 -mavx2)
  set(flags_avx512 -mavx512f -mavx512bw)
  set(flags_avx512vbmi2_gfni -mavx512f -mavx512bw -mavx512vbmi2 -mgfni)
  set(flags_bmi2 -mbmi2)
  if(NOT DEFINED flags_${isa})
    message(FATAL_ERROR "vur_instruction_set: unknown instruction set ${isa}")
  endif()
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${flags_${isa}}")
  endif()
endfunction()
