# Tests of the condition codes, error messages, cyclic log, trace log and
# custom vocabulary. They build those sources into the test program (the
# module keeps them hidden) with a double of the TWAIN memory functions, and
# use the outside libraries where the build places them beside the source.
set(twsource_log_sources
  ${PROJECT_SOURCE_DIR}/source/core/ConditionCode.cpp
  ${PROJECT_SOURCE_DIR}/source/core/CustomVocabulary.cpp
  ${PROJECT_SOURCE_DIR}/source/core/CyclicLog.cpp
  ${PROJECT_SOURCE_DIR}/source/core/ErrorMessage.cpp
  ${PROJECT_SOURCE_DIR}/source/core/TraceLog.cpp)
korvane_test(twsource_log_tests
  SOURCES ${twsource_log_sources}
    ${CMAKE_CURRENT_LIST_DIR}/doubles/DsmMemoryDouble.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ConditionCodeTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CustomVocabularyTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CyclicLogTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ErrorMessageTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TraceLogTests.cpp
  DEPS plat_base plat_kernel plat_config plat_module plat_ui plat_twain)
if(TARGET twsource_log_tests)
  target_include_directories(twsource_log_tests PRIVATE ${PROJECT_SOURCE_DIR})
  get_target_property(twsource_log_test_sources twsource_log_tests SOURCES)
  korvane_unity_by_using(twsource_log_tests ${twsource_log_test_sources})
  target_compile_definitions(twsource_log_tests PRIVATE
    KORVANE_SOURCE_BIN_DIR="${KORVANE_BIN}/twain_32/Kvrvondra")
  add_dependencies(twsource_log_tests onxDLog onxDCmnRsc onxDCmn)
endif()
