# Shared build settings and helpers for every deliverable.

# Warnings for our own code only; third-party headers come in as system includes.
add_library(orva_warnings INTERFACE)
target_compile_options(orva_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>
  $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)

# In a unity build a batch's sources are included into one generated file, so GCC takes a type in
# a source's anonymous namespace (a test fixture, say) for a header's, and warns about every type
# that holds one.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(orva_warnings INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# Floating-point results are compared exactly in tests and must not depend on contraction.
add_compile_options(-ffp-contract=off)

# The sanitizer pass and the fuzzing build carry AddressSanitizer and UBSan everywhere.
option(ORVA_FUZZ "Build the libFuzzer programs under fuzz/ (clang)" OFF)
if(ORVA_SANITIZE OR ORVA_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # GCC names AddressSanitizer with this macro, which the sources test (the fibers' stack switches,
  # the tests' memory bounds); clang 14 tells it only through __has_feature.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_definitions(__SANITIZE_ADDRESS__=1)
  endif()
endif()

# The fuzzing build (clang only): everything carries the fuzzer's coverage hooks too, and the fuzz
# programs add the libFuzzer driver when they link (fuzz/). The sanitizer pass of the README is
# such a build, so that every run of it compiles the fuzz programs and replays their inputs.
if(ORVA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVA_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++ CMAKE_C_COMPILER=clang)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# orva_no_undefined(<shared library>): every symbol resolved when the library links, except under
# clang's sanitizers, which leave their runtime to the program, so a shared library of such a
# build has the runtime's entry points undefined.
function(orva_no_undefined target)
  if(NOT ((ORVA_SANITIZE OR ORVA_FUZZ) AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()

set(ORVA_TEST_BIN "${CMAKE_BINARY_DIR}/tests-bin")

# One CTest test per test program instead of one per case, for the programs that are not screen
# tests: the sanitizer pass starts each program once, where a process of its own for every case
# cost about a quarter of a second under AddressSanitizer (its start and LeakSanitizer's check at
# the exit), most of that pass's time. The cases of a program then share one process, which also
# shows a case that relies on a fresh one. The screen tests keep a test per case, each asking
# for its own display.
option(ORVA_TESTS_BY_PROGRAM "One CTest test per test program, the screen tests excepted" OFF)

# Every test program runs through this command, which gives it a fresh HOME and XDG folders of its
# own: "${ORVA_SCRATCH_HOME}" [NAME=VALUE...] <program> <arguments>. Test programs made with
# orva_add_test run through it by themselves; tests added otherwise put it before their command,
# or call orva_scratch_home(<target>) for a COMMAND that names the target.
set(ORVA_SCRATCH_HOME sh "${CMAKE_CURRENT_LIST_DIR}/scratch_home.sh")

# orva_scratch_home(<target> [NAME=VALUE...]): the target runs under CTest (discovery included)
# through the scratch-home command, with the extra variables.
function(orva_scratch_home target)
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${ORVA_SCRATCH_HOME};${ARGN}")
endfunction()
set(ORVA_BENCH_BIN "${CMAKE_BINARY_DIR}/bench-bin")

# The launcher of the screen tests (label x11), put before the scratch-home command: the test runs on
# the display CTest gives it, or on $DISPLAY, holding that display's lock (cmake/x11_screen.sh).
set(ORVA_X11_SCREEN sh "${CMAKE_CURRENT_LIST_DIR}/x11_screen.sh" "${CMAKE_BINARY_DIR}")

# The compile options of the test programs' own sources, shared with their precompiled header so
# that the compiler accepts it.
function(_orva_test_compile_options target)
  # The code under test keeps the build's optimisation; the test programs' own sources are mostly
  # assertion macros, which compile fastest unoptimised with line tables only (-O0 takes a sixth
  # off -O1, and two fifths under AddressSanitizer). Results do not change: floating point is SSE2
  # without contraction at every level.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0 -g1>)
  # In the sanitizer pass the code under test carries both sanitizers; the test programs' own
  # sources keep AddressSanitizer only, since the undefined-behaviour checks on the assertion
  # macros nearly double their compile time and guard nothing of the system.
  if(ORVA_SANITIZE OR ORVA_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
  # Nor do they need the fuzzer's coverage hooks: no fuzz program links them.
  if(ORVA_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  # Every test program compiles with POSIX threads on, as those that take GTK's flags do: clang
  # refuses a precompiled header made with other thread settings (GCC quietly reads the headers).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -pthread)
  endif()
  # The compiler cache, when it preprocesses a source, sees the precompiled header named instead of
  # its text, and hashes the header's build in place of every file it holds.
  target_compile_options(${target} PRIVATE -fpch-preprocess)
  if(ORVA_TEST_COMPILER_LAUNCHER)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${ORVA_TEST_COMPILER_LAUNCHER}")
  endif()
endfunction()

# orva_add_test_pch(): the one precompiled header of every test program, GoogleTest, GoogleMock and
# the standard headers most tests include; parsing them took about half the compile time of a small
# test source. It is built once and reused by each program that orva_add_test makes.
function(orva_add_test_pch)
  # Written only when missing or changed, so that configuring again rebuilds nothing.
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/orva_test_pch.cpp"
    CONTENT "// The owner of the test programs' precompiled header.\n")
  add_library(orva_test_pch OBJECT "${CMAKE_BINARY_DIR}/orva_test_pch.cpp")
  target_link_libraries(orva_test_pch PRIVATE GTest::gtest GTest::gmock orva_warnings)
  _orva_test_compile_options(orva_test_pch)
  # The header is compiled as the test programs compile their sources: as code of an executable,
  # position-independent when they are, since the compiler refuses a header built otherwise.
  set_target_properties(orva_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  if(CMAKE_POSITION_INDEPENDENT_CODE)
    target_compile_options(orva_test_pch PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  endif()
  target_precompile_headers(orva_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <atomic> <cfloat> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <fstream>
    <functional> <limits> <map> <memory> <optional> <set> <string> <thread> <utility> <vector>)
endfunction()

# orva_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>]
#               [ENVIRONMENT <VAR=value...>] [LAUNCHER <command...>] [COST <seconds>]
#               [PROGRAM_COST <seconds>] [BARE_DISPLAY])
# One GoogleTest program; its tests are discovered when CTest runs, so builds stay fast. The
# program runs, discovery included, through the scratch-home command with the ENVIRONMENT
# variables set (a list of variables does not pass through the discovery's test properties), or
# through LAUNCHER in its place. COST, about the seconds a test of the program takes, makes a
# run without CTest's own timings from an earlier run start the longest first; PROGRAM_COST, about
# the seconds the whole program takes, does so where its cases run as one test
# (ORVA_TESTS_BY_PROGRAM). The screen tests ask for a display with a window manager, as a user's
# desktop has, whether they start the real desktop program or make their windows in the test's own
# process; BARE_DISPLAY: the program's screen tests still want a display without one.
function(orva_add_test name)
  cmake_parse_arguments(ARG "BARE_DISPLAY" "COST;PROGRAM_COST" "SOURCES;LIBS;LABELS;ENVIRONMENT;LAUNCHER" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock orva_warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ORVA_TEST_BIN}")
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support")
  _orva_test_compile_options(${name})
  target_precompile_headers(${name} REUSE_FROM orva_test_pch)
  orva_scratch_home(${name} ${ARG_ENVIRONMENT})
  if(ARG_LAUNCHER)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER}")
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  # Test names without the printed parameter: values without a printer print as byte dumps
  # (pointers included, so the names changed from run to run) and widened every line of the log.
  # A screen test asks CTest for one display; without a resource file CTest ignores the
  # request and the display's lock makes the tests take turns. They run one after another on a
  # display, so they start first.
  set(properties LABELS "${ARG_LABELS}")
  if("x11" IN_LIST ARG_LABELS AND ARG_BARE_DISPLAY)
    list(APPEND properties RESOURCE_GROUPS "displays:1")
  elseif("x11" IN_LIST ARG_LABELS)
    list(APPEND properties RESOURCE_GROUPS "wm_displays:1")
  endif()
  if("x11" IN_LIST ARG_LABELS)
    # The screen tests' own library (tests/support): start the program, find its windows, click
    # and type, read and photograph the screen.
    target_link_libraries(${name} PRIVATE orva_x11_test_support)
    if(NOT ARG_COST)
      set(ARG_COST 10)
    endif()
  endif()
  if(ARG_COST)
    list(APPEND properties COST ${ARG_COST})
  endif()
  # A test that hangs (a dialog nobody closes, a wait that never ends) fails after this many
  # seconds, naming itself, instead of holding the run until CI's own limit ends it without a word.
  # Several times the longest test program under the sanitizers on two processors.
  set(timeout 1200)
  list(APPEND properties TIMEOUT ${timeout})
  if(ORVA_TESTS_BY_PROGRAM AND NOT "x11" IN_LIST ARG_LABELS)
    # The command spelled out, the program by its file: a target named in add_test would have its
    # launcher put before it a second time.
    if(ARG_LAUNCHER)
      set(launcher ${ARG_LAUNCHER})
    else()
      set(launcher ${ORVA_SCRATCH_HOME} ${ARG_ENVIRONMENT})
    endif()
    add_test(NAME ${name} COMMAND ${launcher} "$<TARGET_FILE:${name}>")
    set_property(TEST ${name} PROPERTY LABELS ${ARG_LABELS})
    set_property(TEST ${name} PROPERTY TIMEOUT ${timeout})
    if(ARG_PROGRAM_COST)
      set_property(TEST ${name} PROPERTY COST ${ARG_PROGRAM_COST})
    elseif(ARG_COST)
      set_property(TEST ${name} PROPERTY COST ${ARG_COST})
    endif()
    return()
  endif()
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# orva_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>] [OWN_MAIN])
# OWN_MAIN: the program has its own main (extra modes beside the benchmarks).
function(orva_add_benchmark name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark orva_warnings)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE benchmark::benchmark_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ORVA_BENCH_BIN}")
endfunction()

# orva_stage_files(<subfolder of the stage> <files...>): copies data files into the staged tree.
function(orva_stage_files subdir)
  foreach(f IN LISTS ARGN)
    get_filename_component(fname "${f}" NAME)
    configure_file("${f}" "${ORVA_STAGE_DIR}/${subdir}/${fname}" COPYONLY)
  endforeach()
endfunction()
include(OrvaResources)
include(OrvaDialogs)
