// SPDX-License-Identifier: Apache-2.0
#include "ptk/user_ok.h"

#include <cstring>

#include "common/decimal.h"
#include "platform/dos_file.h"
#include "platform/dos_stdout.h"
#include "platform/sequential_reader.h"
#include "platform/text_mode.h"
#include "ptk/msg_header.h"
#include "ptk/path_text.h"
#include "ptk/report.h"
#include "ptk/user_line.h"

namespace ptk {
namespace {

// Whether the text of a field (up to its first NUL, never beyond `width`),
// in lower case, is `wanted` (already in lower case).
bool same_name(const std::uint8_t* field, std::size_t width, const char* wanted) {
  for (std::size_t i = 0; i < width; ++i) {
    const char c = dos::to_lower(static_cast<char>(field[i]));
    if (c != wanted[i]) return false;
    if (c == '\0') return true;
  }
  return wanted[width] == '\0';
}

}  // namespace

userrec decode_userrec(const std::uint8_t* bytes) {
  userrec u;
  std::memcpy(u.name, bytes + kNameOffset, kNameLen);
  std::memcpy(u.realname, bytes + kRealNameOffset, kRealNameLen);
  return u;
}

dos::Result<userrec> read_userrec(const cfg::Config& c, std::int16_t unum) {
  char path[cfg::kValueSize];
  form_path(path, sizeof path, c.data_dir, "USER.LST");
  dos::Result<dos::File> list = dos::open_read(path, dos::Mode::binary);
  if (!list) return list.status();
  std::uint8_t bytes[kUserRecSize];
  const dos::Status read =
      list->read_at(static_cast<std::uint64_t>(unum) * static_cast<std::uint64_t>(c.USER_REC_LEN), bytes, sizeof bytes);
  if (!read) return read;
  return decode_userrec(bytes);
}

std::int16_t user_ok(const cfg::Config& c, std::int16_t debug, const char* touser) {
  const std::int16_t number = decimal::to_int16(touser);
  if (number != 0) return number;

  // The name as it is compared: dots as blanks, in lower case.
  char wanted[kToUserLen + 1];
  std::size_t n = 0;
  for (; touser[n] != '\0' && n < kToUserLen; ++n) wanted[n] = dos::to_lower(touser[n] == '.' ? ' ' : touser[n]);
  wanted[n] = '\0';

  char path[cfg::kValueSize];
  form_path(path, sizeof path, c.data_dir, "USER.LST");
  dos::Result<dos::File> list = dos::open_read(path, dos::Mode::binary);
  if (!list) {
    report("\n\r%s (WWIV User File) could NOT be found.\n\r", path);
    return 0;
  }
  if (debug >= 1) dos::out_printf("\n\rSearching the user record for a match...\n\r");

  // Nothing at or past the end of the userrec of user MAXUSERS - 1 is read.
  const auto reclen = static_cast<std::uint64_t>(c.USER_REC_LEN);
  const std::uint64_t limit = static_cast<std::uint64_t>(c.MAXUSERS - 1) * reclen + kUserRecSize;
  dos::SequentialReader users(*list, limit);
  std::int16_t result = 0;
  std::uint64_t offset = reclen;
  for (std::int16_t unum = 1; unum < c.MAXUSERS; ++unum, offset += reclen) {
    const std::uint8_t* bytes = users.at(offset, kUserRecSize);
    if (bytes == nullptr) break;
    if (debug >= 2) {
      const userrec u = decode_userrec(bytes);
      if (!users.intact()) break;  // the list was cut short under the search
      show_userrec(u, unum);
    }
    // The alias and the real name are compared where they lie.  A list cut
    // short under the comparison reads as zeros: past a page that is gone
    // (intact() tells, and the board may have written the list back whole
    // since, so the file's length alone would not), or past the new end on
    // its last page (reaches() tells).
    const bool same =
        same_name(bytes + kNameOffset, kNameLen, wanted) || same_name(bytes + kRealNameOffset, kRealNameLen, wanted);
    if (!users.intact()) break;
    if (same) {
      if (users.reaches(offset + kUserRecSize)) result = unum;
      break;
    }
  }
  // A list that fails to read ends the search like its end, but the sysop
  // must hear of it: the message then waits for nothing it can see.
  if (!users.status())
    report("\n\r%s (WWIV User File) could not be read (%s).\n\r", path, users.status().reason().c_str());
  return result;
}

}  // namespace ptk
