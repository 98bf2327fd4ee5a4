# talvex_library(NAME ALIAS [SOURCES ...] [DEPS ...] [PKG ...])
#   One library target from every .cpp file of the calling folder (tests/ excluded), or
#   from the SOURCES named. PKG names pkg-config modules that the library links publicly.
function(talvex_library name alias)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PKG" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  # A folder whose code is all in headers so far is an interface library.
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  add_library(${alias} ALIAS ${name})
  # Headers are included by folder: #include <framework/core/Value.h>
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
  foreach(pkg ${ARG_PKG})
    string(MAKE_C_IDENTIFIER ${pkg} id)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(PKG_${id} REQUIRED IMPORTED_TARGET ${pkg})
    target_link_libraries(${name} ${scope} PkgConfig::PKG_${id})
  endforeach()
endfunction()

# talvex_tests([DEPS ...])
#   The sub-folders tests/LABEL of the calling folder become one test program named
#   <folder>_tests, built from their *_test.cpp and *_fixture.cpp files (one program per
#   folder: linking many small ones costs more than compiling their tests). Each GoogleTest
#   case becomes a CTest test carrying the label of the folder its suite is written in
#   (ctest -L LABEL). Every test program links the test support of testing/
#   (talvex::testing) with its private session folder (HOME, XDG folders, TMPDIR), and
#   reuses one precompiled header of GoogleTest and the framework.
function(talvex_tests)
  if(NOT TALVEX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB labels LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/tests/*)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER ${folder} prefix)
  set(target ${prefix}_tests)
  set(all_sources)
  set(label_names)
  foreach(dir ${labels})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    get_filename_component(label ${dir} NAME)
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/*_fixture.cpp)
    if(NOT sources)
      continue()
    endif()
    list(APPEND all_sources ${sources})
    # The suites written in this folder's files select its tests from the program (a suite
    # belongs to one folder). Editing a file configures again, so a new suite is not lost.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
    set(suites)
    foreach(source ${sources})
      file(STRINGS ${source} lines REGEX "^(TEST|TEST_F)\\([A-Za-z0-9_]+,")
      foreach(line ${lines})
        string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z0-9_]+),.*" "\\2" suite "${line}")
        list(APPEND suites ${suite})
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES suites)
    if(NOT suites)
      continue()
    endif()
    list(TRANSFORM suites APPEND ".*")
    list(JOIN suites ":" filter)
    list(APPEND label_names ${label})
    set(filter_${label} ${filter})
  endforeach()
  if(NOT all_sources)
    return()
  endif()
  add_executable(${target} ${all_sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} talvex::testing talvex_testing_session GTest::gtest GTest::gmock GTest::gtest_main)
  # The shared header is refused unless the flags that define macros match its own.
  target_compile_options(${target} PRIVATE -pthread)
  # GCC 12 warns falsely on string copies once the header is precompiled (the family of
  # its bug 105329, for which -Wrestrict is off).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
  target_precompile_headers(${target} REUSE_FROM talvex_test_pch)
  foreach(label ${label_names})
    gtest_discover_tests(${target}
      TEST_FILTER ${filter_${label}}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES LABELS ${label} TIMEOUT 300)
  endforeach()
endfunction()
