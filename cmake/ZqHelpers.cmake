# Small helpers so that adding a library, a module, a test or a benchmark is one
# short CMakeLists.txt.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(ZQ_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Linking is a large share of the build: every test program links the host and
# its libraries with their debug information. lld or gold link several times
# faster than the default linker; the first one the compiler accepts is used.
include(CheckLinkerFlag)
foreach(zq_linker lld gold)
  check_linker_flag(CXX "-fuse-ld=${zq_linker}" ZQ_HAS_LINKER_${zq_linker})
  if(ZQ_HAS_LINKER_${zq_linker})
    add_link_options(-fuse-ld=${zq_linker})
    break()
  endif()
endforeach()

# Tests and benchmarks keep line tables only (backtraces and breakpoints by
# line still work): full debug information of their many template
# instantiations doubled their compile time. The libraries keep all of it.
# Tests' own code is optimised for debugging only (-Og): its time is spent in
# the libraries and the database; benchmarks keep -O2, as their own code is
# part of what they time.
set(ZQ_TEST_DEBUG_INFO $<$<CONFIG:RelWithDebInfo>:-g1>)
set(ZQ_TEST_CODE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-Og> ${ZQ_TEST_DEBUG_INFO})

# Libraries, modules, programs and tests compile as unity batches: most of a
# translation unit's time goes into parsing the Qt and project headers, which
# a batch parses once. Files of one target must therefore not define the same
# file-local name twice (a file that must, is marked
# SKIP_UNITY_BUILD_INCLUSION in its folder). Benchmarks compile file by file.
# -DZQ_UNITY_BUILD=OFF compiles everything file by file.
option(ZQ_UNITY_BUILD "Compile in unity batches" ON)
function(zq_unity target)
  if(ZQ_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # In a batch GCC takes every file but the batch's own for a header and
    # warns of types from a file-local namespace used there (a test's
    # fixture, say), which is sound in a file of its own.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# zq_add_library(<name> [STATIC|SHARED] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# Shared by default; the folder is the public include root, so headers are
# included as "core/CAppLog.h" style paths from the source tree root.
function(zq_add_library name)
  cmake_parse_arguments(A "STATIC;SHARED;QT" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  set(kind SHARED)
  if(A_STATIC)
    set(kind STATIC)
  endif()
  add_library(${name} ${kind} ${A_SOURCES})
  zq_unity(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  target_compile_options(${name} PRIVATE ${ZQ_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  endif()
endfunction()

# zq_add_module(<name> [PROGRAM] SOURCES ... [LIBS ...])
# A module library lib<name>.so loaded by the host with dload: hidden
# visibility, only its extern "C" exports are seen. PROGRAM: one of the
# program's modules, which its start-up script loads (zq_write_autoexec).
function(zq_add_module name)
  cmake_parse_arguments(A "PROGRAM" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  zq_unity(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  target_compile_options(${name} PRIVATE ${ZQ_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX "lib" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    AUTOMOC ON)
  if(A_PROGRAM)
    set_property(GLOBAL APPEND PROPERTY ZQ_PROGRAM_MODULES ${name})
  endif()
endfunction()

# The CTest tests of test program <name> (zq_add_test's PARTS), their names in
# <out>, the patterns the parts name in <named_out>.
function(zq_register_test_runs name out named_out)
  set(tests "")
  set(named "")  # the patterns of the parts so far
  set(parts ${ARGN})
  list(LENGTH parts left)
  while(left GREATER 1)
    list(POP_FRONT parts part patterns)
    if(patterns MATCHES "-")
      message(FATAL_ERROR "zq_add_test(${name}): part ${part} takes positive patterns only: ${patterns}")
    endif()
    set(filter ${patterns})
    if(named)
      string(APPEND filter "-${named}")
      string(APPEND named ":${patterns}")
    else()
      set(named ${patterns})
    endif()
    add_test(NAME ${name}.${part} COMMAND ${name} --gtest_color=no --gtest_filter=${filter})
    set_tests_properties(${name}.${part} PROPERTIES FAIL_REGULAR_EXPRESSION "Running 0 tests from")
    list(APPEND tests ${name}.${part})
    list(LENGTH parts left)
  endwhile()
  if(left)
    message(FATAL_ERROR "zq_add_test(${name}): PARTS takes a name and its patterns each")
  endif()
  if(named)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no --gtest_filter=-${named})
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  endif()
  list(APPEND tests ${name})
  set(${out} ${tests} PARENT_SCOPE)
  set(${named_out} ${named} PARENT_SCOPE)
endfunction()

# zq_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s]
#             [PARTS <part> <patterns> ...])
# One GoogleTest program is one CTest test; tests run offscreen, each program
# in its own temporary home (the test main, tests/support/TestMain.cpp).
# PARTS registers a long program as several CTest tests, which ctest -j runs
# side by side: <name>.<part> runs the tests its --gtest_filter patterns
# (positive ones, ':'-separated) name and no earlier part named, and fails
# when they name none (a test renamed); <name> runs every test no part
# names, so that a new test never falls outside them all, and fails when it
# runs none while some test is named by no part.
function(zq_add_test name)
  if(NOT ZQ_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "QT" "TIMEOUT" "SOURCES;LIBS;LABELS;PARTS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${A_SOURCES})
  zq_unity(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  target_compile_options(${name} PRIVATE ${ZQ_WARNINGS} ${ZQ_TEST_CODE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} zqtestmain GTest::gtest GTest::gmock Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  zq_register_test_runs(${name} tests named ${A_PARTS})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT ${A_TIMEOUT}
    LABELS "${A_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZQ_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZQ_BINARY_DIR=${CMAKE_BINARY_DIR};ODBCSYSINI=${CMAKE_BINARY_DIR}/odbc")
  if(named)
    # The program's own entry fails where it runs no test while tests are
    # left that no part names (tests/support/PartsOwnEntry.h).
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "ZQ_TEST_PARTS_NAMED=${named}")
  endif()
endfunction()

# zq_add_display_test(<name> PROGRAM <test program> [ARGS ...] [LABELS ...] [TIMEOUT s])
# A test program of zq_add_test run again on a display of its own
# (tests/support/on-display.sh: Xvfb, openbox, Qt's xcb platform), with its
# arguments (a --gtest_filter); skipped where the display's tools are missing.
function(zq_add_display_test name)
  cmake_parse_arguments(A "" "PROGRAM;TIMEOUT" "ARGS;LABELS" ${ARGN})
  if(NOT TARGET ${A_PROGRAM})
    return()
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/support/on-display.sh $<TARGET_FILE:${A_PROGRAM}> ${A_ARGS} --gtest_color=no)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS "${A_LABELS}" SKIP_RETURN_CODE 77
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;ZQ_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZQ_BINARY_DIR=${CMAKE_BINARY_DIR};ODBCSYSINI=${CMAKE_BINARY_DIR}/odbc")
endfunction()

# zq_add_bench(<name> SOURCES ... [LIBS ...]): a Google Benchmark program in build/bench.
function(zq_add_bench name)
  if(NOT ZQ_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  # The test waits (tests/support/WaitFor.h) that benchmarks share with the
  # tests count themselves for the test process's modal guard.
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark Threads::Threads
    $<TARGET_NAME_IF_EXISTS:zqtestprocess>)
  target_compile_options(${name} PRIVATE ${ZQ_TEST_DEBUG_INFO})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  set_property(GLOBAL APPEND PROPERTY ZQ_BENCHMARKS ${name})
endfunction()

# zq_add_program(<name> [QT] DIR <bin|tests> SOURCES ... [LIBS ...]): a program
# of ours (the desk, its tools, the screenshot tools) in build/<DIR>.
function(zq_add_program name)
  cmake_parse_arguments(A "QT" "DIR" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  zq_unity(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ZQ_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${A_DIR})
  if(A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  if(A_DIR STREQUAL "bench")
    set_property(GLOBAL APPEND PROPERTY ZQ_BENCHMARKS ${name})
  endif()
endfunction()

# zq_write_benchmark_list(<output>): every benchmark program of the build, one
# path a line, for scripts/bench-smoke.sh. Call it once every folder is read.
function(zq_write_benchmark_list output)
  get_property(benchmarks GLOBAL PROPERTY ZQ_BENCHMARKS)
  set(text "")
  foreach(bench IN LISTS benchmarks)
    string(APPEND text "$<TARGET_FILE:${bench}>\n")
  endforeach()
  file(GENERATE OUTPUT ${output} CONTENT "${text}")
endfunction()

# The folder's tests/ and bench/ subfolders, each when it exists and tests or
# benchmarks are built.
macro(zq_add_test_and_bench_dirs)
  if(ZQ_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(tests)
  endif()
  if(ZQ_BUILD_BENCH AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench/CMakeLists.txt)
    add_subdirectory(bench)
  endif()
endmacro()

# zq_write_autoexec(<template> <output> <program>): the program's start-up
# script: the template's text, then "dload lib<module>.so" for each module
# added with PROGRAM, in the order the folders were read (the host orders
# them by what each declares it needs); the program depends on those
# modules. Call it once every folder is read.
function(zq_write_autoexec template output program)
  file(READ ${template} text)
  get_property(modules GLOBAL PROPERTY ZQ_PROGRAM_MODULES)
  foreach(module IN LISTS modules)
    string(APPEND text "dload lib${module}.so\n")
    if(TARGET ${program})
      add_dependencies(${program} ${module})
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${output} CONTENT "${text}")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
endfunction()
