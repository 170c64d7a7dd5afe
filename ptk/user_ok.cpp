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

// Reads the userrecs in the order of their offsets, straight through the
// list in large blocks, so that a lookup costs a few reads rather than one
// per record.  Offsets only grow, and by at most one record length, which is
// far less than a block, so the reading never has to skip or seek; it works
// on anything that reads in order.
struct UserReader {
  dos::File& f;
  off_t start = 0;      // offset in the list of f.buf[0]
  std::size_t len = 0;  // bytes held in f.buf
  bool at_end = false;  // the list ended, or a read failed
  int err = 0;          // why a read failed, or 0

  // The 52 bytes at `offset`, or null when the list ends inside them.
  const std::uint8_t* at(off_t offset) {
    const off_t want_end = offset + static_cast<off_t>(kUserRecSize);
    while (start + static_cast<off_t>(len) < want_end) {
      if (at_end) return nullptr;
      // Keep what is still ahead of us; drop the rest of the block.
      const off_t keep_from = offset < start + static_cast<off_t>(len) ? offset : start + static_cast<off_t>(len);
      const std::size_t drop = static_cast<std::size_t>(keep_from - start);
      std::memmove(f.buf, f.buf + drop, len - drop);
      start = keep_from;
      len -= drop;
      const ssize_t n = ::read(f.fd, f.buf + len, sizeof f.buf - len);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        at_end = true;
        if (n < 0) err = errno;
        continue;
      }
      len += static_cast<std::size_t>(n);
    }
    if (offset < start) return nullptr;  // cannot happen: offsets only grow
    return f.buf + (offset - start);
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
  // A list that fails to read ends the search like its end, but the sysop
  // must hear of it: the message then waits for nothing it can see.
  if (reader.err != 0)
    dos::out_printf("\n\r%s (WWIV User File) could not be read (%s).\n\r", path, std::strerror(reader.err));
  dos::close(list);
  return result;
}

}  // namespace ptk
