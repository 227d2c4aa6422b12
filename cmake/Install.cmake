# What `cmake --install` gives other projects: the public headers, the static
# libraries, a CMake package (find_package(vesk CONFIG) with the targets
# vesk::cmdline, vesk::testkit and vesk::cli), pkg-config files, and
# testkit_discover_cases.
include(CMakePackageConfigHelpers)

set(VESK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vesk)

# Installed names say whose they are; the targets keep their short names.
foreach(library utf8 cmdline cli testkit)
  set_target_properties(${library} PROPERTIES OUTPUT_NAME vesk_${library})
endforeach()

# The headers the public ones reach; the others stay internal.
install(FILES
    src/cmdline/builtin_names.hpp src/cmdline/command.hpp src/cmdline/completion.hpp src/cmdline/environment.hpp src/cmdline/error.hpp src/cmdline/help.hpp
    src/cmdline/man_page.hpp src/cmdline/matched_values.hpp src/cmdline/parser.hpp src/cmdline/presentation.hpp src/cmdline/styled.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/cmdline)
install(FILES src/cmdline/record.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/cmdline)
install(FILES src/testkit/case.hpp src/testkit/check.hpp src/testkit/context.hpp src/testkit/run.hpp
    src/testkit/show.hpp src/testkit/source_position.hpp src/testkit/thread.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/testkit)
install(FILES src/cli/commands.hpp src/cli/fields.hpp src/cli/textual_form.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/cli)

# utf8 has no public header, but the others link it.
install(TARGETS utf8 cmdline cli testkit EXPORT veskTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT veskTargets NAMESPACE vesk:: DESTINATION ${VESK_CMAKE_DIR})

configure_package_config_file(cmake/veskConfig.cmake.in ${PROJECT_BINARY_DIR}/veskConfig.cmake
  INSTALL_DESTINATION ${VESK_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/veskConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/veskConfig.cmake
    ${PROJECT_BINARY_DIR}/veskConfigVersion.cmake
    cmake/TestkitDiscoverCases.cmake
  DESTINATION ${VESK_CMAKE_DIR})

# The .pc files find the prefix from where they lie, so that an install
# under any --prefix works.
file(RELATIVE_PATH VESK_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
foreach(library cmdline testkit)
  configure_file(cmake/vesk-${library}.pc.in ${PROJECT_BINARY_DIR}/vesk-${library}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/vesk-${library}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
