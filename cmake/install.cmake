# Installation: the library, the host stand-in libraries, every public
# header under include/meshcsg/, an exported CMake package (targets in the
# meshcsg:: namespace) and a pkg-config file.

include(CMakePackageConfigHelpers)

set(MESHCSG_INSTALLED_TARGETS meshcsg ${MESHCSG_HOST_LIBRARIES})

# Installed libraries find their siblings in their own directory.
set_target_properties(${MESHCSG_INSTALLED_TARGETS} PROPERTIES INSTALL_RPATH "$ORIGIN")

# Programs in the prefix's bin directory find the libraries through a run
# path relative to their own place, so an installation runs from any prefix
# without a library path: the tool, and programs that link the package
# (CMake or pkg-config) and are installed beside it.
file(RELATIVE_PATH MESHCSG_BIN_TO_LIB /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
set(MESHCSG_PROGRAM_RPATH "$ORIGIN/${MESHCSG_BIN_TO_LIB}")

install(TARGETS ${MESHCSG_INSTALLED_TARGETS}
  EXPORT meshcsgTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The host stand-ins install their own headers (host/CMakeLists.txt).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/meshcsg DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(MESHCSG_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/meshcsg)
install(EXPORT meshcsgTargets NAMESPACE meshcsg:: DESTINATION ${MESHCSG_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/meshcsgConfig.cmake.in
  ${PROJECT_BINARY_DIR}/meshcsgConfig.cmake
  INSTALL_DESTINATION ${MESHCSG_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/meshcsgConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
# The package hands that run path to the linker in a response file: CMake's
# generators escape a '$' in link options twice, so "$ORIGIN" cannot be
# passed on the command line itself.
file(WRITE ${PROJECT_BINARY_DIR}/meshcsg-run-path.rsp "-rpath ${MESHCSG_PROGRAM_RPATH}\n")
install(FILES ${PROJECT_BINARY_DIR}/meshcsgConfig.cmake ${PROJECT_BINARY_DIR}/meshcsgConfigVersion.cmake
  ${PROJECT_BINARY_DIR}/meshcsg-run-path.rsp
  DESTINATION ${MESHCSG_CMAKE_DIR})

# The .pc file names its prefix relative to its own place, so that an
# installation moved elsewhere (cmake --install --prefix) stays usable. Its
# run path comes from the same response file: a '$' in the flags themselves
# would be expanded by whatever shell runs the link (make's among them).
file(RELATIVE_PATH MESHCSG_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/meshcsg.pc.in ${PROJECT_BINARY_DIR}/meshcsg.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/meshcsg.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
