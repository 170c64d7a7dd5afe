// SPDX-License-Identifier: Apache-2.0
#include "common/cfg_refusal.h"

#include <cstring>
#include <string>

#include "common/dir_text.h"
#include "platform/dos_path.h"

namespace cfg {
namespace {

// A directory prefix must end where a file name can follow.
bool ends_as_prefix(const char* dir) {
  const std::size_t n = std::strlen(dir);
  return n == 0 || dir[n - 1] == '\\' || dir[n - 1] == '/' || dir[n - 1] == ':';
}

// A directory that would end as a prefix but for the blanks after it: its
// backslash is there for the sysop to see, and only the blanks are wrong.
bool blanks_after_prefix(const char* dir) {
  std::string d(dir);
  const std::size_t end = d.find_last_not_of(' ');
  if (end == std::string::npos || end + 1 == d.size()) return false;
  d.resize(end + 1);
  return ends_as_prefix(d.c_str());
}

// The drive `dir` names, when nothing maps it; 0 otherwise.
char unmapped_drive(const char* dir) {
  const char letter = dos::drive_of(dir);
  return letter != 0 && dos::drive_source(letter).empty() ? letter : 0;
}

}  // namespace

std::string value_refusal(Config& c) {
  if (c.MAX_SEARCH <= 1 || c.MAXUSERS <= 1 || c.USER_REC_LEN <= 1) return "Please read the documentation for proper .CFG setup";
  cut_line_end(c.netmail_dir);
  cut_line_end(c.data_dir);
  if (std::strlen(c.netmail_dir) > kMaxNetmailDir) return "The netmail directory in PTK.CFG is longer than 70 characters";
  if (std::strlen(c.data_dir) > kMaxDataDir) return "The data directory in PTK.CFG is longer than 67 characters";
  if (blanks_after_prefix(c.netmail_dir)) return "The netmail directory in PTK.CFG ends with blanks after its backslash";
  if (!ends_as_prefix(c.netmail_dir)) return "The netmail directory in PTK.CFG must end with a backslash";
  if (blanks_after_prefix(c.data_dir)) return "The data directory in PTK.CFG ends with blanks after its backslash";
  if (!ends_as_prefix(c.data_dir)) return "The data directory in PTK.CFG must end with a backslash";
  return {};
}

std::string refusal(Config& c) {
  if (std::string why = value_refusal(c); !why.empty()) return why;
  for (const char* dir : {c.netmail_dir, c.data_dir}) {
    if (const char letter = unmapped_drive(dir))
      return std::string("PTK.CFG names drive ") + letter + ":, but PTK_DRIVE_" + letter + " is not set";
  }
  if (const dos::Status s = dos::usable_directory(c.netmail_dir); !s)
    return "The netmail directory " + with_host_path(c.netmail_dir) + " cannot be used: " + s.reason();
  if (const dos::Status s = dos::usable_directory(c.data_dir); !s)
    return "The data directory " + with_host_path(c.data_dir) + " cannot be used: " + s.reason();
  return {};
}

}  // namespace cfg
