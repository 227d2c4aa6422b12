# Builds the worked example of src/cmdline/README.md as it is written there
# and runs it on the command lines that the README quotes.
file(READ ${README} text)
string(FIND "${text}" "<!-- record example" marker)
if(marker EQUAL -1)
  message(FATAL_ERROR "no record example in ${README}")
endif()
string(SUBSTRING "${text}" ${marker} -1 text)
string(FIND "${text}" "```cpp\n" start)
math(EXPR start "${start} + 7")
string(SUBSTRING "${text}" ${start} -1 text)
string(FIND "${text}" "```" end)
string(SUBSTRING "${text}" 0 ${end} code)
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/example.cpp "${code}")

string(REPLACE "|" ";" libraries "${LIBRARIES}")
execute_process(COMMAND ${CXX} -std=c++20 -Wall -Wextra -Werror -I${INCLUDE} ${WORK}/example.cpp ${libraries}
                        -o ${WORK}/example
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the README's example does not build:\n${errors}")
endif()

function(expect words expected_status stream expected_text)
  execute_process(COMMAND ${WORK}/example ${words} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "example ${words}: status ${status}, not ${expected_status}\n${out}${err}")
  endif()
  string(FIND "${${stream}}" "${expected_text}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "example ${words}: '${expected_text}' not in:\n${${stream}}")
  endif()
endfunction()

expect("copy;-v;a;b;c" 0 out "copy \"a\" to 2 places, 3 retries\n")
expect("copy;a;--retries=70000" 2 err "70000 is not in 0..=65535")
expect("" 2 err "Usage: example [OPTIONS] <COMMAND>")
expect("remove;x;--force" 0 out "remove x (forced)\n")
