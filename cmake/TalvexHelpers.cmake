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
#   Every sub-folder tests/LABEL of the calling folder becomes one test program
#   named <folder>_<LABEL>_tests, built from its *_test.cpp files; each GoogleTest
#   case becomes a CTest test carrying the label LABEL (ctest -L LABEL). Every test
#   program links the test support of testing/ (talvex::testing).
function(talvex_tests)
  if(NOT TALVEX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB labels LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/tests/*)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER ${folder} prefix)
  foreach(dir ${labels})
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    get_filename_component(label ${dir} NAME)
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/*_fixture.cpp)
    if(NOT sources)
      continue()
    endif()
    set(target ${prefix}_${label}_tests)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} talvex::testing GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE
      TALVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TALVEX_BINARY_DIR="${PROJECT_BINARY_DIR}")
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES LABELS ${label} TIMEOUT 300)
  endforeach()
endfunction()
