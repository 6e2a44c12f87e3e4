# Shared build settings: warnings, ccache, sanitizers, precompiled headers and unity
# batches, and the helpers that make tests, modules and fuzz targets.

add_compile_options(-Wall -Wextra -Woverloaded-virtual)
# make test builds with warnings as errors, so that a new warning stops the landing. Only the
# tree's own sources can fail so: other projects' headers come in as system headers, which
# do not warn. Off by default (the sanitizer, benchmark and fuzz builds warn differently).
option(ORBEL_WERROR "Treat a warning in the tree's own sources as an error" OFF)
if(ORBEL_WERROR)
  add_compile_options(-Werror)
  # GCC 12's optimiser reports bounds it cannot prove inside libstdc++'s own string and
  # vector code (the warnings point into the standard headers, at no line of ours): they
  # stay warnings in optimised builds.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_options(-Wno-error=stringop-overflow -Wno-error=array-bounds -Wno-error=restrict
                        -Wno-error=nonnull -Wno-error=stringop-overread -Wno-error=maybe-uninitialized)
  endif()
endif()

# Every shared library and module exports only what its export macro marks (one macro per
# library, in its export.h), so no component's internals can interpose another's.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# ccache keyed on paths relative to the source root, so that a clone in another
# folder hits the same cache. The sloppiness lets it cache precompiled headers and the
# units that use them (a header just written is otherwise "too new" to cache).
find_program(ORBEL_CCACHE ccache)
if(ORBEL_CCACHE)
  set(_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${ORBEL_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

# mold links when it is there, else lld (scripts/install-deps.sh installs lld): several times faster
# than the default linker on programs with debug information.
find_program(ORBEL_MOLD ld.mold)
find_program(ORBEL_LLD ld.lld)
if(ORBEL_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(ORBEL_LLD)
  # Else lld, still several times faster than the default.
  add_link_options(-fuse-ld=lld)
endif()

# The debug information of a Debug build. make test takes line tables only (-g1): enough
# for every backtrace and sanitizer report to name function, file and line, and much
# cheaper to compile and link than the full information a debugger's variables need.
set(ORBEL_DEBUG_INFO "-g" CACHE STRING "Debug information of Debug builds (-g full, -g1 line tables)")
string(REGEX REPLACE "(^| )-g[0-9a-z-]*" "" CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
string(REGEX REPLACE "(^| )-g[0-9a-z-]*" "" CMAKE_C_FLAGS_DEBUG "${CMAKE_C_FLAGS_DEBUG}")
string(STRIP "${CMAKE_CXX_FLAGS_DEBUG} ${ORBEL_DEBUG_INFO}" CMAKE_CXX_FLAGS_DEBUG)
string(STRIP "${CMAKE_C_FLAGS_DEBUG} ${ORBEL_DEBUG_INFO}" CMAKE_C_FLAGS_DEBUG)

if(ORBEL_FUZZ)
  # Everything is built with coverage for the fuzzers and checked by the sanitizers.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ORBEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Build speed. Libraries and test programs compile their units in unity batches (several
# units to one compiler run) on a precompiled header made once for every library
# (orbel_lib_pch) and once for every test program (orbel_test_pch). Those headers hold
# other projects' headers only (the standard library, GoogleTest): CMake marks what they
# include as system headers, which would hide the warnings of the tree's own headers.
# Units must still include what they use: configure with -DORBEL_UNITY=OFF
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to check that, or to rebuild one unit at a time
# while editing.
option(ORBEL_UNITY "Compile the units of libraries and tests in unity batches" ON)
set(ORBEL_UNITY_BATCH 6 CACHE STRING "Most units in one unity batch")

# The standard headers that most units of the tree include.
set(ORBEL_PCH_STD
  <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
  <functional> <map> <memory> <optional> <set> <sstream> <stdexcept> <string> <string_view>
  <unordered_map> <unordered_set> <utility> <vector>)

# orbel_pch_donor(<name> HEADERS ... [LIBS ...]): a precompiled header made once, for the
# targets that take it with orbel_use_pch, with the usage requirements of LIBS. A header
# is only taken with the flags it was made with; it is made position-independent, as the
# libraries are (and every user of Qt must be), and executables that take it are
# compiled so too.
function(orbel_pch_donor name)
  cmake_parse_arguments(P "" "" "HEADERS;LIBS" ${ARGN})
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp
    CONTENT "// Nothing: ${name} only makes a precompiled header.\n")
  add_library(${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

# orbel_use_pch(<donor> <target>...): the targets take the donor's precompiled header.
function(orbel_use_pch donor)
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM ${donor})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_compile_options(${target} PRIVATE -fPIC)
    endif()
  endforeach()
endfunction()

# orbel_unity(<target>...): the targets compile their units in unity batches of up to
# ORBEL_UNITY_BATCH units, in the order the target lists them, but units declared apart
# (orbel_unity_apart) never share a batch; a unit marked SKIP_UNITY_BUILD_INCLUSION
# (orbel_unity_alone) is compiled on its own. The batches are made at the end of the
# configuration, when every target has all its units.
function(orbel_unity)
  set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ${ORBEL_UNITY} UNITY_BUILD_MODE GROUP)
  set_property(GLOBAL APPEND PROPERTY ORBEL_UNITY_TARGETS ${ARGN})
  if(ORBEL_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes a unit included into a unity file for a header, and warns of its classes
    # with a base in its anonymous namespace as it would in a header.
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endforeach()
  endif()
endfunction()

# orbel_unity_apart(<target> <source>...): no two of these units of the target share a
# unity batch. For units that define file-local helpers (anonymous namespace, static)
# under the same name: in one batch they would clash or, worse, overload each other
# quietly. Say which names where it is called.
function(orbel_unity_apart target)
  get_property(set GLOBAL PROPERTY ORBEL_UNITY_APART_SETS)
  math(EXPR set "${set} + 1")
  set_property(GLOBAL PROPERTY ORBEL_UNITY_APART_SETS ${set})
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE)
    set_property(TARGET ${target} APPEND PROPERTY ORBEL_UNITY_APART "${set}=${path}")
  endforeach()
endfunction()

# orbel_unity_alone(<target> <source>...): the target compiles these units on their own,
# outside its unity batches (say why where it is called).
function(orbel_unity_alone target)
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Puts each unit of a target in the first batch that has room and none of the units it is
# apart from (UNITY_GROUP batch<n>).
function(_orbel_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  get_target_property(apart ${target} ORBEL_UNITY_APART)
  set(count 0)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${folder})
    get_source_file_property(alone ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(alone)
      continue()
    endif()
    set(sets "")
    foreach(entry ${apart})
      if(entry MATCHES "^([0-9]+)=(.*)$" AND CMAKE_MATCH_2 STREQUAL path)
        list(APPEND sets ${CMAKE_MATCH_1})
      endif()
    endforeach()
    set(chosen ${count})
    foreach(batch RANGE ${count})
      if(batch EQUAL count)
        break()
      endif()
      list(LENGTH units_${batch} size)
      if(size LESS ORBEL_UNITY_BATCH)
        set(free TRUE)
        foreach(s ${sets})
          if(s IN_LIST sets_${batch})
            set(free FALSE)
          endif()
        endforeach()
        if(free)
          set(chosen ${batch})
          break()
        endif()
      endif()
    endforeach()
    if(chosen EQUAL count)
      math(EXPR count "${count} + 1")
    endif()
    list(APPEND units_${chosen} ${path})
    list(APPEND sets_${chosen} ${sets})
    set_source_files_properties(${path} TARGET_DIRECTORY ${target}
      PROPERTIES UNITY_GROUP batch${chosen})
  endforeach()
endfunction()

function(_orbel_unity_all_batches)
  get_property(targets GLOBAL PROPERTY ORBEL_UNITY_TARGETS)
  foreach(target ${targets})
    _orbel_unity_batches(${target})
  endforeach()
endfunction()
set_property(GLOBAL PROPERTY ORBEL_UNITY_APART_SETS 0)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _orbel_unity_all_batches)

# orbel_fast_library(<target>...): a library on the shared precompiled header, in batches.
orbel_pch_donor(orbel_lib_pch HEADERS ${ORBEL_PCH_STD})
function(orbel_fast_library)
  orbel_use_pch(orbel_lib_pch ${ARGN})
  orbel_unity(${ARGN})
endfunction()

# orbel_test(<name> SOURCES ... LIBS ...): one GoogleTest program per folder, each of its
# suites registered with CTest as a test of its own (so CTest runs them in parallel; one
# process per suite, as a program's start costs more than most cases), run headless, each
# case with its own ORBEL_HOME (see platform/testing). The suites are listed after each link
# (DiscoverSuites.cmake). Compiled in unity batches on orbel_test_pch.
set(ORBEL_DISCOVER_SUITES ${CMAKE_CURRENT_LIST_DIR}/DiscoverSuites.cmake)
function(orbel_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} platform_testmain GTest::gtest GTest::gmock)
  orbel_use_pch(orbel_test_pch ${name})
  orbel_unity(${name})
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DOUTPUT=${suites}
      -DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -DDISCOVERY_TIMEOUT=60 -DTIMEOUT=600
      -DENVIRONMENT=QT_QPA_PLATFORM=offscreen -P ${ORBEL_DISCOVER_SUITES}
    BYPRODUCTS ${suites}
    VERBATIM)
  # A change of the script lists the suites again.
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${ORBEL_DISCOVER_SUITES})
  # Until the program is built, a test of its name that cannot start says so.
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS \"${suites}\")\n  include(\"${suites}\")\n"
    "else()\n  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# orbel_live_test(<name> SOURCES ... LIBS ...): a GoogleTest program <name>_tests for what
