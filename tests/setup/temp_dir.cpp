// SPDX-License-Identifier: Apache-2.0
#include "temp_dir.h"

#include "platform/dos_path.h"

namespace setup_test {

// One line of the file per row, as the bytes stand on disk.
const char* const kHeadings[6] = {
    "FRONTDOOR NetMail DIR (With Trailing Slash!)",
    "WWIV's DATA Directory (With Trailing Slash!)",
    "Your BBS's Name",
    "ENTER the MAXIMUM SEARCH THRESHOLD",
    "ENTER the MAXIMUM NUMBER OF USERS (As defined in your INIT file)",
    "ENTER the LENGTH OF YOUR WWIV USER RECORD. (RETURN if it is STOCK)",
};

const std::string kDefaultCfg = std::string(
    "\x43\x3A\x5C\x46\x44\x5C\x4E\x45\x54\x4D\x41\x49\x4C\x5C\x0D\x0A"
    "\x43\x3A\x5C\x57\x57\x49\x56\x5C\x44\x41\x54\x41\x5C\x0D\x0A"
    "\x33\x30\x30\x0D\x0A"
    "\x59\x6F\x75\x27\x72\x65\x20\x42\x42\x53\x20\x6E\x61\x6D\x65\x20\x48\x45\x52\x45\x0D\x0A"
    "\x31\x30\x32\x34\x0D\x0A"
    "\x35\x30\x30\x0D\x0A");

TempDirTest::TempDirTest() {
  // Listings of "." from an earlier test belong to another directory.
  dos::forget_listings();
}

}  // namespace setup_test
