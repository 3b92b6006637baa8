# SPDX-License-Identifier: GPL-3.0-or-later
# lumo_add_library(<target> FOLDERS <dir>... [DEPS <target>...])
#
# Builds one static library from every .cpp of the named folders and their
# sub-folders. Two folders whose code needs each other are given to one
# call, so that the cycle is one target instead of a hidden one.
function(lumo_add_library target)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS" ${ARGN})
  set(sources "")
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${folder_sources})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC lumo_options ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE lumo_options ${ARG_DEPS})
  endif()
endfunction()

# lumo_optimise_for_speed(<target>)
#
# Release builds of the target at -O3 in place of -O2 (given per source, so
# that it follows the shared options): the audio code's sample loops are
# vectorised. No option that reorders floating-point arithmetic: the output
# stays bit for bit that of -O2.
function(lumo_optimise_for_speed target)
  get_target_property(sources ${target} SOURCES)
  set_property(SOURCE ${sources} APPEND PROPERTY COMPILE_OPTIONS $<$<CONFIG:Release>:-O3>)
  lumo_sanitize_optimised(${target})
endfunction()

# lumo_sanitize_optimised(<target>)
#
# In the sanitizer tree (LUMO_SANITIZE), the target at -O1 in place of the
# Debug -O0: every sanitizer check and every assertion stays, but the
# sample loops, the model builder's linear algebra and the store's digests
# run several times faster, and the instruments' acceptance tests render
# minutes of sound through them. Other code (JUCE, the editor, the tests)
# stays at -O0, which also compiles fastest.
function(lumo_sanitize_optimised target)
  if(LUMO_SANITIZE)
    get_target_property(sources ${target} SOURCES)
    set_property(SOURCE ${sources} APPEND PROPERTY COMPILE_OPTIONS $<$<CONFIG:Debug>:-O1>)
  endif()
endfunction()

# lumo_precompile_headers(<target> [TESTS] [JUCE <module>...])
#
# Precompiles the heavy outside headers every source of the target parses:
# the standard containers, with TESTS GoogleTest and GoogleMock, and the
# named JUCE modules' headers (only modules the target links, so that they
# see the same module settings as everywhere else). They are given to the
# compiler before each source; the sources still include what they use, and
# the layering check reads those includes. LUMO_PRECOMPILED_HEADERS=OFF
# builds without them.
function(lumo_precompile_headers target)
  if(NOT LUMO_PRECOMPILED_HEADERS)
    return()
  endif()
  cmake_parse_arguments(ARG "TESTS" "" "JUCE" ${ARGN})
  set(headers <algorithm> <functional> <map> <memory> <string> <vector>)
  if(ARG_TESTS)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  foreach(module IN LISTS ARG_JUCE)
    list(APPEND headers <${module}/${module}.h>)
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# lumo_add_tests(<folder> DEPS <target>... [OWN_MAIN] [SUBFOLDERS <dir>...]
#                [COST <seconds>] [JUCE <module>...])
#
# One GoogleTest executable for tests/<folder>; every test is registered
# with ctest under a name that begins with "<folder>.". With OWN_MAIN the
# folder brings its main() among DEPS (the GUI tests start JUCE there)
# instead of GoogleTest's. SUBFOLDERS names the sub-folders of
# tests/<folder> whose tests join the same executable. COST, a rough time
# of the folder's longest tests under the sanitizers, orders a parallel
# ctest that has no timings of an earlier run (a fresh tree, as in CI):
# costlier folders start first, so that no long test is left running
# alone at the end. JUCE names the JUCE modules whose headers are
# precompiled with GoogleTest's (lumo_precompile_headers).
function(lumo_add_tests folder)
  cmake_parse_arguments(ARG "OWN_MAIN" "COST" "DEPS;SUBFOLDERS;JUCE" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  foreach(sub IN LISTS ARG_SUBFOLDERS)
    file(GLOB sub_sources CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/tests/${folder}/${sub}/*.cpp)
    list(APPEND test_sources ${sub_sources})
  endforeach()
  if(NOT test_sources)
    return()
  endif()
  set(exe test_${folder})
  add_executable(${exe} ${test_sources})
  if(ARG_OWN_MAIN)
    set(gtest_main_target "")
  else()
    set(gtest_main_target GTest::gtest_main)
  endif()
  target_link_libraries(${exe} PRIVATE ${ARG_DEPS} lumo_test_support
                        GTest::gtest GTest::gmock ${gtest_main_target})
  lumo_precompile_headers(${exe} TESTS JUCE ${ARG_JUCE})
  set(cost_properties "")
  if(ARG_COST)
    set(cost_properties PROPERTIES COST ${ARG_COST})
  endif()
  gtest_discover_tests(${exe}
    TEST_PREFIX "${folder}."
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    ${cost_properties})
endfunction()
