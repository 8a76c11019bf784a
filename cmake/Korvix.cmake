# Shared build settings and the two helpers every area uses:
#   korvix_library(NAME SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
#   korvix_test(NAME SOURCES ... LIBS ... [EACH_TEST])   one GoogleTest executable per area

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

add_library(korvix_warnings INTERFACE)
target_compile_options(korvix_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)

if(KORVIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The thread sanitizer, for the concurrency tests (the tsan preset); it cannot
# share a build with the address sanitizer.
option(KORVIX_TSAN "Build with the thread sanitizer" OFF)
if(KORVIX_TSAN)
  if(KORVIX_SANITIZE)
    message(FATAL_ERROR "KORVIX_TSAN and KORVIX_SANITIZE cannot be on together")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

function(korvix_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  # Everything includes from the source root: #include "engine/core/config.h".
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS}
                                PRIVATE korvix_warnings ${ARG_PRIVATE_LIBS})
endfunction()

# No precompiled headers: with unity builds each batch parses gtest once anyway,
# and building and loading a header image per test program cost more than it saved.
#
# EACH_TEST registers one CTest entry per test (NAME.Suite.Test, read from the
# TEST and TEST_F lines of the sources) and one entry NAME.others for whatever
# those filters miss, so that ctest -j runs the tests side by side. For programs
# that mostly wait on processes they start; their tests must not share folders
# or sockets.
function(korvix_test name)
  cmake_parse_arguments(ARG "EACH_TEST" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} korvix_warnings
                                GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT ARG_EACH_TEST)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no
             WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
    return()
  endif()
  set(pattern "^TEST(_F)?\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\).*")
  set(others "-")
  foreach(source ${ARG_SOURCES})
    file(STRINGS ${source} lines REGEX "${pattern}")
    foreach(line ${lines})
      string(REGEX REPLACE "${pattern}" "\\2.\\3" test "${line}")
      add_test(NAME ${name}.${test} COMMAND ${name} --gtest_color=no --gtest_filter=${test}
               WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
      string(APPEND others "${test}:")
    endforeach()
  endforeach()
  add_test(NAME ${name}.others COMMAND ${name} --gtest_color=no --gtest_filter=${others}
           WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# An area whose folder is one library: every *.cpp in the folder and its
# subfolders is the library, every *.cpp in a tests/ folder at any depth goes
# into the area's one test executable. A subfolder with a CMakeLists.txt of its
# own is another area and is left out. New files are picked up without editing
# the CMakeLists.
#   korvix_area(LIB name [LIBS ...] [PRIVATE_LIBS ...] [TEST name] [TEST_LIBS ...])
function(korvix_area)
  cmake_parse_arguments(ARG "" "LIB;TEST" "LIBS;PRIVATE_LIBS;TEST_LIBS" ${ARGN})
  set(here "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE "${here}" "${here}/*.cpp")
  file(GLOB_RECURSE own_lists RELATIVE "${here}" "${here}/*/CMakeLists.txt")
  set(sources "")
  set(tests "")
  foreach(file ${found})
    set(foreign FALSE)
    foreach(lists ${own_lists})
      get_filename_component(other "${lists}" DIRECTORY)
      string(FIND "${file}" "${other}/" at)
      if(at EQUAL 0)
        set(foreign TRUE)
      endif()
    endforeach()
    if(foreign)
      continue()
    endif()
    if(file MATCHES "(^|/)tests/")
      list(APPEND tests "${here}/${file}")
    else()
      list(APPEND sources "${here}/${file}")
    endif()
  endforeach()
  if(sources)
    korvix_library(${ARG_LIB} SOURCES ${sources} PUBLIC_LIBS ${ARG_LIBS}
                   PRIVATE_LIBS ${ARG_PRIVATE_LIBS})
  else()
    add_library(${ARG_LIB} INTERFACE)
    target_include_directories(${ARG_LIB} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${ARG_LIB} INTERFACE ${ARG_LIBS})
  endif()
  if(tests AND ARG_TEST)
    korvix_test(${ARG_TEST} SOURCES ${tests} LIBS ${ARG_LIB} ${ARG_TEST_LIBS})
  endif()
endfunction()
