# One target a folder. A target takes every source file in and below its folder, except those in
# subfolders that have a CMakeLists.txt of their own.

function(kiv_folder_sources result)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" *.cpp)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CMakeLists.txt)
  list(REMOVE_ITEM lists CMakeLists.txt)
  foreach(list IN LISTS lists)
    cmake_path(GET list PARENT_PATH folder)
    list(FILTER sources EXCLUDE REGEX "^${folder}/")
  endforeach()
  if(NOT sources)
    set(sources "${PROJECT_BINARY_DIR}/generated/empty.cpp")
    file(CONFIGURE OUTPUT "${sources}" CONTENT "")
  endif()
  set(${result} ${sources} PARENT_SCOPE)
endfunction()

# kiv_add_library(<name> [PUBLIC <library>...] [PRIVATE <library>...])
# A layer of the library. Its includes are written from src/ and include/.
function(kiv_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
  kiv_folder_sources(sources)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC
    "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/include" "${PROJECT_BINARY_DIR}/generated")
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()

# kiv_add_test_library(<name> <library>...)
# Code that tests share. Its includes are written from the repository's root ("tests/...").
function(kiv_add_test_library name)
  kiv_folder_sources(sources)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# kiv_add_whole_program_test(<name>)
# The GoogleTest program <name> once more, whole in one process, shuffled and repeated twice, so that
# a test that leaves state behind for the next one fails. The order's seed comes from
# GTEST_RANDOM_SEED. Labelled whole_program: the "whole" test preset runs only these, the others
# leave them out.
function(kiv_add_whole_program_test name)
  add_test(NAME ${name}.Whole COMMAND ${name} --gtest_shuffle --gtest_repeat=2)
  set_tests_properties(${name}.Whole PROPERTIES TIMEOUT 900 LABELS whole_program)
endfunction()

# kiv_add_tests(<name> <library>...)
# A GoogleTest program. CTest runs each of its tests in a process of its own, labelled <name>, and
# the program whole as <name>.Whole.
function(kiv_add_tests name)
  kiv_folder_sources(sources)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} kiv_test_support)
  # Tests spend their time waiting, so optimising them would only slow the build.
  target_compile_options(${name} PRIVATE -O0)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT 120 LABELS ${name})
  kiv_add_whole_program_test(${name})
endfunction()
