# Registers a GoogleTest program with CTest, one test per suite (cmake -P, run after each
# link by orbel_test). A process per suite, not per case: a program's start (loading Qt and
# the platform libraries) costs more than most cases take to run.
#
#   -DPROGRAM=<program> -DOUTPUT=<file to write> -DWORKING_DIRECTORY=<folder>
#   -DDISCOVERY_TIMEOUT=<seconds> -DTIMEOUT=<seconds per suite> -DENVIRONMENT=<k=v;...>
#
# OUTPUT gets an add_test per suite, named as the listing names it (Suite, Typed/0,
# Prefix/Param), that runs the program with --gtest_filter=<suite>.*. A suite whose cases
# are all disabled is registered DISABLED, so CTest shows it as not run.

foreach(var PROGRAM OUTPUT WORKING_DIRECTORY DISCOVERY_TIMEOUT TIMEOUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "DiscoverSuites.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(
  COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT ${DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
set(output "${listing}")
function(_fail why)
  string(REPLACE "\n" "\n    " shown "${output}${errors}")
  message(FATAL_ERROR "${PROGRAM} ${why}:\n    ${shown}")
endfunction()
if(NOT result EQUAL 0)
  _fail("could not list its tests (${result})")
endif()

# A name is disabled as GoogleTest decides: it starts with DISABLED_, or a part after a '/'
# (an instantiation's or a type's) does.
function(_disabled_name name out)
  if(name MATCHES "^DISABLED_" OR name MATCHES "/DISABLED_")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# A bracket argument whose closing bracket the text does not hold.
function(_bracket text out)
  set(eq "=")
  while(text MATCHES "]${eq}]")
    string(APPEND eq "=")
  endwhile()
  set(${out} "[${eq}[${text}]${eq}]" PARENT_SCOPE)
endfunction()

# Lines as a list: a ';' or a bracket (in a type or parameter shown after a name, or in
# whatever else the program printed) would cut or join CMake list items, so they travel as
# placeholders.
string(REPLACE ";" "<semicolon>" listing "${listing}")
string(REPLACE "[" "<open>" listing "${listing}")
string(REPLACE "]" "<close>" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  # What follows "  # " is the type or parameter of the case, not its name.
  string(REGEX REPLACE "  # .*$" "" line "${line}")
  string(REPLACE "<semicolon>" ";" line "${line}")
  string(REPLACE "<open>" "[" line "${line}")
  string(REPLACE "<close>" "]" line "${line}")
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    _disabled_name("${suite}" suite_disabled)
    set(enabled_${suite} 0)
  elseif(line MATCHES "^  ([A-Za-z0-9_/]+)$" AND NOT suite STREQUAL "")
    _disabled_name("${CMAKE_MATCH_1}" case_disabled)
    if(NOT suite_disabled AND NOT case_disabled)
      math(EXPR enabled_${suite} "${enabled_${suite}} + 1")
    endif()
  elseif(NOT line STREQUAL "")
    # Not a name as GoogleTest makes them: registering around it could lose cases unseen.
    _fail("listed a line that is no suite or case name: '${line}'")
  endif()
endforeach()

# A suite whose every case skips shows as skipped. The pattern matches only GoogleTest's
# closing summary of a run that passed nothing and failed nothing, at the end of the
# output: CTest takes a skip match over the exit code, so a failure must never match.
set(skipped_all "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)+(\n  YOU HAVE [0-9]+ DISABLED TESTS?\n\n)?$")
_bracket("${skipped_all}" skipped_all)
_bracket("${PROGRAM}" program)
_bracket("${WORKING_DIRECTORY}" folder)
_bracket("${ENVIRONMENT}" environment)

set(script "# Made by DiscoverSuites.cmake from ${PROGRAM} --gtest_list_tests.\n")
foreach(suite IN LISTS suites)
  _bracket("${suite}" name)
  _bracket("--gtest_filter=${suite}.*" filter)
  string(APPEND script "add_test(${name} ${program} ${filter})\n"
    "set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${folder}"
    " ENVIRONMENT ${environment} TIMEOUT ${TIMEOUT} SKIP_REGULAR_EXPRESSION ${skipped_all}")
  if(enabled_${suite} EQUAL 0)
    string(APPEND script " DISABLED TRUE")
  endif()
  string(APPEND script ")\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
