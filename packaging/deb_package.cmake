# SPDX-License-Identifier: Apache-2.0
# cpack -G DEB in the build directory: a Debian package that installs what
# cmake --install installs, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ptk)
set(CPACK_PACKAGE_VENDOR "PTK developers")
set(CPACK_PACKAGE_CONTACT "PTK developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Internet mail tosser for WWIV v4.23 bulletin-board systems")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Internet mail reaches a WWIV v4.23 board as FidoNet netmail (n.MSG files).
ptk (also installed as PTK) tosses each message into a delivery record of
INTERNET.DAT for the WWIV user it is addressed to; ptk-setup edits its
configuration file PTK.CFG; ptkview lists what INTERNET.DAT holds.
The programs work on the board's own files, for a board on real hardware
or one kept by DOSBox or dosemu in a host directory.")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends: from the libraries the programs link (dpkg-shlibdeps, dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
