// SPDX-License-Identifier: Apache-2.0
#include "common/user_list.h"

#include <cstring>

#include "common/decimal.h"
#include "common/path_text.h"
#include "platform/dos_file.h"
#include "platform/sequential_reader.h"
#include "platform/text_mode.h"

namespace users {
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

dos::Result<dos::File> open_list(const cfg::Config& c) {
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, "USER.LST");
  return dos::open_read(path, dos::Mode::binary);
}

userrec decode_userrec(const std::uint8_t* bytes) {
  userrec u;
  std::memcpy(u.name, bytes + kNameOffset, kNameLen);
  std::memcpy(u.realname, bytes + kRealNameOffset, kRealNameLen);
  return u;
}

std::string alias_of(const userrec& u) {
  const auto* name = reinterpret_cast<const char*>(u.name);
  return std::string(name, strnlen(name, kNameLen));
}

dos::Result<userrec> read_userrec(const cfg::Config& c, std::int16_t unum) {
  dos::Result<dos::File> list = open_list(c);
  if (!list) return list.status();
  return read_userrec(c, *list, unum);
}

dos::Result<userrec> read_userrec(const cfg::Config& c, const dos::File& list, std::int16_t unum) {
  std::uint8_t bytes[kUserRecSize];
  const dos::Status read =
      list.read_at(static_cast<std::uint64_t>(unum) * static_cast<std::uint64_t>(c.USER_REC_LEN), bytes, sizeof bytes);
  if (!read) return read;
  return decode_userrec(bytes);
}

dos::Result<bool> holds_user(const cfg::Config& c, std::int16_t unum) {
  if (unum < 1 || unum >= c.MAXUSERS) return false;
  const dos::Result<dos::File> list = open_list(c);
  if (!list) return list.status();
  const dos::Result<std::uint64_t> size = list->size();
  if (!size) return size.status();
  if (*size == 0) return false;
  const std::uint64_t record = static_cast<std::uint64_t>(unum) * static_cast<std::uint64_t>(c.USER_REC_LEN);
  const bool reached = *size >= record + kUserRecSize;
  unsigned char byte;
  if (const dos::Status read = list->read_at(reached ? record : 0, &byte, 1); !read) return read;
  return reached;
}

dos::Result<std::int16_t> search_list(const cfg::Config& c, dos::File& list, const char* touser, Watch& watch) {
  // The name as it is compared: dots as blanks, in lower case.
  char wanted[kAddresseeLen + 1];
  std::size_t n = 0;
  for (; touser[n] != '\0' && n < kAddresseeLen; ++n) wanted[n] = dos::to_lower(touser[n] == '.' ? ' ' : touser[n]);
  wanted[n] = '\0';

  watch.searching();
  const bool show = watch.wants_records();

  // Nothing at or past the end of the userrec of user MAXUSERS - 1 is read.
  const auto reclen = static_cast<std::uint64_t>(c.USER_REC_LEN);
  const std::uint64_t limit = static_cast<std::uint64_t>(c.MAXUSERS - 1) * reclen + kUserRecSize;
  dos::SequentialReader records(list, limit);
  std::int16_t found = 0;
  std::uint64_t offset = reclen;
  for (std::int16_t unum = 1; unum < c.MAXUSERS; ++unum, offset += reclen) {
    const std::uint8_t* bytes = records.at(offset, kUserRecSize);
    if (bytes == nullptr) break;
    if (show) {
      const userrec u = decode_userrec(bytes);
      if (!records.intact()) break;  // the list was cut short under the search
      watch.examined(u, unum);
    }
    // The alias and the real name are compared where they lie.  A list cut
    // short under the comparison reads as zeros: past a page that is gone
    // (intact() tells, and the board may have written the list back whole
    // since, so the file's length alone would not), or past the new end on
    // its last page (reaches() tells).
    const bool same =
        same_name(bytes + kNameOffset, kNameLen, wanted) || same_name(bytes + kRealNameOffset, kRealNameLen, wanted);
    if (!records.intact()) break;
    if (same) {
      if (records.reaches(offset + kUserRecSize)) found = unum;
      break;
    }
  }
  // A read that failed ended the search like the list's end: it found
  // nobody, and the caller must hear why.
  if (const dos::Status read = records.status(); !read) return read;
  return found;
}

dos::Result<std::int16_t> find_user(const cfg::Config& c, const char* touser, Watch& watch) {
  if (const std::int16_t number = decimal::to_int16(touser); number != 0) return number;
  dos::Result<dos::File> list = open_list(c);
  if (!list) return list.status();
  return search_list(c, *list, touser, watch);
}

}  // namespace users
