# After the installed set-up tests: the removal step on the fixture's state
# root and manager folder, then the installed tree and both folders go.
#   cmake -DPREFIX=... -DROOT=... -DDSM=... -P CleanupForTests.cmake
set(ENV{KORVANE_ROOT} "${ROOT}")
set(ENV{KORVANE_TWAIN_DSM_FOLDER} "${DSM}")
set(runner "${PREFIX}/lib/twain/korvane/setup/kvrsetup")
if(EXISTS "${runner}")
  execute_process(COMMAND "${runner}" remove RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the removal step failed: ${rc}")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}" "${ROOT}" "${DSM}")
