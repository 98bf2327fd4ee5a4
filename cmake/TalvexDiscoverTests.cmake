# talvex_discover_tests(PROGRAM WORKING_DIR CTEST_FILE [PROPERTIES ...])
#   Included by CTest before it runs tests (see talvex_tests): asks the test program for
#   every test it holds, with the source file each is written in, and writes CTEST_FILE,
#   one CTest test a GoogleTest test. A test's label is the folder tests/LABEL its file
#   is in, so a test in any form (TEST_P, typed, indented) runs with the label of the
#   folder that holds it.
function(talvex_discover_tests program working_dir ctest_file)
  set(list_file ${ctest_file}.json)
  file(REMOVE ${list_file})
  execute_process(
    COMMAND ${program} --gtest_list_tests --gtest_output=json:${list_file}
    WORKING_DIRECTORY ${working_dir}
    TIMEOUT 120
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT EXISTS ${list_file})
    message(FATAL_ERROR "${program} could not list its tests (${status}):\n${output}")
  endif()
  file(READ ${list_file} list)
  set(script "")
  string(JSON suite_count LENGTH "${list}" testsuites)
  if(suite_count GREATER 0)
    math(EXPR last_suite "${suite_count} - 1")
    foreach(i RANGE ${last_suite})
      # Each suite is read out whole first: every JSON query parses the text it is given.
      string(JSON suite GET "${list}" testsuites ${i})
      string(JSON suite_name GET "${suite}" name)
      string(JSON test_count LENGTH "${suite}" testsuite)
      math(EXPR last_test "${test_count} - 1")
      foreach(j RANGE ${last_test})
        string(JSON test GET "${suite}" testsuite ${j})
        string(JSON test_name GET "${test}" name)
        string(JSON file GET "${test}" file)
        _talvex_test_commands(script "${program}" "${working_dir}" "${suite_name}" "${test_name}" "${file}" ${ARGN})
      endforeach()
    endforeach()
  endif()
  file(WRITE ${ctest_file} "${script}")
endfunction()

# Appends to `out` the CTest commands for test `suite`.`name` written in `file`. Names and
# properties as gtest_discover_tests gives them: a skipped test is reported as skipped, a
# DISABLED_ test is listed without the prefix and not run.
function(_talvex_test_commands out program working_dir suite name file)
  set(full_name "${suite}.${name}")
  string(REGEX REPLACE "(^|/)DISABLED_" "\\1" ctest_name "${full_name}")
  string(REGEX REPLACE "\\.DISABLED_" "." ctest_name "${ctest_name}")
  set(labels "")
  if(file MATCHES "(^|/)tests/([^/]+)/[^/]+$")
    set(labels LABELS "${CMAKE_MATCH_2}")
  endif()
  set(text "add_test([==[${ctest_name}]==] [==[${program}]==] [==[--gtest_filter=${full_name}]==] --gtest_also_run_disabled_tests)\n")
  string(APPEND text "set_tests_properties([==[${ctest_name}]==] PROPERTIES WORKING_DIRECTORY [==[${working_dir}]==] SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
  foreach(word ${labels} ${ARGN})
    string(APPEND text " [==[${word}]==]")
  endforeach()
  string(APPEND text ")\n")
  if(full_name MATCHES "(^|[./])DISABLED_")
    string(APPEND text "set_tests_properties([==[${ctest_name}]==] PROPERTIES DISABLED TRUE)\n")
  endif()
  set(${out} "${${out}}${text}" PARENT_SCOPE)
endfunction()
