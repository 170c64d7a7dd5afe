// SPDX-License-Identifier: Apache-2.0
// Plain loops over the list; nothing is formatted or kept.
#include "bench/floor_user_list.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace floor_run {
namespace {

// A userrec counts here as its first 52 bytes: the alias in bytes 0 to 30, then the real name in
// bytes 31 to 51 (31 + 21 = 52).
constexpr long kUserRec = 52;
constexpr std::size_t kAlias = 31, kReal = 21;

// Whether the field (up to its first NUL, at most `width` bytes) is
// `wanted`, A-Z compared in lower case.
inline bool names(const unsigned char* field, std::size_t width, const char* wanted) {
  for (std::size_t i = 0; i < width; ++i) {
    unsigned char c = field[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    // Only the field is put in lower case, so a capital in `wanted` never matches. A shorter
    // `wanted` is not read past its NUL: the NUL either differs from the field's byte and ends the
    // loop here, or matches and ends it below.
    if (c != static_cast<unsigned char>(wanted[i])) return false;
    if (c == 0) return true;
  }
  // The field filled its whole width without a NUL, so it matches only if `wanted` ends at that
  // same length.
  return wanted[width] == '\0';
}

inline bool is_wanted(const unsigned char* u, const char* wanted) {
  return names(u, kAlias, wanted) || names(u + kAlias, kReal, wanted);
}

int by_pread(int fd, const char* wanted, long reclen, int maxusers) {
  unsigned char u[kUserRec];
  for (int k = 1; k < maxusers; ++k) {
    // User k's record starts at k * reclen, so the record at offset 0 is passed over. A short
    // read, at the end of the list, ends the search just as an error does.
    if (::pread(fd, u, kUserRec, static_cast<off_t>(k) * reclen) != kUserRec) return 0;
    if (is_wanted(u, wanted)) return k;
  }
  return 0;
}

int by_block(int fd, const char* wanted, long reclen, int maxusers) {
  // Static, so 64 KB stay off the stack; two threads must not search by this way at once.
  static unsigned char block[1 << 16];
  off_t start = 0;
  long len = 0;
  for (int k = 1; k < maxusers; ++k) {
    const off_t at = static_cast<off_t>(k) * reclen;
    // With nothing read yet the end is 0, so user 1 forces the first read. With reclen 1024 that
    // block covers bytes 1024 to 66559, which is users 1 to 64; user 65, at 66560, starts the
    // next.
    if (at + kUserRec > start + len) {
      start = at;
      len = ::pread(fd, block, sizeof block, at);
      if (len < kUserRec) return 0;
    }
    if (is_wanted(block + (at - start), wanted)) return k;
  }
  return 0;
}

int by_map(int fd, const char* wanted, long reclen, int maxusers) {
  struct stat st;
  // An empty file must be turned away before mmap, which refuses a length of 0.
  if (::fstat(fd, &st) != 0 || st.st_size < kUserRec) return 0;
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  void* m = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (m == MAP_FAILED) return 0;
  const auto* list = static_cast<const unsigned char*>(m);
  int found = 0;
  for (int k = 1; k < maxusers; ++k) {
    const std::size_t at = static_cast<std::size_t>(k) * static_cast<std::size_t>(reclen);
    // Stops before a record that the file does not hold whole; touching a mapped page wholly
    // beyond the file's end raises SIGBUS.
    if (at + kUserRec > size) break;
    if (is_wanted(list + at, wanted)) {
      found = k;
      break;
    }
  }
  ::munmap(m, size);
  return found;
}

int by_window(int fd, const char* wanted, long reclen, int maxusers) {
  constexpr std::size_t kWindow = 2u << 20;
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_size < kUserRec) return 0;
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  void* m = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (m == MAP_FAILED) return 0;
  auto* list = static_cast<unsigned char*>(m);
  std::size_t kept = 0;  // the pages from here on may be mapped in
  int found = 0;
  for (int k = 1; k < maxusers; ++k) {
    const std::size_t at = static_cast<std::size_t>(k) * static_cast<std::size_t>(reclen);
    if (at + kUserRec > size) break;
    if (at >= kept + kWindow) {
      // Rounding down to a multiple of 2 MB keeps the address given to madvise on a page boundary
      // and leaves the current record outside the released range. With reclen 1024, user 2048 is
      // at 2097152, and the first 2 MB are let go there.
      const std::size_t to = at / kWindow * kWindow;
      ::madvise(list + kept, to - kept, MADV_DONTNEED);
      kept = to;
    }
    if (is_wanted(list + at, wanted)) {
      found = k;
      break;
    }
  }
  ::munmap(m, size);
  return found;
}

}  // namespace

bool way_named(const char* name, Way& way) {
  static const struct {
    const char* name;
    Way way;
  } ways[] = {{"pread", Way::pread}, {"block", Way::block}, {"window", Way::window}, {"map", Way::map}};
  for (const auto& w : ways)
    if (std::strcmp(name, w.name) == 0) {
      way = w.way;
      return true;
    }
  return false;
}

int find_user(int fd, Way way, const char* wanted, long reclen, int maxusers) {
  switch (way) {
    case Way::pread: return by_pread(fd, wanted, reclen, maxusers);
    case Way::block: return by_block(fd, wanted, reclen, maxusers);
    case Way::window: return by_window(fd, wanted, reclen, maxusers);
    case Way::map: return by_map(fd, wanted, reclen, maxusers);
  }
  return 0;
}

}  // namespace floor_run
