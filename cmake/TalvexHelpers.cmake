set(TALVEX_DISCOVER_TESTS ${CMAKE_CURRENT_LIST_DIR}/TalvexDiscoverTests.cmake)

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
#   test becomes a CTest test carrying the label of the folder its source file is in
#   (ctest -L LABEL), found when CTest runs by asking the program (TalvexDiscoverTests.cmake).
#   Every test program links the test support of testing/ (talvex::testing) with its
#   private session folder (HOME, XDG folders, TMPDIR), and reuses one precompiled header
#   of GoogleTest and the framework.
function(talvex_tests)
  if(NOT TALVEX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/*/*_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*/*_fixture.cpp)
  if(NOT sources)
    return()
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER ${folder} prefix)
  set(target ${prefix}_tests)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} talvex::testing talvex_testing_session GTest::gtest GTest::gmock GTest::gtest_main)
  # The shared header is refused unless the flags that define macros match its own.
  target_compile_options(${target} PRIVATE -pthread)
  # GCC 12 warns falsely on string copies once the header is precompiled (the family of
  # its bug 105329, for which -Wrestrict is off).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
  target_precompile_headers(${target} REUSE_FROM talvex_test_pch)
  # CTest reads this file before it runs tests; it lists the program's tests again
  # whenever the program or this file is newer than the list.
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(GENERATE OUTPUT ${include} CONTENT "set(program [==[$<TARGET_FILE:${target}>]==])
if(EXISTS \"\${program}\")
  if(NOT EXISTS [==[${list}]==] OR
     NOT [==[${list}]==] IS_NEWER_THAN \"\${program}\" OR
     NOT [==[${list}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR
     NOT [==[${list}]==] IS_NEWER_THAN [==[${TALVEX_DISCOVER_TESTS}]==])
    include([==[${TALVEX_DISCOVER_TESTS}]==])
    talvex_discover_tests(\"\${program}\" [==[${CMAKE_CURRENT_BINARY_DIR}]==] [==[${list}]==] TIMEOUT 300)
  endif()
  include([==[${list}]==])
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
