# Build conventions shared by every folder: warnings, sanitizers, ccache, the
# installation tree in build/bin and the helpers that place deliverables in it.

# ccache, with its base directory at the checkout so that a fresh clone in
# another folder still hits the cache.
find_program(KORVANE_CCACHE ccache)
if(KORVANE_CCACHE)
  set(_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${KORVANE_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

# Warnings are errors in the project's own code (third-party headers are
# system headers and stay quiet), so that a new one is seen the day it
# appears. KORVANE_WERROR=OFF keeps them warnings, e.g. with another compiler
# whose warnings differ.
option(KORVANE_WERROR "Treat compiler warnings as errors" ON)
add_compile_options(-Wall -Wextra)
if(KORVANE_WERROR)
  add_compile_options(-Werror)
  # In optimised builds GCC 12's flow analysis raises these on sound code as
  # inlining changes (a moved std::string temporary taken for an overrun):
  # there they stay warnings, so that a user's normal build never fails on
  # one. The sanitizer build CI runs keeps them errors.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-Wno-error=array-bounds;-Wno-error=stringop-overflow;-Wno-error=stringop-overread;-Wno-error=restrict;-Wno-error=free-nonheap-object;-Wno-error=maybe-uninitialized>")
endif()
if(KORVANE_SANITIZE STREQUAL "thread")
  # ThreadSanitizer, on every target, test code too: a race is only seen when
  # both sides of it are instrumented. -O1 keeps the instrumented tests at a
  # tolerable speed; -g1 as below.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=thread)
elseif(KORVANE_SANITIZE)
  # Line tables only (-g1): sanitizer reports and stack traces keep function,
  # file and line, and the build compiles and links a good deal faster than
  # with full debug information.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

# Pixel loops are compiled at -O3 in optimised builds (KORVANE_HOT_CODE on the
# kernel libraries). The sanitizer build compiles them at -O1, still fully
# instrumented: unoptimised, the page-size loops of the tests that scan whole
# pages were most of the suite's time. KORVANE_SANITIZER_O1 does only the
# latter, for page code that the optimised builds compile as everything else.
if(KORVANE_SANITIZE AND NOT KORVANE_SANITIZE STREQUAL "thread")
  set(KORVANE_HOT_CODE "$<IF:$<CONFIG:Debug>,-O1,-O3>")
  set(KORVANE_SANITIZER_O1 "$<$<CONFIG:Debug>:-O1>")
else()
  set(KORVANE_HOT_CODE "$<$<NOT:$<CONFIG:Debug>>:-O3>")
  set(KORVANE_SANITIZER_O1 "")
endif()

# The fastest linker at hand (scripts/packages.txt installs mold): linking
# well over a hundred programs and modules is a noticeable part of a build.
include(CheckLinkerFlag)
foreach(_ld mold lld)
  string(TOUPPER ${_ld} _LD)
  check_linker_flag(CXX -fuse-ld=${_ld} KORVANE_HAVE_LD_${_LD})
  if(KORVANE_HAVE_LD_${_LD})
    add_link_options(-fuse-ld=${_ld})
    # mold 1.10 may start the read-only-after-relocation range a few bytes
    # before its page, in the segment before it: the loader's mprotect then
    # fails and the program does not start ("cannot apply additional memory
    # protection after relocation"). Loadable segments on pages of their own
    # keep that range on its page.
    if(_ld STREQUAL "mold")
      add_link_options(-Wl,-z,separate-loadable-segments)
    endif()
    break()
  endif()
endforeach()
# Shared libraries resolve every symbol at link time, as a Windows DLL does.
add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY>:-Wl,--no-undefined>)

# The installation folder of the driver: every deliverable lands below it.
set(KORVANE_BIN ${CMAKE_BINARY_DIR}/bin)
file(MAKE_DIRECTORY ${KORVANE_BIN})
# The OCR engine's folder: the orientation plug-in loads orientocr from the
# "dic" folder beside it, and the engine finds its companions there.
set(KORVANE_OCR_DIR twain_32/Kvrvondra/OnxipCore/dic)

# korvane_deliverable(<target> [DIR <folder below bin>] [RPATH <extra $ORIGIN-relative dirs>...] [UNITY])
# Names the output as design says (NAME.so, no lib prefix; programs without
# extension), writes it into bin/<DIR> and gives it an $ORIGIN-relative RPATH.
# UNITY compiles its files in unity batches (korvane_unity() below).
function(korvane_deliverable target)
  cmake_parse_arguments(K "UNITY" "DIR;SUFFIX" "RPATH" ${ARGN})
  if(K_UNITY)
    korvane_unity(${target})
  endif()
  set(out ${KORVANE_BIN})
  if(K_DIR)
    set(out ${KORVANE_BIN}/${K_DIR})
  endif()
  # Every module finds the platform layer in bin/platform.
  file(RELATIVE_PATH to_platform ${out} ${KORVANE_BIN}/platform)
  set(rpath "$ORIGIN" "$ORIGIN/${to_platform}")
  foreach(r IN LISTS K_RPATH)
    list(APPEND rpath "$ORIGIN/${r}")
  endforeach()
  # Only the $ORIGIN-relative path, also in bin/: the tree can be copied or
  # installed anywhere and each module still finds its neighbours there.
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${out}
    LIBRARY_OUTPUT_DIRECTORY ${out}
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "${rpath}")
  if(K_SUFFIX)
    set_target_properties(${target} PROPERTIES SUFFIX ${K_SUFFIX})
  endif()
