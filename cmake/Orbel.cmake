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

# orbel_fuzz(<name> SOURCES ... LIBS ...): a libFuzzer target (clang only), run by make fuzz.
function(orbel_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()
