# testkit_discover_cases(TARGET [PREFIX prefix])
#
# Registers each case of the harness executable TARGET with ctest as a test
# of its own, named PREFIX followed by the case's name (PREFIX defaults to
# `TARGET.`). The cases are found after each build by asking the executable
# for its `--list` output ("NAME: test" lines), so the list never goes
# stale. Include this file, then call the function where TARGET is defined.
#
# Run as a script, the same file writes the ctest file of one executable:
#   cmake -D EXECUTABLE=<path> -D PREFIX=<prefix> -D OUTPUT=<file> -P TestkitDiscoverCases.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${EXECUTABLE} --list
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} --list failed with status ${status}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(content "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^:]+): test$")
      set(name "${CMAKE_MATCH_1}")
      string(APPEND content "add_test([=[${PREFIX}${name}]=] [=[${EXECUTABLE}]=] --exact [=[${name}]=])\n")
      # A filter that matched nothing would pass silently.
      string(APPEND content "set_tests_properties([=[${PREFIX}${name}]=] PROPERTIES FAIL_REGULAR_EXPRESSION [=[running 0 tests]=])\n")
    endif()
  endforeach()
  file(WRITE "${OUTPUT}" "${content}")
  return()
endif()

# This file, for the build step to run as a script.
set(_testkit_discover_script "${CMAKE_CURRENT_LIST_FILE}")

function(testkit_discover_cases target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX" "")
  if(NOT DEFINED arg_PREFIX)
    set(arg_PREFIX "${target}.")
  endif()
  set(case_tests "${CMAKE_CURRENT_BINARY_DIR}/${target}_cases.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "EXECUTABLE=$<TARGET_FILE:${target}>" -D "PREFIX=${arg_PREFIX}"
            -D "OUTPUT=${case_tests}" -P "${_testkit_discover_script}"
    BYPRODUCTS "${case_tests}"
    VERBATIM)
  # ctest reads the list only once the executable has been built and asked.
  set(loader "${CMAKE_CURRENT_BINARY_DIR}/${target}_cases_loader.cmake")
  file(WRITE "${loader}" "if(EXISTS [=[${case_tests}]=])\n  include([=[${case_tests}]=])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${loader}")
endfunction()
