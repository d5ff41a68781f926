# SPDX-License-Identifier: MIT
# The test suite's two helpers, so that a new test program or check is one
# line. Every test carries one label, which the test presets select by:
#   unit    the code itself, in the test's own process
#   system  a program, a script or the whole tree, driven from outside
#   fuzz    libFuzzer runs, built by the fuzz preset alone
# `ctest --preset default` runs all but fuzz; `ctest --preset unit`, unit alone.
# Included before the sources, whose folders may bring tests of their own.
include(GoogleTest)

# GoogleTest serves the tests alone: where it is missing, the GoogleTest
# programs are left out and the programs still build.
if(CMAKE_CROSSCOMPILING)
  # The host's GoogleTest libraries are for the host; build it for the target.
  if(EXISTS /usr/src/googletest/CMakeLists.txt AND NOT CMAKE_DISABLE_FIND_PACKAGE_GTest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    if(EMSCRIPTEN)
      set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)  # no threads in the page's module
    endif()
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set(DDS_HAVE_GTEST TRUE)
  endif()
else()
  find_package(GTest QUIET)
  set(DDS_HAVE_GTEST ${GTest_FOUND})
endif()
if(NOT DDS_HAVE_GTEST)
  message(STATUS "GoogleTest not found: the GoogleTest programs are left out (Debian: libgtest-dev)")
endif()

# Under wine every test shares one wineserver, which lasts from before the
# first test to after the last (tests/wine_server.sh; docs/testing.md): each
# test requires the fixture wine_server, so that `ctest -R` keeps it too.
set(DDS_TEST_FIXTURES "")
if(CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine_run[.]sh$")
  set(DDS_TEST_FIXTURES wine_server)
endif()

# dds_add_gtest(NAME SOURCE... [LABEL label] [OWN_MAIN] [LIBRARIES target...]
#               [DEFINITIONS definition...] [DEPENDS target...] [ENVIRONMENT var=value...])
# A GoogleTest program linked with dds_core, each of its tests a CTest entry
# (label unit unless told). OWN_MAIN: the program brings its main. DEPENDS:
# targets it runs, built before it. Without GoogleTest it is left out.
function(dds_add_gtest name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_MAIN" "LABEL"
                        "LIBRARIES;DEFINITIONS;DEPENDS;ENVIRONMENT")
  if(NOT DDS_HAVE_GTEST)
    return()
  endif()
  if(NOT arg_LABEL)
    set(arg_LABEL unit)
  endif()
  if(arg_OWN_MAIN)
    set(gtest GTest::gtest)
  else()
    set(gtest GTest::gtest_main)
  endif()
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE dds_core ${arg_LIBRARIES} ${gtest} dds_warnings)
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()
  if(EMSCRIPTEN)
    # Under Node the tests use the real file system, as dds-tables does.
    target_link_options(${name} PRIVATE -sNODERAWFS=1)
  endif()
  set(properties LABELS ${arg_LABEL})
  if(DDS_TEST_FIXTURES)
    list(APPEND properties FIXTURES_REQUIRED ${DDS_TEST_FIXTURES})
  endif()
  if(arg_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
  # Listed when CTest starts rather than after the link, so that a cross
  # build does not start its emulator while it builds.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
                       PROPERTIES ${properties})
endfunction()

# dds_add_test(NAME COMMAND command... [LABEL label] [TIMEOUT seconds]
#              [ENVIRONMENT var=value...] [WORKING_DIRECTORY dir] [PROPERTIES name value...])
# One CTest entry, label system unless told.
function(dds_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;TIMEOUT;WORKING_DIRECTORY"
                        "COMMAND;ENVIRONMENT;PROPERTIES")
  if(NOT arg_LABEL)
    set(arg_LABEL system)
  endif()
  if(arg_WORKING_DIRECTORY)
    add_test(NAME ${name} COMMAND ${arg_COMMAND} WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  else()
    add_test(NAME ${name} COMMAND ${arg_COMMAND})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS ${arg_LABEL} ${arg_PROPERTIES})
  if(DDS_TEST_FIXTURES)
    # Added to those that the test names itself.
    set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED ${DDS_TEST_FIXTURES})
  endif()
  if(arg_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
  if(arg_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
  endif()
endfunction()
