// SPDX-License-Identifier: Apache-2.0
// crashmail's settings for a board at 2:200/108 whose netmail area is a
// *.msg directory, as the tests that toss with crashmail give them.
#pragma once

#include <string>

namespace test {

// crashmail.prefs: its log, dupes, temporary, outbound and bad directories
// under `work` (made by the caller: tmp, outbound and bad), packets tossed
// from `inbound`, netmail for the node written into `netmail` with its
// highwater mark in 1.msg.
std::string crashmail_prefs(const std::string& work, const std::string& inbound, const std::string& netmail);

}  // namespace test