endfunction()

# korvane_platform_library(<name> SOURCES... [DEPS ...] [UNITY])
# A shared library of the platform layer, in bin/platform: one copy per
# process, so handles, the last error and named objects are shared by every
# module of the process as they are on Windows. Its API carries PLAT_API.
# UNITY compiles its files in unity batches (korvane_unity() below).
function(korvane_platform_library name)
  cmake_parse_arguments(K "UNITY" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} SHARED ${K_SOURCES})
  if(K_UNITY)
    korvane_unity(${name})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(K_DEPS)
    target_link_libraries(${name} PUBLIC ${K_DEPS})
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${KORVANE_BIN}/platform
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN")
endfunction()

# Precompiled headers. Parsing the standard library is most of the compile
# time of a typical unit, so every C++ library and program compiles with one
# shared precompiled header of the standard headers the tree uses most, and
# test programs with one that adds GoogleTest (korvane_precompile_headers()
# assigns them once every folder is read). A precompiled header only serves
# units compiled with the same code model, so position-independent code
# (libraries, and programs that use Qt) and position-independent executables
# have one each. Qt's headers stay out: their macros (slots, signals, emit)
# would reach every unit of a target. KORVANE_PCH=OFF compiles without them,
# e.g. to find a file that misses an include.
option(KORVANE_PCH "Compile with precompiled headers" ON)
set(KORVANE_PCH_STD <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio>
    <cstdlib> <cstring> <filesystem> <functional> <map> <memory> <mutex> <new> <string>
    <string_view> <thread> <utility> <vector>)