# needs a real X server (grabs from the server, input sent through XTest with
# platform_live_input), run whole as the CTest test <name> under xvfb-run -a with the xcb
# platform.
function(orbel_live_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name}_tests ${T_SOURCES})
  target_link_libraries(${name}_tests PRIVATE ${T_LIBS} platform_testmain GTest::gtest)
  find_program(XVFB_RUN xvfb-run REQUIRED)
  add_test(NAME ${name} COMMAND ${XVFB_RUN} -a $<TARGET_FILE:${name}_tests>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;ORBEL_TESTDATA=${CMAKE_SOURCE_DIR}/testdata;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp"
    TIMEOUT 300)
endfunction()

# orbel_module(<name> SOURCES ... LIBS ...): a loadable plug-in module, <name>.so. Built with
# hidden visibility: it offers only its entry points (PLATFORM_MODULE_ENTRY). The archives it
# links, the core library first, are linked with their symbols hidden (--exclude-libs), so
# the module keeps its own copy of their process-wide state, never interposed by the
# engine's copy when both are in one process; the platform services are shared libraries,
# one instance per process.
function(orbel_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${M_SOURCES})
  target_link_libraries(${name} PRIVATE ${M_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX ""
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  if(NOT ORBEL_FUZZ)  # clang leaves the sanitizer runtime to the executable
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# orbel_fuzz(<name> SOURCES ... LIBS ...): a fuzz target, with its seed corpus in
# fuzz/corpus/<name> and its saved finds in fuzz/finds/<name> of the calling folder. With
# ORBEL_FUZZ it is a libFuzzer program (clang), run by make fuzz; in the test build it is a
# plain program with our replay main, and the test <name>_replay feeds it every file of
# both folders, so a find stays a regression test and the target never rots unbuilt.
function(orbel_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(ORBEL_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  elseif(ORBEL_TESTS)
    add_executable(${name} ${F_SOURCES})
    # On the tests' precompiled header, whose GoogleTest it then needs (it uses none of it).
    target_link_libraries(${name} PRIVATE platform_fuzz_replay GTest::gtest GTest::gmock)
    orbel_use_pch(orbel_test_pch ${name})
    add_test(NAME ${name}_replay COMMAND ${name}
      ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/finds/${name})
    set_tests_properties(${name}_replay PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
  else()
    return()
  endif()
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()

# The version record of every shared library, module and program (VersionRecord.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/VersionRecord.cmake)
