# Lists the tests of one folder's test program and writes the CTest file that
# names each <folder>_<file>.<suite>.<case>, <file> being the test file that
# holds it. Run after each link (cmake -P) with:
#   PROGRAM, FOLDER, OUTPUT, WORKING_DIRECTORY, ENVIRONMENT
# Fails when a suite appears in two files: the program runs tests by suite and
# case, so such tests would run twice under each name.
set(listing ${OUTPUT}.json)
execute_process(COMMAND ${PROGRAM} --gtest_list_tests --gtest_output=json:${listing}
  WORKING_DIRECTORY ${WORKING_DIRECTORY} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests (${result}):\n${output}")
endif()
file(READ ${listing} json)

set(script "")
string(JSON suite_count LENGTH "${json}" testsuites)
math(EXPR last_suite "${suite_count} - 1")
foreach(s RANGE 0 ${last_suite})
  if(s GREATER last_suite)
    break()
  endif()
  string(JSON suite GET "${json}" testsuites ${s} name)
  string(JSON case_count LENGTH "${json}" testsuites ${s} testsuite)
  math(EXPR last_case "${case_count} - 1")
  foreach(c RANGE ${last_case})
    string(JSON case GET "${json}" testsuites ${s} testsuite ${c} name)
    string(JSON source GET "${json}" testsuites ${s} testsuite ${c} file)
    get_filename_component(file ${source} NAME_WE)
    if(DEFINED file_of_${suite} AND NOT file_of_${suite} STREQUAL file)
      message(FATAL_ERROR "${FOLDER}: suite ${suite} is in ${file_of_${suite}} and ${file}; "
                          "give each test file its own suite names")
    endif()
    set(file_of_${suite} ${file})
    set(name "${FOLDER}_${file}.${suite}.${case}")
    string(APPEND script "add_test([==[${name}]==] ${PROGRAM} [==[--gtest_filter=${suite}.${case}]==] "
                         "--gtest_also_run_disabled_tests)\n"
                         "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY ${WORKING_DIRECTORY} "
                         "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
    if(case MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_")
      string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
    endif()
  endforeach()
endforeach()
file(WRITE ${OUTPUT} "${script}")
