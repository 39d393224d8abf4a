# Lists the tests of one folder's test program and writes the CTest file that
# runs each suite in one process, named <folder>_<file>.<suite>, <file> being
# the test file that holds it. Run after each link (cmake -P) with:
#   PROGRAM, FOLDER, OUTPUT, WORKING_DIRECTORY, ENVIRONMENT, COSTS
# One process per suite instead of per test: a process of a sanitizer build
# costs more than a second to start and end; only a suite that takes more than
# four minutes runs in parts, <folder>_<file>.<suite>.part<n>. A failing suite's output names
# each failed test ("[  FAILED  ] Suite.Case"), and scripts/test.sh lists them
# at its end. Fails when a suite appears in two files, so that each suite
# belongs to one file.
set(listing ${OUTPUT}.json)
# The listing takes about a second on quiet cores but more than a minute beside
# busy loops on a loaded machine (a sanitizer program loads its libraries and
# plug-ins first): the bound only stops a program that hangs.
set(listing_backstop_seconds 900)
execute_process(COMMAND ${PROGRAM} --gtest_list_tests --gtest_output=json:${listing}
  WORKING_DIRECTORY ${WORKING_DIRECTORY} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output
  TIMEOUT ${listing_backstop_seconds})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests (${result}):\n${output}")
endif()
file(READ ${listing} json)

# CTest starts the entries with the highest cost first: the seconds an entry
# took in a measured run (COSTS, "name seconds" per line), so that no long one
# is left running alone at the end; a suite not measured yet counts three
# seconds a test.
if(EXISTS "${COSTS}")
  file(STRINGS ${COSTS} cost_lines REGEX "^[^#]")
  foreach(line IN LISTS cost_lines)
    if(line MATCHES "^([^ ]+)\\.part[0-9]+ ([0-9]+)")
      # A suite measured in parts costs their sum.
      set(base "${CMAKE_MATCH_1}")
      set(add ${CMAKE_MATCH_2})
      if(NOT DEFINED "seconds_of_${base}")
        set("seconds_of_${base}" 0)
      endif()
      math(EXPR "seconds_of_${base}" "${seconds_of_${base}} + ${add}")
    elseif(line MATCHES "^([^ ]+) ([0-9.]+)$")
      set("seconds_of_${CMAKE_MATCH_1}" ${CMAKE_MATCH_2})
    endif()
  endforeach()
endif()

set(script "")
# One CTest entry running the tests that filter matches (count of them enabled).
# Each test keeps the five minutes it would have alone (some decode whole clips),
# and an entry at least twenty times its measured seconds: beside other suites,
# busy loops and a loaded machine a suite of one test ran more than ten times
# slower than alone.
function(corvexa_add_entry name filter count cost)
  math(EXPR timeout "300 * ${count}")
  string(REGEX REPLACE "\\..*$" "" whole_cost "${cost}")
  math(EXPR loaded "20 * ${whole_cost}")
  if(loaded GREATER timeout)
    set(timeout ${loaded})
  endif()
  string(APPEND script "add_test([==[${name}]==] ${PROGRAM} [==[--gtest_filter=${filter}]==])\n"
                       "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY ${WORKING_DIRECTORY} "
                       "TIMEOUT ${timeout} COST ${cost} ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
  if(count EQUAL 0)
    string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
  endif()
  set(script "${script}" PARENT_SCOPE)
endfunction()
string(JSON suite_count LENGTH "${json}" testsuites)
math(EXPR last_suite "${suite_count} - 1")
foreach(s RANGE 0 ${last_suite})
  if(s GREATER last_suite)
    break()
  endif()
  string(JSON suite GET "${json}" testsuites ${s} name)
  string(JSON case_count LENGTH "${json}" testsuites ${s} testsuite)
  math(EXPR last_case "${case_count} - 1")
  set(enabled 0)
  foreach(c RANGE ${last_case})
    string(JSON case GET "${json}" testsuites ${s} testsuite ${c} name)
    string(JSON source GET "${json}" testsuites ${s} testsuite ${c} file)
    get_filename_component(file ${source} NAME_WE)
    if(DEFINED file_of_${suite} AND NOT file_of_${suite} STREQUAL file)
      message(FATAL_ERROR "${FOLDER}: suite ${suite} is in ${file_of_${suite}} and ${file}; "
                          "give each test file its own suite names")
    endif()
    set(file_of_${suite} ${file})
    if(NOT case MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_")
      math(EXPR enabled "${enabled} + 1")
    endif()
  endforeach()
  set(name "${FOLDER}_${file}.${suite}")
  if(DEFINED "seconds_of_${name}")
    set(cost ${seconds_of_${name}})
  else()
    math(EXPR cost "3 * ${enabled}")
  endif()
  string(REGEX REPLACE "\\..*$" "" whole_cost "${cost}")
  # A suite of several tests that takes longer than a part (a sweep over every
  # page) runs as parts of about that many seconds, each its own entry: spread
  # over the cores instead of one long process left alone at the end, each with
  # a limit of its own, and a crash stops one part, not the whole sweep.
  set(part_seconds 240)
  if(whole_cost GREATER part_seconds AND enabled GREATER 1)
    math(EXPR parts "(${whole_cost} + ${part_seconds} - 1) / ${part_seconds}")
    if(parts GREATER enabled)
      set(parts ${enabled})
    endif()
    set(part 1)
    set(filter "")
    set(count 0)
    set(taken 0)
    foreach(c RANGE ${last_case})
      string(JSON case GET "${json}" testsuites ${s} testsuite ${c} name)
      if(case MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_")
        continue()
      endif()
      list(APPEND filter "${suite}.${case}")
      math(EXPR count "${count} + 1")
      math(EXPR taken "${taken} + 1")
      # Tests shared out evenly: part k ends after k * enabled / parts tests.
      math(EXPR part_end "${part} * ${enabled} / ${parts}")
      if(taken EQUAL part_end)
        math(EXPR part_cost "${whole_cost} * ${count} / ${enabled} + 1")
        list(JOIN filter ":" filter)
        corvexa_add_entry("${name}.part${part}" "${filter}" ${count} ${part_cost})
        math(EXPR part "${part} + 1")
        set(filter "")
        set(count 0)
      endif()
    endforeach()
  else()
    corvexa_add_entry("${name}" "${suite}.*" ${enabled} ${cost})
  endif()
endforeach()
file(WRITE ${OUTPUT} "${script}")
