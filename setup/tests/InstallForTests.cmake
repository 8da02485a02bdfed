# The tree the installed set-up tests use: installed afresh into PREFIX with
# the install step, on a state root and a TWAIN manager folder of the
# fixture's own (both emptied first).
#   cmake -DBUILD=... -DPREFIX=... -DROOT=... -DDSM=... -DSOURCE=... -P InstallForTests.cmake
file(REMOVE_RECURSE "${ROOT}" "${DSM}")
file(MAKE_DIRECTORY "${ROOT}" "${DSM}")
set(ENV{KORVANE_ROOT} "${ROOT}")
set(ENV{KORVANE_TWAIN_DSM_FOLDER} "${DSM}")
execute_process(COMMAND "${CMAKE_COMMAND}" -DBUILD=${BUILD} -DPREFIX=${PREFIX} -DINSTALL_STEP=ON
                        -P ${SOURCE}/cmake/InstallInto.cmake RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installation failed: ${rc}")
endif()
