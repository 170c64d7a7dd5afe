// SPDX-License-Identifier: Apache-2.0
#include "tests/outside/crashmail_prefs.h"

namespace test {

std::string crashmail_prefs(const std::string& work, const std::string& inbound, const std::string& netmail) {
  return "SYSOP \"Sam Sysop\"\n"
         "LOGFILE \"" + work + "/crashmail.log\"\n"
         "LOGLEVEL 5\n"
         "DUPEFILE \"" + work + "/dupes\" 200\n"
         "DUPEMODE IGNORE\n"
         "INBOUND \"" + inbound + "\"\n"
         "OUTBOUND \"" + work + "/outbound\"\n"
         "TEMPDIR \"" + work + "/tmp\"\n"
         "CREATEPKTDIR \"" + work + "/tmp\"\n"
         "PACKETDIR \"" + work + "/outbound\"\n"
         "STATSFILE \"" + work + "/stats\"\n"
         "IMPORTEMPTYNETMAIL\n"
         "MSG_HIGHWATER\n"
         "AKA 2:200/108\n"
         "DOMAIN \"FidoNet\"\n"
         "NETMAIL \"NETMAIL\" 2:200/108 MSG \"" + netmail + "\"\n"
         "AREA \"BAD\" 2:200/108 MSG \"" + work + "/bad\"\n";
}

}  // namespace test
