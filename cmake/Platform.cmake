# Where the project builds: Linux with glibc 2.34 or later. The harness
# starts its isolated children through /proc/self/exe, sees std::exit through
# on_exit, names signals with sigabbrev_np, starts case threads with their
# signals blocked by pthread_attr_setsigmask_np (glibc 2.32), copies a
# crashed process with _Fork to write its stack trace (glibc 2.34), and finds
# self-registered cases and its stack traces in the executable's ELF
# sections. Elsewhere configuring stops here, saying why, rather than deep
# inside a compile.
set(VESK_MINIMUM_GLIBC 2.34)

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  message(FATAL_ERROR "vesk builds on Linux only, not on ${CMAKE_SYSTEM_NAME}: its test harness relies on "
                      "/proc/self/exe, ELF sections and glibc ${VESK_MINIMUM_GLIBC} or later.")
endif()

include(CheckCXXSourceCompiles)
include(CMakePushCheckState)
cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_QUIET ON)
string(REPLACE "." ";" vesk_glibc_version "${VESK_MINIMUM_GLIBC}")
list(GET vesk_glibc_version 0 vesk_glibc_major)
list(GET vesk_glibc_version 1 vesk_glibc_minor)
check_cxx_source_compiles("
#include <features.h>
#if !defined(__GLIBC__)
#error not glibc
#elif __GLIBC__ < ${vesk_glibc_major} || (__GLIBC__ == ${vesk_glibc_major} && __GLIBC_MINOR__ < ${vesk_glibc_minor})
#error glibc too old
#endif
int main() { return 0; }
" VESK_HAVE_GLIBC_${vesk_glibc_major}_${vesk_glibc_minor})
cmake_pop_check_state()
if(NOT VESK_HAVE_GLIBC_${vesk_glibc_major}_${vesk_glibc_minor})
  message(FATAL_ERROR "vesk needs glibc ${VESK_MINIMUM_GLIBC} or later, and the C library that ${CMAKE_CXX_COMPILER} "
                      "builds against is another or older: the test harness uses on_exit, sigabbrev_np, "
                      "pthread_attr_setsigmask_np and _Fork.")
endif()
