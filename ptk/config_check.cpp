// SPDX-License-Identifier: Apache-2.0
#include "ptk/config_check.h"

#include <cstring>
#include <string>

#include "platform/dos_path.h"
#include "platform/dos_stdout.h"

namespace ptk {
namespace {

// A directory prefix must end where a file name can follow.
bool ends_as_prefix(const char* dir) {
  // An empty directory passes, as the file name alone then names a file in the current one;
  // testing for it first also keeps dir[n - 1] inside the string. A colon passes because "C:" can
  // be followed directly by a name.
  const std::size_t n = std::strlen(dir);
  return n == 0 || dir[n - 1] == '\\' || dir[n - 1] == '/' || dir[n - 1] == ':';
}

// The drive `dir` names, when nothing maps it; 0 otherwise.
char unmapped_drive(const char* dir) {
  // A path without a drive letter gives 0 here and so never counts as unmapped.
  const char letter = dos::drive_of(dir);
  return letter != 0 && dos::drive_source(letter).empty() ? letter : 0;
}

}  // namespace

bool accept_config(cfg::Config& c) {
  // A run looks at users 1 to MAXUSERS - 1, so a value of 1 would already leave nobody to deliver
  // to.
  if (c.MAX_SEARCH <= 1 || c.MAXUSERS <= 1 || c.USER_REC_LEN <= 1) {
    dos::out_printf("\n\n\r Please read the documentation for proper .CFG setup!\a\n\r");
    return false;
  }
  // The line ends must go before the next checks: an LF would count towards the length, and it
  // would stand last where the backslash is looked for.
  cfg::cut_line_end(c.netmail_dir);
  cfg::cut_line_end(c.data_dir);
  if (std::strlen(c.netmail_dir) > kMaxNetmailDir) {
    dos::out_printf("\n\n\r The netmail directory in PTK.CFG is longer than 70 characters!\a\n\r");
    return false;
  }
  if (std::strlen(c.data_dir) > kMaxDataDir) {
    dos::out_printf("\n\n\r The data directory in PTK.CFG is longer than 67 characters!\a\n\r");
    return false;
  }
  if (!ends_as_prefix(c.netmail_dir)) {
    dos::out_printf("\n\n\r The netmail directory in PTK.CFG must end with a backslash!\a\n\r");
    return false;
  }
  if (!ends_as_prefix(c.data_dir)) {
    dos::out_printf("\n\n\r The data directory in PTK.CFG must end with a backslash!\a\n\r");
    return false;
  }
  // Comes before the directories are tried, so that a missing mapping is told with the name of the
  // variable to set and not as a directory that cannot be used.
  for (const char* dir : {c.netmail_dir, c.data_dir}) {
    if (const char letter = unmapped_drive(dir)) {
      dos::out_printf("\n\n\r PTK.CFG names drive %c:, but PTK_DRIVE_%c is not set!\a\n\r", letter, letter);
      return false;
    }
  }
  if (const dos::Status s = dos::usable_directory(c.netmail_dir); !s) {
    dos::out_printf("\n\n\r The netmail directory %s cannot be used: %s!\a\n\r", c.netmail_dir, s.reason().c_str());
    return false;
  }
  if (const dos::Status s = dos::usable_directory(c.data_dir); !s) {
    dos::out_printf("\n\n\r The data directory %s cannot be used: %s!\a\n\r", c.data_dir, s.reason().c_str());
    return false;
  }
  return true;
}

}  // namespace ptk
