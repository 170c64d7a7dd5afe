#include "ptk/user_ok.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/decimal.h"
#include "platform/dos_file.h"
#include "platform/dos_stdout.h"
#include "platform/file_map.h"
#include "ptk/msg_header.h"
#include "ptk/path_text.h"
#include "ptk/user_line.h"
#include "ptk/run_state.h"

namespace ptk {
namespace {

// Reads the userrecs in the order of their offsets, straight through the
// list in large blocks, for a list that cannot be mapped (a pipe, say).
// Offsets only grow, and by at most one record length, which is far less
// than a block, so the reading never has to skip or seek; it works on
// anything that reads in order.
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

// The userrecs of one search.  A list that is an ordinary file is read
// through a mapping, which copies out the 52 bytes of each userrec and
// nothing of the rest of its record; anything else through block reads.
struct UserList {
  dos::File& f;
  dos::FileMap map;
  bool mapped = false;
  UserReader reader{f};

  UserList(dos::File& file, std::uint64_t limit) : f(file) { mapped = dos::map_file(map, f.fd, limit); }
  ~UserList() {
    if (mapped) dos::unmap_file(map);
  }
  UserList(const UserList&) = delete;
  UserList& operator=(const UserList&) = delete;

  // The 52 bytes of the userrec at `offset`, or null when it is incomplete.
  // They may be read until the next call; then intact() tells whether they
  // were all the list's.
  const std::uint8_t* at(off_t offset) {
    if (mapped) return dos::map_at(map, static_cast<std::uint64_t>(offset), kUserRecSize);
    return reader.at(offset);
  }
  bool intact() { return !mapped || dos::map_intact(map); }
  // Whether the list still holds the userrec read at `offset`: a list cut
  // short under the mapping reads as zeros past its new end on its last page.
  bool still_holds(off_t offset) const {
    return !mapped || dos::file_reaches(map, static_cast<std::uint64_t>(offset) + kUserRecSize);
  }
  int err() const { return mapped ? map.err : reader.err; }
};

void lower(char* s) {
  for (; *s; ++s)
    if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s + ('a' - 'A'));
}

// Whether the text of a field (up to its first NUL, never beyond `width`),
// with A to Z in lower case, is `wanted` (already in lower case).
bool same_name(const std::uint8_t* field, std::size_t width, const char* wanted) {
  for (std::size_t i = 0; i < width; ++i) {
    std::uint8_t c = field[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<std::uint8_t>(c + ('a' - 'A'));
    if (c != static_cast<std::uint8_t>(wanted[i])) return false;
    if (c == 0) return true;
  }
  return wanted[width] == '\0';
}

}  // namespace

void decode_userrec(const std::uint8_t* bytes, userrec& u) {
  // Each field in two overlapping pieces of 16 bytes, at its start and at
  // its end, the pieces in which the debug display reads it back.
  static_assert(kNameLen > 16 && kNameLen <= 32 && kRealNameLen > 16 && kRealNameLen <= 32);
  std::memcpy(u.name, bytes + kNameOffset, 16);
  std::memcpy(u.name + kNameLen - 16, bytes + kNameOffset + kNameLen - 16, 16);
  std::memcpy(u.realname, bytes + kRealNameOffset, 16);
  std::memcpy(u.realname + kRealNameLen - 16, bytes + kRealNameOffset + kRealNameLen - 16, 16);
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

  std::int16_t result = 0;
  int err = 0;
  {
    // Nothing at or past the end of the userrec of user MAXUSERS - 1 is read.
    const auto limit = static_cast<std::uint64_t>(r.MAXUSERS - 1) * static_cast<std::uint64_t>(r.USER_REC_LEN) +
                       kUserRecSize;
    UserList users(*list, limit);
    const std::int16_t maxusers = r.MAXUSERS;
    const off_t reclen = r.USER_REC_LEN;
    const bool show = r.debug >= 2;
    off_t offset = reclen;
    for (r.unum = 1; r.unum < maxusers; ++r.unum, offset += reclen) {
      const std::uint8_t* bytes = users.at(offset);
      if (bytes == nullptr) break;
      if (show) {
        userrec u;
        decode_userrec(bytes, u);
        if (!users.intact()) break;  // the list was cut short under the search
        show_userrec(u, r.unum);
      }
      if (r.unum == 1) lower(touser);  // once the first record is there, for all of them
      // The alias and the real name are compared where they lie.
      const bool same = same_name(bytes + kNameOffset, kNameLen, touser) ||
                        same_name(bytes + kRealNameOffset, kRealNameLen, touser);
      if (!users.intact()) break;
      if (same) {
        if (users.still_holds(offset)) result = r.unum;
        break;
      }
    }
    err = users.err();
  }
  // A list that fails to read ends the search like its end, but the sysop
  // must hear of it: the message then waits for nothing it can see.
  if (err != 0)
    dos::out_printf("\n\r%s (WWIV User File) could not be read (%s).\n\r", path, std::strerror(err));
  dos::close(list);
  return result;
}

}  // namespace ptk
