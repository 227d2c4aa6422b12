# What `cmake --install` gives other projects: the public headers, the static
# libraries, a CMake package (find_package(vesk CONFIG) with the targets
# vesk::cmdline, vesk::testkit and vesk::cli), pkg-config files, and
# testkit_discover_cases.
include(CMakePackageConfigHelpers)

set(VESK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vesk)

# The configuration-file component is installed where it was built.
set(VESK_LIBRARIES utf8 cmdline cli testkit)
set(VESK_CMDLINE_TOML OFF)
if(TARGET cmdline_toml)
  list(APPEND VESK_LIBRARIES cmdline_toml)
  set(VESK_CMDLINE_TOML ON)
endif()

# Installed names say whose they are; the targets keep their short names.
foreach(library IN LISTS VESK_LIBRARIES)
  set_target_properties(${library} PROPERTIES OUTPUT_NAME vesk_${library})
endforeach()

# A library's public headers are the ones at the top of its folder; those
# under internal/ are its own and stay behind. utf8's one public header,
# decimal.hpp, is there for cmdline's public headers.
foreach(library IN LISTS VESK_LIBRARIES)
  file(GLOB public_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${library}/*.hpp)
  if(public_headers)
    install(FILES ${public_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${library})
  endif()
endforeach()

# utf8 is installed for the others to link.
install(TARGETS ${VESK_LIBRARIES} EXPORT veskTargets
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
set(pc_files cmdline testkit)
if(VESK_CMDLINE_TOML)
  list(APPEND pc_files cmdline-toml)
endif()
foreach(library IN LISTS pc_files)
  configure_file(cmake/vesk-${library}.pc.in ${PROJECT_BINARY_DIR}/vesk-${library}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/vesk-${library}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
