# Writes a ctest file with one test per case of a harness executable, from the
# executable's own `--list` output ("NAME: test" lines).
#   cmake -D EXECUTABLE=<path> -D OUTPUT=<file> -P DiscoverCases.cmake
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
    string(APPEND content "add_test([=[cli_parse.${name}]=] [=[${EXECUTABLE}]=] --exact [=[${name}]=])\n")
    # A filter that matched nothing would pass silently.
    string(APPEND content "set_tests_properties([=[cli_parse.${name}]=] PROPERTIES FAIL_REGULAR_EXPRESSION [=[running 0 tests]=])\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${content}")
