// SPDX-License-Identifier: Apache-2.0
#include "ptk/torn_record.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/delivery_record.h"

namespace ptk {
namespace {

constexpr std::uint64_t kChunk = 64 * 1024;
constexpr std::uint64_t kOpeningLen = record::kOpeningLen;
constexpr std::uint64_t kEndLen = record::kEndLen;

// The offset of the last NUL before `size`, if there is one.
dos::Result<std::optional<std::uint64_t>> last_nul(const dos::File& f, std::uint64_t size) {
  std::string chunk;
  for (std::uint64_t end = size; end > 0;) {
    const std::uint64_t start = end > kChunk ? end - kChunk : 0;
    chunk.resize(end - start);
    if (dos::Status s = f.read_at(start, chunk.data(), chunk.size()); !s) return s;
    const auto hit = std::string_view(chunk).rfind('\0');
    if (hit != std::string_view::npos) return std::optional<std::uint64_t>(start + hit);
    end = start;
  }
  return std::optional<std::uint64_t>();
}

// The first offset from `from` on where the whole opening stands, with a
// user byte before it (so not before from + 1), if there is one.
dos::Result<std::optional<std::uint64_t>> find_opening(const dos::File& f, std::uint64_t from, std::uint64_t size) {
  std::string chunk;
  for (std::uint64_t at = from + 1; at + kOpeningLen <= size;) {
    const std::uint64_t end = std::min(size, at + kChunk);
    chunk.resize(end - at);
    if (dos::Status s = f.read_at(at, chunk.data(), chunk.size()); !s) return s;
    const auto hit = chunk.find(record::kOpening, 0, kOpeningLen);
    if (hit != std::string::npos) return std::optional<std::uint64_t>(at + hit);
    // The next chunk starts where an opening cut by this one's end would.
    at = end - kOpeningLen + 1;
  }
  return std::optional<std::uint64_t>();
}

}  // namespace

dos::Result<std::uint64_t> whole_length(const dos::File& f, std::uint64_t size) {
  if (size == 0) return size;
  char last;
  if (dos::Status s = f.read_at(size - 1, &last, 1); !s) return s;
  if (last == '\0') return size;

  const dos::Result<std::optional<std::uint64_t>> nul = last_nul(f, size);
  if (!nul) return nul.status();
  const std::uint64_t tail = *nul ? **nul + 1 : 0;  // where the bytes after the last NUL begin

  // A user byte at `tail` and then as much of the opening as was written.
  const std::uint64_t after_user = std::min(size - tail - 1, kOpeningLen);
  char head[kOpeningLen];
  if (dos::Status s = f.read_at(tail + 1, head, after_user); !s) return s;
  if (after_user > 0 && std::memcmp(head, record::kOpening, after_user) == 0) return tail;
  if (after_user == 0 && *nul && **nul >= kEndLen) {
    char end[kEndLen];
    if (dos::Status s = f.read_at(**nul - kEndLen, end, kEndLen); !s) return s;
    if (std::memcmp(end, record::kEnd, kEndLen) == 0) return tail;
  }

  const dos::Result<std::optional<std::uint64_t>> opening = find_opening(f, tail, size);
  if (!opening) return opening.status();
  return *opening ? **opening - 1 : size;
}

}  // namespace ptk
