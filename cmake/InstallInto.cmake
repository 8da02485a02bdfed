# A new installation of a build tree: the prefix is emptied first, so that
# what the installation lacks is missing there too.
#   cmake -DBUILD=<build folder> -DPREFIX=<prefix> -P cmake/InstallInto.cmake
if(NOT BUILD OR NOT PREFIX)
  message(FATAL_ERROR "BUILD and PREFIX are needed")
endif()
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} failed: ${rc}")
endif()
