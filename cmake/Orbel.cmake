# Shared build settings: warnings, ccache, sanitizers and the test helper.

add_compile_options(-Wall -Wextra -Woverloaded-virtual)

# Every shared library and module exports only what its export macro marks (one macro per
# library, in its export.h), so no component's internals can interpose another's.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# ccache keyed on paths relative to the source root, so that a clone in another
# folder hits the same cache.
find_program(ORBEL_CCACHE ccache)
if(ORBEL_CCACHE)
  set(_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros ${ORBEL_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

if(ORBEL_FUZZ)
  # Everything is built with coverage for the fuzzers and checked by the sanitizers.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ORBEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# orbel_test(<name> SOURCES ... LIBS ...): one GoogleTest program per folder, each test
# case registered with CTest (so CTest runs them in parallel), run headless, each with its
# own ORBEL_HOME (see platform/testing).
include(GoogleTest)
function(orbel_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} platform_testmain GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORBEL_TESTDATA=${CMAKE_SOURCE_DIR}/testdata"
      TIMEOUT 600)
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

# orbel_fuzz(<name> SOURCES ... LIBS ...): a libFuzzer target (clang only), run by make fuzz.
function(orbel_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()
