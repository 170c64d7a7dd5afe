#include "ptk/torn_record.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "ptk/put_record.h"

namespace ptk {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kOpeningLen = sizeof kRecordOpening - 1;
constexpr std::size_t kEndLen = sizeof kRecordEnd - 1;

// Reads exactly `n` bytes at `at`; false with errno set otherwise.
bool read_at(int fd, char* into, std::size_t n, off_t at) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, into, n, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;  // the file was cut while we read it
      return false;
    }
    into += got;
    n -= static_cast<std::size_t>(got);
    at += got;
  }
  return true;
}

// The offset of the last NUL before `size`, -1 when there is none, -2 when
// reading failed.
off_t last_nul(int fd, off_t size) {
  std::string chunk;
  for (off_t end = size; end > 0;) {
    const off_t start = std::max<off_t>(0, end - static_cast<off_t>(kChunk));
    chunk.resize(static_cast<std::size_t>(end - start));
    if (!read_at(fd, chunk.data(), chunk.size(), start)) return -2;
    const void* hit = ::memrchr(chunk.data(), '\0', chunk.size());
    if (hit) return start + (static_cast<const char*>(hit) - chunk.data());
    end = start;
  }
  return -1;
}

// The first offset from `from` on where the whole opening stands, with a
// user byte before it (so not before from + 1); -1 when none, -2 on error.
off_t find_opening(int fd, off_t from, off_t size) {
  std::string chunk;
  for (off_t at = from + 1; at + static_cast<off_t>(kOpeningLen) <= size;) {
    const off_t end = std::min<off_t>(size, at + static_cast<off_t>(kChunk));
    chunk.resize(static_cast<std::size_t>(end - at));
    if (!read_at(fd, chunk.data(), chunk.size(), at)) return -2;
    const auto hit = chunk.find(kRecordOpening, 0, kOpeningLen);
    if (hit != std::string::npos) return at + static_cast<off_t>(hit);
    // The next chunk starts where an opening cut by this one's end would.
    at = end - static_cast<off_t>(kOpeningLen) + 1;
  }
  return -1;
}

}  // namespace

off_t whole_length(int fd, off_t size) {
  if (size == 0) return size;
  char last;
  if (!read_at(fd, &last, 1, size - 1)) return -1;
  if (last == '\0') return size;

  const off_t nul = last_nul(fd, size);
  if (nul == -2) return -1;
  const off_t tail = nul + 1;  // where the bytes after the last NUL begin

  // A user byte at `tail` and then as much of the opening as was written.
  const std::size_t after_user = static_cast<std::size_t>(std::min<off_t>(size - tail - 1, kOpeningLen));
  char head[kOpeningLen];
  if (!read_at(fd, head, after_user, tail + 1)) return -1;
  if (after_user > 0 && std::memcmp(head, kRecordOpening, after_user) == 0) return tail;
  if (after_user == 0 && nul >= static_cast<off_t>(kEndLen)) {
    char end[kEndLen];
    if (!read_at(fd, end, kEndLen, nul - static_cast<off_t>(kEndLen))) return -1;
    if (std::memcmp(end, kRecordEnd, kEndLen) == 0) return tail;
  }

  const off_t opening = find_opening(fd, tail, size);
  if (opening == -2) return -1;
  return opening >= 0 ? opening - 1 : size;
}

}  // namespace ptk
