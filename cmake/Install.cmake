# Installation: the driver's tree (build/bin, which every module finds its
# files in relative to its own folder) goes to lib/twain/korvane below the
# prefix.
#   cmake --install build                      into /usr/local/lib/twain/korvane
#   cmake --install build --prefix /some/where into /some/where/lib/twain/korvane
#   (cd build && cpack)                        a Debian package, into /usr/lib/twain/korvane
# Only the deliverables and the data files named below are installed, never
# whatever else lies in build/bin.
#
# The public TWAIN manager finds data sources only as regular files below
# /usr/local/lib/twain (it skips symbolic links): the tree's own twsource.ds,
# at its top, is such a file, so a tree installed below that folder is found
# as it is. The set-up's install step (setup/kvrsetup install)
# registers one data source per attached scanner: copies of the template in
# the driver folder, published to that folder (as hard links) when the tree
# lies elsewhere (setup/common/DsmPublication.h). `cmake --install` runs the step at its end
# (not when DESTDIR is set, as for the package, and not with the environment
# variable KORVANE_NO_INSTALL_STEP set); the package runs it from its
# maintainer scripts, with the registration daemon as a systemd unit, and
# removes what it made before its files go. The runner's state root is the
# installing user's (the package's is /var/lib/korvane); the environment
# variable KORVANE_TWAIN_DSM_FOLDER names another manager folder.
set(KORVANE_INSTALL_DIR lib/twain/korvane)

# _korvane_deliverables(<out>): every target of the tree whose output lies in
# build/bin (korvane_deliverable and korvane_platform_library put it there).
function(_korvane_deliverables out)
  set(found)
  korvane_tree_targets(targets ${PROJECT_SOURCE_DIR})
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      get_target_property(where ${t} RUNTIME_OUTPUT_DIRECTORY)
    elseif(type MATCHES "^(SHARED|MODULE)_LIBRARY$")
      get_target_property(where ${t} LIBRARY_OUTPUT_DIRECTORY)
    else()
      continue()
    endif()
    if(where)
      string(FIND "${where}/" "${KORVANE_BIN}/" at)
      if(at EQUAL 0)
        list(APPEND found ${t})
      endif()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

_korvane_deliverables(KORVANE_DELIVERABLES)
foreach(t IN LISTS KORVANE_DELIVERABLES)
  get_target_property(type ${t} TYPE)
  if(type STREQUAL "EXECUTABLE")
    get_target_property(where ${t} RUNTIME_OUTPUT_DIRECTORY)
  else()
    get_target_property(where ${t} LIBRARY_OUTPUT_DIRECTORY)
  endif()
  file(RELATIVE_PATH rel ${KORVANE_BIN} ${where})
  # The file as built: its run path is already the $ORIGIN-relative one.
  install(PROGRAMS $<TARGET_FILE:${t}> DESTINATION ${KORVANE_INSTALL_DIR}/${rel})
endforeach()

# The data files the modules read beside themselves. (The file the TWAIN
# manager finds the source by, twsource.ds at the top, is a deliverable.)
set(KORVANE_DATA_FILES
  twain_32/Kvrvondra/vdScanner.id
  twain_32/Kvrvondra/onxpfimex.ini
  twain_32/Kvrvondra/OnxipCore/OnxipDefaultScan.onxs
  twain_32/Kvrvondra/OnxipCore/SinCos.bin
  twain_32/Kvrscan32/Filters/SinCos.bin
  panel/usbenv.ini
  panel/KvrScanner.id
  fwlogtool/fwlogtool.ini
  wiaprobe/wiaprobe.ini
  setup/verprobetw.ini
  setup/verprobeisis.ini
  setup/verprobebar.ini
  setup/KVROEMINF.ini
  setup/copylangres.ini
  twain_32/Kvrvondra/ISInstallScannerEx.id
  twain_32/Kvrvondra/ISInstallScanner_V01L07.ini
  twain_32/Kvrscan32/KvrMiniSti.ini
  twain_32/Kvrscan32/FXL/RZTERGUID.ini
  twain_32/Kvrscan32/FXL/RztErIni.ini)
foreach(f IN LISTS KORVANE_DATA_FILES)
  get_filename_component(rel ${f} DIRECTORY)
  install(FILES ${KORVANE_BIN}/${f} DESTINATION ${KORVANE_INSTALL_DIR}/${rel})
