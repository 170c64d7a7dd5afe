#include "ptk/user_ok.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/decimal.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/dos_stdout.h"
#include "ptk/msg_header.h"
#include "ptk/path_text.h"
#include "ptk/run_state.h"

namespace ptk {
namespace {

// Reads userrecs by their offsets through a window of the file, so that a
// lookup costs a few large reads rather than one per record.
struct UserReader {
  dos::File& f;
  off_t window_start = 0;
  std::size_t window_len = 0;
  bool at_end = false;

  // The 52 bytes at `offset`, or null when the list ends inside them or a
  // read fails.
  const std::uint8_t* at(off_t offset) {
    if (offset >= window_start &&
        offset + static_cast<off_t>(kUserRecSize) <= window_start + static_cast<off_t>(window_len))
      return f.buf + (offset - window_start);
    if (at_end && offset >= window_start) return nullptr;
    std::size_t got = 0;
    while (got < sizeof f.buf) {
      const ssize_t n = ::pread(f.fd, f.buf + got, sizeof f.buf - got, offset + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        at_end = true;  // the end of the list, or a read that failed
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    window_start = offset;
    window_len = got;
    if (got < kUserRecSize) return nullptr;
    return f.buf;
  }
};

void lower(char* s) {
  for (; *s; ++s)
    if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s + ('a' - 'A'));
}

}  // namespace

void decode_userrec(const std::uint8_t* bytes, userrec& u) {
  std::memcpy(u.name, bytes + kNameOffset, kNameLen);
  std::memcpy(u.realname, bytes + kRealNameOffset, kRealNameLen);
}

std::int16_t user_ok(Run& r, char* touser) {
  const std::int16_t number = cfg::to_int16(touser);
  if (number != 0) {
    r.unum = number;
    return number;
  }

  for (char* p = touser; *p; ++p)
    if (*p == '.') *p = ' ';

  char path[kTextSize];
  form_path(path, sizeof path, r.data_dir, "USER.LST");
  dos::FilePtr list = dos::open_read(path, dos::Mode::binary);
  if (!list) {
    dos::out_printf("\n\r%s (WWIV User File) could NOT be found.\n\r", path);
    return 0;
  }
  if (r.debug >= 1) dos::out_printf("\n\rSearching the user record for a match...\n\r");

  UserReader reader{*list};
  std::int16_t result = 0;
  for (r.unum = 1; r.unum < r.MAXUSERS; ++r.unum) {
    const off_t offset = static_cast<off_t>(r.unum) * r.USER_REC_LEN;
    const std::uint8_t* bytes = reader.at(offset);
    if (bytes == nullptr) break;
    userrec u;
    decode_userrec(bytes, u);
    char alias[kNameLen + 1];
    char realname[kRealNameLen + 1];
    field_text(alias, u.name, kNameLen);
    field_text(realname, u.realname, kRealNameLen);
    if (r.debug >= 2) {
      dos::con_column1();
      dos::con_clreol();
      dos::out_printf("\rALIAS: %s  REALN: %s USERN: %d", alias, realname, r.unum);
    }
    lower(touser);
    lower(alias);
    lower(realname);
    if (std::strcmp(touser, alias) == 0 || std::strcmp(touser, realname) == 0) {
      result = r.unum;
      break;
    }
  }
  dos::close(list);
  return result;
}

}  // namespace ptk
