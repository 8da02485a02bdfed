# A new installation of a build tree: the prefix is emptied first, so that
# what the installation lacks is missing there too. The install step (the
# registration of the data sources) runs only with -DINSTALL_STEP=ON; the
# environment then names the state root and the TWAIN manager's folder.
#   cmake -DBUILD=<build folder> -DPREFIX=<prefix> [-DINSTALL_STEP=ON] -P cmake/InstallInto.cmake
if(NOT BUILD OR NOT PREFIX)
  message(FATAL_ERROR "BUILD and PREFIX are needed")
endif()
file(REMOVE_RECURSE "${PREFIX}")
if(INSTALL_STEP)
  set(skip)
else()
  set(skip KORVANE_NO_INSTALL_STEP=1)
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env ${skip} "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} failed: ${rc}")
endif()