endforeach()
# The OCR engine's dictionaries and bigram tables (ocr/dictbuild), in its dic folder.
get_property(ocr_dictionary_files GLOBAL PROPERTY KORVANE_OCR_DICTIONARY_FILES)
install(FILES ${ocr_dictionary_files} DESTINATION ${KORVANE_INSTALL_DIR}/${KORVANE_OCR_DIR})
# The source's default setting documents (source/CMakeLists.txt).
install(FILES ${TWSOURCE_DEFAULT_DOCUMENTS} DESTINATION ${KORVANE_INSTALL_DIR}/twain_32/Kvrvondra)

# What the main job (run.sh) builds: the installation tree alone, without the
# tests and benchmarks.
add_custom_target(korvane_product)
add_dependencies(korvane_product ${KORVANE_DELIVERABLES})
if(TARGET OnxipDefaultScan)
  add_dependencies(korvane_product OnxipDefaultScan)
endif()
add_dependencies(korvane_product twsource_default_documents ocr_dictionaries)
# The orientation plug-in's models (ocr/dictbuild), beside the dictionaries.
add_dependencies(korvane_product orientation_models)

# The systemd unit of the registration daemon, written with the tree's
# installed path, and the install step, last of all.
set(KORVANE_PACKAGE_STATE_ROOT /var/lib/korvane)
install(CODE "
  set(tree \"\${CMAKE_INSTALL_PREFIX}/${KORVANE_INSTALL_DIR}\")
  set(KORVANE_TREE \"\${tree}\")
  set(KORVANE_STATE_ROOT ${KORVANE_PACKAGE_STATE_ROOT})
  configure_file(${PROJECT_SOURCE_DIR}/setup/kvrsetup/korvane-registration.service.in
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/korvane-registration.service\" @ONLY)
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND \"\$ENV{KORVANE_NO_INSTALL_STEP}\" STREQUAL \"\")
    message(STATUS \"Install step: \${tree}/setup/kvrsetup install\")
    execute_process(COMMAND \"\${tree}/setup/kvrsetup\" install RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(WARNING \"The install step reported failures (\${rc}): the data sources may not be registered.\")
    endif()
  endif()
")

# The package's maintainer scripts: the install step, the removal of what it
# made, the purge of the state it created.
foreach(script postinst prerm postrm)
  set(KORVANE_TREE /usr/${KORVANE_INSTALL_DIR})
  set(KORVANE_STATE_ROOT ${KORVANE_PACKAGE_STATE_ROOT})
  configure_file(${PROJECT_SOURCE_DIR}/setup/kvrsetup/debian/${script}.in ${CMAKE_BINARY_DIR}/debian/${script} @ONLY)
  file(CHMOD ${CMAKE_BINARY_DIR}/debian/${script} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane-scanner-driver)
set(CPACK_PACKAGE_VENDOR Korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "TWAIN driver of the Korvane sheet-fed document scanners")
set(CPACK_PACKAGE_DESCRIPTION
    "The TWAIN data source of the Korvane scanners with its device-control source, image pipeline and companions, \
installed in /usr/lib/twain/korvane; its set-up registers one data source per attached scanner where the Linux TWAIN \
data source manager looks (/usr/local/lib/twain), with a daemon that keeps the registration in step with the scanners.")
# A package's files live under /usr; /usr/local is the prefix of `cmake --install`.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korvane driver team")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The install rules run with DESTDIR and the package's own prefix (so that
# the unit names the installed tree; the install step is left to postinst).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/postinst ${CMAKE_BINARY_DIR}/debian/prerm
    ${CMAKE_BINARY_DIR}/debian/postrm)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package depends on the system libraries its modules link; the modules
# of the tree itself are found through their $ORIGIN-relative run paths.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The endorser draws its text in DejaVu Sans Mono, found by family name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${KORVANE_BIN} ${KORVANE_BIN}/platform ${KORVANE_BIN}/twain_32/Kvrvondra
    ${KORVANE_BIN}/twain_32/Kvrvondra/scanctl ${KORVANE_BIN}/twain_32/Kvrvondra/OnxipCore)
include(CPack)
