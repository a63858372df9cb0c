# devicefw_library(NAME <lib> [DEPS <libs...>])
# One static library per source folder, made of every .cpp in that folder and its sub-folders.
function(devicefw_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT srcs)  # a folder whose first sources are still to come
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS} Threads::Threads)
    return()
  endif()
  add_library(${ARG_NAME} STATIC ${srcs})
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} Threads::Threads)
  # core, numbers and the language call each other: repeat the cycle often enough on link lines.
  set_property(TARGET ${ARG_NAME} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
  set_property(GLOBAL APPEND PROPERTY DEVICEFW_LIBRARIES ${ARG_NAME})
endfunction()

# Every test program that exercises threads (labelled "threaded"): scripts/test.sh builds this
# target in the ThreadSanitizer build and runs `ctest -L threaded` there.
add_custom_target(threaded_tests)

# A test that hangs fails after this many seconds instead of stalling the whole run.
set(DEVICEFW_TEST_TIMEOUT 300 CACHE STRING "Seconds each unit test may take")
# 0: CTest runs every test in a process of its own. N: each test program runs as N CTest shards
# instead, which the sanitizer builds use: there every process start costs about half a second.
set(DEVICEFW_TEST_SHARDS 0 CACHE STRING "CTest shards per test program (0: one CTest test per test)")

# The source folder, the build folder and the oracle scripts' interpreter, for every test program.
set(DEVICEFW_TEST_PATHS_SOURCE ${CMAKE_BINARY_DIR}/test_paths.cpp)
file(CONFIGURE OUTPUT ${DEVICEFW_TEST_PATHS_SOURCE} CONTENT [[
#include "tests/support/test_paths.h"
namespace devicefw_test_paths {
const char sourceDir[] = "@CMAKE_SOURCE_DIR@";
const char binaryDir[] = "@CMAKE_BINARY_DIR@";
const char python[] = "@DEVICEFW_PYTHON@";
}
]] @ONLY)

# devicefw_test_suite(NAME <exe> DEPS <libs...> [THREADED])
# One GoogleTest program per source folder, from every .cpp under the calling tests/<folder>.
# THREADED: the program's threads are checked under ThreadSanitizer too.
function(devicefw_test_suite)
  cmake_parse_arguments(ARG "THREADED" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)  # no tests yet
    return()
  endif()
  add_executable(${ARG_NAME} ${srcs})
  # The code under test keeps the build's optimisation; the test code itself compiles unoptimised
  # with line tables only, which costs well under half the compile time of -O2 -g and still
  # names file and line in every failure and sanitizer report.
  target_compile_options(${ARG_NAME} PRIVATE -O0 -g1)
  # The test framework's headers are most of a test file's compile time: parse them once per program.
  target_precompile_headers(${ARG_NAME} PRIVATE <gtest/gtest.h> <string> <vector> <memory> <functional>
    [["tests/support/test_paths.h"]])
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # The folders live in one generated file: a path on every compile line would key each test
  # file's cache entry to this clone's folder.
  target_sources(${ARG_NAME} PRIVATE ${DEVICEFW_TEST_PATHS_SOURCE})
  target_compile_definitions(${ARG_NAME} PRIVATE
    DEVICEFW_SOURCE_DIR=::devicefw_test_paths::sourceDir
    DEVICEFW_PYTHON=::devicefw_test_paths::python
    DEVICEFW_BINARY_DIR=::devicefw_test_paths::binaryDir)
  # One label each: the discovery script cannot carry a list. Threaded suites are unit tests too.
  set(label unit)
  if(ARG_THREADED)
    set(label threaded)
    add_dependencies(threaded_tests ${ARG_NAME})
  endif()
  if(DEVICEFW_TEST_SHARDS GREATER 0)
    math(EXPR last "${DEVICEFW_TEST_SHARDS} - 1")
    math(EXPR shard_timeout "${DEVICEFW_TEST_TIMEOUT} * 6")
    foreach(index RANGE ${last})
      add_test(NAME ${ARG_NAME}.shard${index} COMMAND ${ARG_NAME} --gtest_brief=1)
      set_tests_properties(${ARG_NAME}.shard${index} PROPERTIES LABELS ${label} TIMEOUT ${shard_timeout}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${DEVICEFW_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
  else()
    gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label} TIMEOUT ${DEVICEFW_TEST_TIMEOUT})
  endif()
endfunction()
