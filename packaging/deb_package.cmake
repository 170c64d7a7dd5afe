# SPDX-License-Identifier: Apache-2.0
# cpack -G DEB in the build directory: a Debian package that installs what
# cmake --install installs, under /usr.  tests/install/package_test checks
# it, with lintian.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ptk)
set(CPACK_PACKAGE_VENDOR "PTK developers")
set(CPACK_PACKAGE_CONTACT "PTK developers <ptk@bbs.example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "PTK developers <ptk@bbs.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Internet mail tosser for WWIV v4.23 bulletin-board systems")
# The extended description: lines of at most 80 characters, each begun by
# one space in the control file (cpack adds it), " ." for an empty line.
if(TARGET ptk-receive)
  set(receive_line "
.
ptk-receive, the delivery agent of a mail server (Postfix, Exim) or of
fetchmail, hands Internet mail for the board's users to the board as
netmail for ptk to toss.")
endif()
if(TARGET ptk-send)
  string(APPEND receive_line "
.
ptk-send hands the mail the board's users write to Internet addresses to
the mail server's sendmail, and tells a user by netmail of a mail not sent;
ptk-send@.service and ptk-send@.timer run it every five minutes.")
endif()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Internet mail reaches a WWIV v4.23 board as FidoNet netmail: one n.MSG file
per message in the netmail directory of the board's mailer.  ptk (also
installed as PTK, the name the board's batch files know) is the mail tosser:
it finds the WWIV user each message is addressed to, appends a delivery
record for that user to the board's INTERNET.DAT and deletes the message.
It reads the netmail of an Internet gateway or of a FidoNet tosser
(crashmail, hpt, ifmail).
.
ptk-setup edits PTK.CFG, the tosser's configuration; ptkview lists what
INTERNET.DAT holds.  The systemd units ptk@.service and ptk@.timer toss a
board every five minutes.
.
The programs work on the board's own files, for a board on real hardware
with a shared disk, or one run by DOSBox or dosemu from a host directory.${receive_line}")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends: from the libraries the programs link (dpkg-shlibdeps, dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
