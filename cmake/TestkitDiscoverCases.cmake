# testkit_discover_cases(TARGET [PREFIX prefix])
#
# Registers each case of the harness executable TARGET with ctest as a test
# of its own, named PREFIX followed by the case's name (PREFIX defaults to
# `TARGET.`). The cases are found after each build by asking the executable
# for its listing (`--list --format json`), so the list never goes stale; each
# row of a table case is a test of its own. An ignored case, or one that
# skips itself as it runs, is reported by ctest as skipped, not passed; a
# statically ignored case's reason is its label `ignored: REASON`, and a
# case's tags and its suite (`suite: NAME`) are labels too. Include
# this file, then call the function where TARGET is defined.
#
# Run as a script, the same file writes the ctest file of one executable:
#   cmake -D EXECUTABLE=<path> -D PREFIX=<prefix> -D OUTPUT=<file> -P TestkitDiscoverCases.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
  # The JSON listing says of each case whether it is ignored, and why.
  execute_process(COMMAND ${EXECUTABLE} --list --format json
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} --list --format json failed with status ${status}")
  endif()
  # One object a line: read together as one JSON array, so that no text in
  # them (a `;` or a bracket in a reason) can split a CMake list.
  string(STRIP "${listing}" listing)
  string(REPLACE "\n" "," listing "${listing}")
  set(listing "[${listing}]")
  string(JSON count LENGTH "${listing}")
  set(content "")
  math(EXPR last "${count} - 1")
  foreach(index RANGE 0 ${last})
    if(index EQUAL count)  # no case at all: RANGE 0 -1 still yields 0
      break()
    endif()
    string(JSON line GET "${listing}" ${index})
    string(JSON event ERROR_VARIABLE error GET "${line}" event)
    string(JSON type ERROR_VARIABLE error GET "${line}" type)
    if(NOT type STREQUAL "test" OR NOT event STREQUAL "discovered")
      continue()
    endif()
    string(JSON name GET "${line}" name)
    string(JSON ignored GET "${line}" ignored)
    set(test_name "${PREFIX}${name}")
    string(APPEND content "add_test([=[${test_name}]=] [=[${EXECUTABLE}]=] --exact [=[${name}]=])\n")
    # A filter that matched nothing would pass silently. Skipped, not passed,
    # when the harness only reported the case ignored: one ignored from the
    # start, or one that skipped itself as it ran (TESTKIT_SKIP).
    # A `;` would split the expression into a list of them, one of which
    # (` 0 failed`) matches a passing run: `.` stands for it.
    set(properties "FAIL_REGULAR_EXPRESSION [=[running 0 tests]=]")
    string(APPEND properties " SKIP_REGULAR_EXPRESSION [=[test result: ok\\. 0 passed. 0 failed. 1 ignored.]=]")
    # Labels, which ctest shows in its label summary and in -N -V and
    # selects by (-L, -LE): an ignored case's reason, the case's tags and its
    # suite. A `;` would split one into two labels: `,` stands for it.
    set(labels "")
    if(ignored)
      string(JSON reason ERROR_VARIABLE no_reason GET "${line}" ignore_message)
      if(NOT no_reason)
        string(REPLACE ";" "," reason "${reason}")
        list(APPEND labels "ignored: ${reason}")
      endif()
    endif()
    string(JSON tag_count ERROR_VARIABLE no_tags LENGTH "${line}" tags)
    if(NOT no_tags AND tag_count GREATER 0)
      math(EXPR last_tag "${tag_count} - 1")
      foreach(tag_index RANGE 0 ${last_tag})
        string(JSON tag GET "${line}" tags ${tag_index})
        string(REPLACE ";" "," tag "${tag}")
        list(APPEND labels "${tag}")
      endforeach()
    endif()
    string(JSON suite ERROR_VARIABLE no_suite GET "${line}" suite)
    if(NOT no_suite)
      string(REPLACE ";" "," suite "${suite}")
      list(APPEND labels "suite: ${suite}")
    endif()
    if(labels)
      list(JOIN labels ";" label_text)
      string(REPLACE "]=]" "] =]" label_text "${label_text}")
      string(APPEND properties " LABELS [=[${label_text}]=]")
    endif()
    string(APPEND content "set_tests_properties([=[${test_name}]=] PROPERTIES ${properties})\n")
  endforeach()
  file(WRITE "${OUTPUT}" "${content}")
  return()
endif()

function(testkit_discover_cases target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX" "")
  if(NOT DEFINED arg_PREFIX)
    set(arg_PREFIX "${target}.")
  endif()
  set(case_tests "${CMAKE_CURRENT_BINARY_DIR}/${target}_cases.cmake")
  # This file runs as the build step's script. Named from the function, not
  # from a variable set when the file was included: a project that adds this
  # one as a subdirectory calls the function from a scope that never saw it.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "EXECUTABLE=$<TARGET_FILE:${target}>" -D "PREFIX=${arg_PREFIX}"
            -D "OUTPUT=${case_tests}" -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    BYPRODUCTS "${case_tests}"
    VERBATIM)
  # ctest reads the list only once the executable has been built and asked.
  set(loader "${CMAKE_CURRENT_BINARY_DIR}/${target}_cases_loader.cmake")
  file(WRITE "${loader}" "if(EXISTS [=[${case_tests}]=])\n  include([=[${case_tests}]=])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${loader}")
endfunction()
