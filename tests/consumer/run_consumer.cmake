# Installs the build into a prefix outside the build tree, then configures,
# builds and installs the consumer project against that installation only;
# when pkg-config is present, builds the same program again from meshcsg.pc
# into the prefix's bin directory: from a shell, by make (when present) and
# by CMake's pkg-config module. Then the prefix is moved to
# another place and every program in it (the consumers, and the meshcsg tool
# when it was built) is started there with no library path set: they find
# the libraries through their relative run path.
# Variables: BUILD_DIR, WORK_DIR, SOURCE_DIR, GENERATOR, CXX, CXX_FLAGS, TOOL.

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGV}")
  endif()
endfunction()

set(tmp "$ENV{TMPDIR}")
if(tmp STREQUAL "")
  set(tmp /tmp)
endif()
string(RANDOM LENGTH 10 tag)
set(root ${tmp}/meshcsg-consumer-${tag})
set(PREFIX ${root}/prefix)
set(MOVED ${root}/moved/elsewhere)
file(REMOVE_RECURSE ${WORK_DIR})

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/cmake -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${CXX_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake)
run(${WORK_DIR}/cmake/consumer)
run(${CMAKE_COMMAND} --install ${WORK_DIR}/cmake --prefix ${PREFIX})
set(programs consumer)

find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  file(GLOB pcdirs ${PREFIX}/lib*/pkgconfig ${PREFIX}/lib/*/pkgconfig)
  list(JOIN pcdirs ":" pcpath)
  set(ENV{PKG_CONFIG_PATH} "${pcpath}")
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs meshcsg OUTPUT_VARIABLE flags RESULT_VARIABLE rc
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config does not find meshcsg in ${pcpath}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(extra UNIX_COMMAND "${CXX_FLAGS}")
  run(${CXX} -std=c++17 ${extra} ${SOURCE_DIR}/main.cpp ${flags} -o ${PREFIX}/bin/consumer-pc)
  list(APPEND programs consumer-pc)
  # A shell expands what it reads, so the flags must survive one.
  run(sh -c "${CXX} -std=c++17 ${CXX_FLAGS} ${SOURCE_DIR}/main.cpp $(${PKG_CONFIG} --cflags --libs meshcsg) -o ${PREFIX}/bin/consumer-sh")
  list(APPEND programs consumer-sh)
  find_program(MAKE_PROGRAM NAMES make gmake)
  if(MAKE_PROGRAM)
    # make hands its recipe to a shell, which expands any '$' left in the flags.
    file(MAKE_DIRECTORY ${WORK_DIR}/make)
    run(${MAKE_PROGRAM} -s -C ${WORK_DIR}/make -f ${SOURCE_DIR}/Makefile VPATH=${SOURCE_DIR}
        "CXX=${CXX}" "LDFLAGS=${CXX_FLAGS}" "CXXFLAGS=${CXX_FLAGS}" consumer-make)
    file(COPY ${WORK_DIR}/make/consumer-make DESTINATION ${PREFIX}/bin)
    list(APPEND programs consumer-make)
  endif()
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/cmake-pc -G ${GENERATOR} -DCONSUMER_FROM_PKG_CONFIG=ON
      -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CXX_FLAGS}")
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-pc)
  run(${CMAKE_COMMAND} --install ${WORK_DIR}/cmake-pc --prefix ${PREFIX})
  list(APPEND programs consumer-cmake-pc)
endif()

# Somewhere else, with no library path: only the run paths can find the libraries.
file(MAKE_DIRECTORY ${root}/moved)
file(RENAME ${PREFIX} ${MOVED})
unset(ENV{LD_LIBRARY_PATH})
foreach(p ${programs})
  run(${MOVED}/bin/${p})
endforeach()
if(TOOL)
  if(NOT EXISTS ${MOVED}/bin/meshcsg)
    message(FATAL_ERROR "the meshcsg tool was built but not installed")
  endif()
  run(${MOVED}/bin/meshcsg --version)
  run(${MOVED}/bin/meshcsg demo ${root}/demo)
  run(${MOVED}/bin/meshcsg check ${root}/demo/box.obj)
endif()
file(REMOVE_RECURSE ${root})
