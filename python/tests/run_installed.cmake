# Installs the Python module alone into a prefix of its own and imports it
# from there, away from the build tree.
# Variables: BUILD_DIR, PREFIX, SITE (relative to PREFIX), PYTHON.

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component python --prefix ${PREFIX}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install --component python failed (${rc})")
endif()
set(ENV{PYTHONPATH} ${PREFIX}/${SITE})
execute_process(COMMAND ${PYTHON} -c "
import os, sys, meshcsg
assert os.path.realpath(meshcsg.__file__).startswith(os.path.realpath(sys.argv[1])), meshcsg.__file__
v = [[x, y, z] for x in (0, 1) for y in (0, 1) for z in (0, 1)]
f = [[0, 1, 3], [0, 3, 2], [4, 6, 7], [4, 7, 5], [0, 4, 5], [0, 5, 1],
     [2, 3, 7], [2, 7, 6], [0, 2, 6], [0, 6, 4], [1, 5, 7], [1, 7, 3]]
r = meshcsg.union((v, f), ([[c + 0.5 for c in p] for p in v], f))
assert r.status == 1 and len(r.faces) > 12
print('installed', meshcsg.__version__, 'at', meshcsg.__file__)
" ${PREFIX} WORKING_DIRECTORY ${PREFIX} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed module does not import or run (${rc})")
endif()