if(KORVANE_PCH)
  add_library(korvane_lib_pch OBJECT EXCLUDE_FROM_ALL platform/testsupport/PchHost.cpp)
  target_precompile_headers(korvane_lib_pch PRIVATE ${KORVANE_PCH_STD})
  add_executable(korvane_exe_pch EXCLUDE_FROM_ALL platform/testsupport/PchHost.cpp)
  target_precompile_headers(korvane_exe_pch PRIVATE ${KORVANE_PCH_STD})
  # The pixel-loop libraries that the sanitizer build optimises
  # (KORVANE_HOT_CODE, KORVANE_SANITIZER_O1) have one of their own: a header
  # precompiled without optimisation does not serve an optimised unit.
  if(KORVANE_SANITIZER_O1)
    add_library(korvane_lib_o1_pch OBJECT EXCLUDE_FROM_ALL platform/testsupport/PchHost.cpp)
    target_compile_options(korvane_lib_o1_pch PRIVATE ${KORVANE_SANITIZER_O1})
    set_target_properties(korvane_lib_o1_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_precompile_headers(korvane_lib_o1_pch PRIVATE ${KORVANE_PCH_STD})
  endif()
endif()

# korvane_qt_precompiled_header(<target>): a library or test program whose
# units mostly use Qt Widgets compiles with a precompiled header that adds the
# Qt headers such units include most (a test program's keeps GoogleTest);
# parsing them is most of such a unit's compile time (about 2.5 s of a
# sanitizer unit). For targets whose unity batches mostly hold window code:
# Qt's macros (slots, signals, emit) then reach every unit of the target, so
# none of its names may be one of them. Call it after korvane_test() for a
# test program.
set(KORVANE_PCH_QT <QApplication> <QCheckBox> <QComboBox> <QCoreApplication> <QDialog> <QFrame>
    <QHBoxLayout> <QIcon> <QLabel> <QLineEdit> <QPushButton> <QScrollArea> <QStackedWidget>
    <QString> <QVBoxLayout> <QWidget>)
function(korvane_qt_precompiled_header name)
  if(NOT KORVANE_PCH OR NOT TARGET ${name})
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  get_target_property(reuse ${name} PRECOMPILE_HEADERS_REUSE_FROM)
  if(reuse STREQUAL "korvane_test_pch")
    if(NOT TARGET korvane_qt_test_pch)
      add_executable(korvane_qt_test_pch EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/platform/testsupport/PchHost.cpp)
      target_link_libraries(korvane_qt_test_pch PRIVATE GTest::gtest Qt6::Widgets)
      target_compile_options(korvane_qt_test_pch PRIVATE -fPIC)
      target_precompile_headers(korvane_qt_test_pch PRIVATE
        <gtest/gtest.h> ${KORVANE_PCH_STD} <fstream> ${KORVANE_PCH_QT})
    endif()
    set_target_properties(${name} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM korvane_qt_test_pch)
    add_dependencies(${name} korvane_qt_test_pch)
  else()
    if(NOT TARGET korvane_qt_lib_pch)
      add_library(korvane_qt_lib_pch OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/platform/testsupport/PchHost.cpp)
      target_link_libraries(korvane_qt_lib_pch PRIVATE Qt6::Widgets)
      set_target_properties(korvane_qt_lib_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
      target_precompile_headers(korvane_qt_lib_pch PRIVATE ${KORVANE_PCH_STD} ${KORVANE_PCH_QT})
    endif()
    target_precompile_headers(${name} REUSE_FROM korvane_qt_lib_pch)
  endif()
endfunction()

if(KORVANE_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # One precompiled header for every test program: GoogleTest and the standard
  # headers most tests include are most of a test file's compile time. Test
  # programs are compiled as position-independent code (as those linking Qt
  # must be anyway), so that one header serves them all.
  add_executable(korvane_test_pch EXCLUDE_FROM_ALL platform/testsupport/PchHost.cpp)
  target_link_libraries(korvane_test_pch PRIVATE GTest::gtest)
  target_compile_options(korvane_test_pch PRIVATE -fPIC)
  target_precompile_headers(korvane_test_pch PRIVATE
    <gtest/gtest.h> ${KORVANE_PCH_STD} <fstream>)
endif()

# Unity builds: a target made with UNITY (korvane_test, korvane_deliverable,
# korvane_platform_library and the folder helpers built on them), or handed to
# korvane_unity(), compiles its files in batches of KORVANE_UNITY_BATCH, one
# unit each. The headers, templates and inline code the files share are then
# compiled once per batch instead of once per file, which is most of a file's
# compile time. The files of a batch share one unit, so names in their
# anonymous namespaces (and static helpers) must differ, and no file may put
# `using namespace` at file scope; a file that cannot share a unit is kept out
# with SKIP_UNITY_BUILD_INCLUSION. KORVANE_UNITY=OFF compiles every file on
# its own, e.g. to find a file that misses an include.
option(KORVANE_UNITY "Compile the targets that ask for it in unity batches" ON)
set(KORVANE_UNITY_BATCH 8 CACHE STRING "Files per unity batch")

# korvane_unity(<target>...): the targets compile in unity batches (above).
function(korvane_unity)
  if(NOT KORVANE_UNITY)
    return()
  endif()
  foreach(t IN LISTS ARGN)
    # A test or benchmark target is absent when those are not built.
    if(NOT TARGET ${t})
      continue()
    endif()
    set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KORVANE_UNITY_BATCH})
  endforeach()
endfunction()

# korvane_unity_by_using(<target> <sources>...): unity batches for a target
# whose files put using-directives at file scope. A file is batched only with
# files of the same directives, whose names they see anyway, so that no
# directive reaches a file that does not have it. Files matching the EXCLUDE
# regular expression compile alone.
function(korvane_unity_by_using target)
  cmake_parse_arguments(arg "" "EXCLUDE" "" ${ARGN})
  if(NOT KORVANE_UNITY OR NOT TARGET ${target})
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  foreach(f IN LISTS arg_UNPARSED_ARGUMENTS)
    if(arg_EXCLUDE AND f MATCHES "${arg_EXCLUDE}")
      continue()
    endif()
    file(STRINGS ${f} using_lines REGEX "^using namespace")
    string(MD5 key "${using_lines}")
    if(NOT DEFINED fill_${key})
      set(fill_${key} 0)
      set(count_${key} 0)
    endif()
    math(EXPR fill_${key} "${fill_${key}} + 1")
    if(fill_${key} GREATER KORVANE_UNITY_BATCH)
      set(fill_${key} 1)
      math(EXPR count_${key} "${count_${key}} + 1")
    endif()
    set_source_files_properties(${f} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${target}_${key}_${count_${key}}")
  endforeach()
endfunction()

# korvane_use_test_pch(<target>): a test program compiles with the shared
# precompiled header.
function(korvane_use_test_pch name)
  target_compile_options(${name} PRIVATE -fPIC)
  if(KORVANE_PCH)
    target_precompile_headers(${name} REUSE_FROM korvane_test_pch)
  endif()
endfunction()

# _korvane_pch_traits(<target> <property> <qt> <pthread>): whether the
# libraries in the target's <property>, or those they pass on to their users,
# include Qt (whose units are position-independent code, programs too), and
# whether one of them compiles its users with -pthread (which defines
# _REENTRANT: none of the shared precompiled headers serves such units).
# KORVANE_PCH_SEEN holds the libraries looked at for the one target. An
# imported target is seen here only when it is global (pkg_check_modules(...
# IMPORTED_TARGET GLOBAL ...)).
function(_korvane_pch_traits target property qt_out pthread_out)
  set(qt OFF)
  set(pthread OFF)
  get_target_property(libs ${target} ${property})
  foreach(lib IN LISTS libs)
    if(lib MATCHES "^Qt6::")
      set(qt ON)
    elseif(TARGET ${lib} AND NOT lib IN_LIST KORVANE_PCH_SEEN)
      list(APPEND KORVANE_PCH_SEEN ${lib})
      get_target_property(lib_opts ${lib} INTERFACE_COMPILE_OPTIONS)
      if(lib_opts MATCHES "(^|;)-pthread(;|$)")
        set(pthread ON)
      endif()
      _korvane_pch_traits(${lib} INTERFACE_LINK_LIBRARIES lib_qt lib_pthread)
      if(lib_qt)
        set(qt ON)
      endif()
      if(lib_pthread)
        set(pthread ON)
      endif()
    endif()
  endforeach()
  set(KORVANE_PCH_SEEN ${KORVANE_PCH_SEEN} PARENT_SCOPE)
  set(${qt_out} ${qt} PARENT_SCOPE)
  set(${pthread_out} ${pthread} PARENT_SCOPE)
endfunction()

# korvane_tree_targets(<out> [<folder>]): every target defined in the folder
# (by default the current one) and the folders below it.
function(korvane_tree_targets out)
  set(found)
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 1)
    set(dirs ${ARGV1})
  endif()
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND found ${targets})
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# korvane_precompile_headers(): gives every C++ target of the tree below the
# current folder that has no precompiled header yet the shared one that fits
# it. Units with an optimisation level of their own compile without one: a
# precompiled header only serves units compiled alike.
function(korvane_precompile_headers)
  if(NOT KORVANE_PCH)
    return()
  endif()
  korvane_tree_targets(targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(sources ${t} SOURCES)
    if(t MATCHES "^korvane_(qt_)?(lib|lib_o1|exe|test)_pch$" OR NOT sources
       OR NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(NOT sources)
      continue()
    endif()
    # The pixel-loop libraries of the sanitizer build are optimised, which a
    # header precompiled without optimisation does not serve: the libraries
    # take the optimised one, a program of them none.
    get_target_property(opts ${t} COMPILE_OPTIONS)
    set(optimised OFF)
    if(KORVANE_SANITIZER_O1 AND opts MATCHES "CONFIG:Debug>[,:]-O1")
      if(type STREQUAL "EXECUTABLE")
        continue()
      endif()
      set(optimised ON)
    endif()
    get_target_property(pch ${t} PRECOMPILE_HEADERS)
    get_target_property(reuse ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT pch AND NOT reuse)
      # Qt makes every unit that uses it position-independent code, programs
      # too; a unit compiled with -pthread (_REENTRANT) compiles without one.
      set(KORVANE_PCH_SEEN)
      _korvane_pch_traits(${t} LINK_LIBRARIES qt pthread)
      if(pthread)
        continue()
      elseif(optimised)
        set(host korvane_lib_o1_pch)
      elseif(type STREQUAL "EXECUTABLE" AND NOT qt)
        set(host korvane_exe_pch)
      else()
        set(host korvane_lib_pch)
      endif()
      target_precompile_headers(${t} REUSE_FROM ${host})
    endif()
    get_target_property(tdir ${t} SOURCE_DIR)
    foreach(src IN LISTS sources)
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${tdir} NORMALIZE)
      get_property(srcopts SOURCE ${src} DIRECTORY ${tdir} PROPERTY COMPILE_OPTIONS)
      if(srcopts)
        set_property(SOURCE ${src} DIRECTORY ${tdir} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# The filter every test program of the AddressSanitizer build runs under
# (empty in other builds).
set(KORVANE_LEAK_FILTER "")
if(KORVANE_SANITIZE AND NOT KORVANE_SANITIZE STREQUAL "thread")
  set(KORVANE_LEAK_FILTER ${PROJECT_SOURCE_DIR}/cmake/SystemLeakFilter.sh)
endif()

# korvane_sanitize_test_code(): in the sanitizer build, the code of test
# programs, their support libraries and benchmarks is compiled with
# AddressSanitizer only, without its use-after-scope checks: the product's
# libraries keep every check, and the memory the product is handed by a test
# still has its red zones. The undefined-behaviour and scope checks on test
# code found nothing in the product and doubled the size of the test objects:
# most of the build's time was their code generation.
function(korvane_sanitize_test_code)
  if(NOT KORVANE_SANITIZE OR KORVANE_SANITIZE STREQUAL "thread")
    return()
  endif()
  korvane_tree_targets(targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(t MATCHES "^korvane_(qt_)?test_pch$" OR t STREQUAL "korvane_testsupport"
       OR libs MATCHES "(^|;|:)(GTest::|korvane_testsupport|benchmark::)")
      target_compile_options(${t} PRIVATE -fno-sanitize=undefined -fno-sanitize-address-use-after-scope)
    endif()
    # Test programs run under the filter that forgives leaks lying wholly in
    # system libraries (cmake/SystemLeakFilter.sh); CTest and the test
    # discovery start them through it.
    if(type STREQUAL "EXECUTABLE" AND libs MATCHES "(^|;|:)(GTest::|korvane_testsupport)")
      set_target_properties(${t} PROPERTIES CROSSCOMPILING_EMULATOR ${KORVANE_LEAK_FILTER})
    endif()
  endforeach()
endfunction()

# korvane_load_time_kernels(<source>...): sources of the current folder whose
# functions are chosen at load time (target_clones). Their resolvers run while
# the dynamic linker relocates the module, before ThreadSanitizer's runtime is
# up, and crash there when instrumented: the thread build compiles them
# without it (they are pixel kernels that share nothing between threads).
function(korvane_load_time_kernels)
  if(KORVANE_SANITIZE STREQUAL "thread")
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=thread)
  endif()
endfunction()

# korvane_test(<name> [UNITY] [SHARDS <n>] [PER_TEST] SOURCES... DEPS...)
# A GoogleTest program registered with CTest; test programs stay out of bin/.
# UNITY compiles its files in unity batches (above): for programs of many files.
# The program's tests run as <n> CTest tests (SHARDS, default 1:
# <name>_shard_<i>_of_<n>, or <name> alone for one), each a process that runs
# its share of them: starting a process per test would be most of the time
# of a program of short tests. A long program takes more shards, so that its
# shares run side by side. PER_TEST makes each test a CTest test of its own,
# in a process of its own, for a program whose tests need that. Each test
# still has a state root of its own; run one with
# `tests/<name> --gtest_filter=...`.
function(korvane_test name)
  if(NOT KORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(K "UNITY;PER_TEST" "SHARDS" "SOURCES;DEPS" ${ARGN})
  if(NOT K_SHARDS)
    set(K_SHARDS 1)
  endif()
  add_executable(${name} ${K_SOURCES})
  target_link_libraries(${name} PRIVATE ${K_DEPS} korvane_testsupport)
  korvane_use_test_pch(${name})
  if(K_UNITY)
    korvane_unity(${name})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(K_PER_TEST)
    korvane_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  elseif(K_SHARDS EQUAL 1)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  else()
    math(EXPR last "${K_SHARDS} - 1")
    foreach(i RANGE 0 ${last})
      add_test(NAME ${name}_shard_${i}_of_${K_SHARDS} COMMAND ${name})
      set_tests_properties(${name}_shard_${i}_of_${K_SHARDS} PROPERTIES TIMEOUT 600
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${K_SHARDS};GTEST_SHARD_INDEX=${i}")
    endforeach()
  endif()
endfunction()

# korvane_discover_tests(<test program> <gtest_discover_tests arguments>...):
# gtest_discover_tests for a program of ours. In the AddressSanitizer build
# the program's tests, and the listing of them, run under the leak filter
# (KORVANE_LEAK_FILTER), which the discovery takes when it is called.
function(korvane_discover_tests target)
  if(KORVANE_LEAK_FILTER)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${KORVANE_LEAK_FILTER})
  endif()
  gtest_discover_tests(${target} ${ARGN})
endfunction()

# korvane_fuzz_test(<name> SOURCES... DEPS... CORPUS <folder> [RUNS <n>] [ALLOCATOR <library>])
# A fuzz target (a source defining LLVMFuzzerTestOneInput) for a parser of
# outside files. It always builds as an ordinary test that replays the seed
# corpus and RUNS (default 2000) deterministic mutations of it, each under a
# fresh state root. With ALLOCATOR, that test program links the counting
# allocator library <library> and runs in its folder, where the parser's
# allocator binds it, so that the target can report the blocks left held
# after each input (platform/testsupport/FuzzDriver.h). With a compiler that
# has libFuzzer (clang), it also builds <name>_libfuzzer for open-ended runs
# by hand.
include(CheckCXXSourceCompiles)
if(KORVANE_TESTS AND NOT DEFINED KORVANE_HAVE_LIBFUZZER)
  set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
  check_cxx_source_compiles(
    "#include <cstdint>\n#include <cstddef>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }"
    KORVANE_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
endif()
function(korvane_fuzz_test name)
  if(NOT KORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(K "" "CORPUS;RUNS;ALLOCATOR" "SOURCES;DEPS" ${ARGN})
  if(NOT K_RUNS)
    set(K_RUNS 2000)
  endif()
  add_executable(${name} ${K_SOURCES})
  target_link_libraries(${name} PRIVATE ${K_DEPS} korvane_fuzzdriver)
  set(run_dir ${CMAKE_BINARY_DIR}/tests)
  if(K_ALLOCATOR)
    if(NOT TARGET ${K_ALLOCATOR})
      message(FATAL_ERROR "korvane_fuzz_test(${name}): the allocator ${K_ALLOCATOR} is no target (define it first)")
    endif()
    target_link_libraries(${name} PRIVATE ${K_ALLOCATOR})
    get_target_property(run_dir ${K_ALLOCATOR} LIBRARY_OUTPUT_DIRECTORY)
    if(NOT run_dir)
      message(FATAL_ERROR "korvane_fuzz_test(${name}): the allocator ${K_ALLOCATOR} names no output folder")
    endif()
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${run_dir})
  add_test(NAME ${name} COMMAND ${name} ${K_CORPUS} ${K_RUNS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  if(KORVANE_HAVE_LIBFUZZER)
    add_executable(${name}_libfuzzer ${K_SOURCES})
    target_compile_options(${name}_libfuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_libfuzzer PRIVATE -fsanitize=fuzzer)
    # The allocator only for the target's count entry, which libFuzzer
    # never calls.
    target_link_libraries(${name}_libfuzzer PRIVATE ${K_DEPS} ${K_ALLOCATOR})
    set_target_properties(${name}_libfuzzer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  endif()
endfunction()

# korvane_screenshot_test(<test program> FILTER <gtest filter> [GROUP <name>])
# When xvfb-run is installed, runs the window tests of a test program on a
# virtual X display, where plat::test::TakeWindowShot writes a PNG of each
# window into <build>/screenshots. Without xvfb-run nothing is registered.
# A GROUP names a further run of the same program (<program>_<group>_screenshots).
# A LOCK is the resource the program's other tests hold (files they share),
# so that the run waits for them.
function(korvane_screenshot_test name)
  if(NOT KORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(K "" "FILTER;GROUP;LOCK" "" ${ARGN})
  # A program found once and removed since is looked for again.
  if(KORVANE_XVFB_RUN AND NOT EXISTS "${KORVANE_XVFB_RUN}")
    unset(KORVANE_XVFB_RUN CACHE)
  endif()
  find_program(KORVANE_XVFB_RUN xvfb-run)
  if(NOT KORVANE_XVFB_RUN)
    return()
  endif()
  set(test_name ${name}_screenshots)
  if(K_GROUP)
    set(test_name ${name}_${K_GROUP}_screenshots)
  endif()
  # Each build tree looks for a free display from a number of its own, so
  # that the test runs of two trees on one machine do not start their display
  # servers on the same number at the same moment. The numbers are spread
  # over 100-9999: with a few hundred, two trees' searches (each stepping up
  # from its start past the displays in use) met often enough to fail a run.
  # Each test of a tree has its own number as well: the server of the test
  # before, still stopping when the next one started on the same number,
  # removed the new server's socket as it ended.
  string(MD5 tree_hash "${CMAKE_BINARY_DIR}/${test_name}")
  string(SUBSTRING "${tree_hash}" 0 4 tree_hash)
  math(EXPR first_display "100 + 0x${tree_hash} % 9900")
  add_test(NAME ${test_name}
           COMMAND ${PROJECT_SOURCE_DIR}/cmake/XvfbRetry.sh ${KORVANE_XVFB_RUN} -a -n ${first_display}
                   ${KORVANE_LEAK_FILTER} $<TARGET_FILE:${name}> --gtest_filter=${K_FILTER})
  set_tests_properties(${test_name} PROPERTIES TIMEOUT 120 ENVIRONMENT
    "QT_QPA_PLATFORM=xcb;KORVANE_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots")
  # XvfbRetry.sh starts the program again where its display server could not
  # be reached before any test ran.
  # One display server at a time: xvfb-run -a takes the first free display
  # number without a lock, so two starting at once pick the same one and the
  # second fails before its program runs.
  set(locks korvane_xvfb)
  if(K_LOCK)
    list(APPEND locks ${K_LOCK})
  endif()
  set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK "${locks}")
endfunction()
