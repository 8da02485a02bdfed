# What the page code of OnxipCore needs beyond the core's own libraries:
# the deskew-and-cropping plug-in's module-folder routine, compiled in, and
# OnxipShare beside the core (loaded at run time for JPEG decoding).
target_link_libraries(OnxipCore PRIVATE OnxipDeskewCroppingFolders)
add_dependencies(OnxipCore OnxipShare)

if(KORVANE_BENCHMARKS)
  find_package(benchmark QUIET)
  if(benchmark_FOUND AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench/PageBench.cpp)
    add_executable(OnxipCore_bench ${CMAKE_CURRENT_SOURCE_DIR}/bench/PageBench.cpp)
    target_link_libraries(OnxipCore_bench PRIVATE OnxipCore OnxipCommon plat_ijl plat_base benchmark::benchmark)
    set_target_properties(OnxipCore_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  endif()
endif()
