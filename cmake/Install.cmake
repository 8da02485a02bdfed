# Installation: the driver's tree (build/bin, which every module finds its
# files in relative to its own folder) goes to lib/twain/korvane below the
# prefix, /usr/local by default: the folder where the Linux TWAIN manager looks
# for the sources of a vendor, as files ending in .ds. The source is found there
# through the link twsource.ds at the top of the tree.
#   cmake --install build                      into /usr/local/lib/twain/korvane
#   cmake --install build --prefix /some/where into /some/where/lib/twain/korvane
#   (cd build && cpack)                        a Debian package that does the same
set(KORVANE_INSTALL_DIR lib/twain/korvane)
install(DIRECTORY ${KORVANE_BIN}/ DESTINATION ${KORVANE_INSTALL_DIR} USE_SOURCE_PERMISSIONS)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane-scanner-driver)
set(CPACK_PACKAGE_VENDOR Korvane)
set(CPACK_PACKAGE_VERSION 1.7.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "TWAIN driver of the Korvane sheet-fed document scanners")
set(CPACK_PACKAGE_DESCRIPTION
    "The TWAIN data source of the Korvane scanners with its device-control source, image pipeline and companions, installed where the Linux TWAIN data source manager finds it (/usr/local/lib/twain/korvane).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr/local)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korvane driver team")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package depends on the system libraries its modules link; the modules
# of the tree itself are found through their $ORIGIN-relative run paths.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${KORVANE_BIN} ${KORVANE_BIN}/platform ${KORVANE_BIN}/twain_32/Kvrvondra
    ${KORVANE_BIN}/twain_32/Kvrvondra/scanctl ${KORVANE_BIN}/twain_32/Kvrvondra/OnxipCore)
include(CPack)
