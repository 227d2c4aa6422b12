# The platform check refuses a glibc older than the floor at configure time,
# with its message, and takes the floor itself: a project that includes
# Platform.cmake is configured against a features.h of its own, found before
# the system's, that claims the version.
function(configure_against major minor result_variable output_variable)
  set(fake ${WORK}/glibc-${major}.${minor})
  file(WRITE ${fake}/include/features.h "#define __GLIBC__ ${major}\n#define __GLIBC_MINOR__ ${minor}\n")
  file(REMOVE_RECURSE ${fake}/build)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${PROJECT} -B ${fake}/build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
            -DVESK_PLATFORM_SCRIPT=${PLATFORM} "-DCMAKE_CXX_FLAGS=-I${fake}/include"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result_variable} ${status} PARENT_SCOPE)
  set(${output_variable} "${out}${err}" PARENT_SCOPE)
endfunction()

configure_against(2 33 status output)
if(status EQUAL 0)
  message(FATAL_ERROR "configuring against glibc 2.33 succeeded:\n${output}")
endif()
if(NOT output MATCHES "vesk needs glibc 2\\.34 or later")
  message(FATAL_ERROR "configuring against glibc 2.33 failed without saying why:\n${output}")
endif()

configure_against(2 34 status output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring against glibc 2.34 failed:\n${output}")
endif()
