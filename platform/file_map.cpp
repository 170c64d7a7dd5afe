// SPDX-License-Identifier: Apache-2.0
// The mapping as both hosts keep it: its view mapped anew as the file
// grows, the pages passed given back, the view the guard watches.  Each
// host makes and ends its views (posix/file_map.cpp, windows/file_map.cpp).
#include "platform/file_map.h"

#include <cerrno>
#include <cstdint>

#include "platform/file_map_host.h"

namespace dos {
namespace detail {

volatile std::sig_atomic_t map_cut = 0;
unsigned char* volatile guarded_base = nullptr;
volatile std::size_t guarded_size = 0;

}  // namespace detail

namespace {

void drop_mapping(FileMap& m) {
  detail::guarded_base = nullptr;
  detail::guarded_size = 0;
  if (m.base != nullptr) detail::unmap_view(m.base, m.size);
  m.base = nullptr;
  m.size = m.readable = 0;
}

// Maps the file as far as it reaches now (`file_size` bytes, up to the
// limit).  False with `err` set when the system refuses; a file of no
// bytes maps to nothing.
bool map_size(FileMap& m, std::uint64_t file_size) {
  const std::uint64_t size = file_size < m.limit ? file_size : m.limit;
  if (size <= m.size) return true;
  if (size > SIZE_MAX) {
    m.err = Status(ENOMEM);
    return false;
  }
  drop_mapping(m);
  const Result<const unsigned char*> view = detail::map_view(m.fd, size);
  if (!view) {
    m.err = view.status();
    return false;
  }
  m.base = *view;
  m.size = m.readable = size;
  detail::map_cut = 0;
  detail::guarded_size = static_cast<std::size_t>(size);
  detail::guarded_base = const_cast<unsigned char*>(*view);
  return true;
}

bool map_current(FileMap& m) {
  const Result<std::uint64_t> size = detail::size_of(m.fd);
  if (!size) {
    m.err = size.status();
    return false;
  }
  return map_size(m, *size);
}

}  // namespace

void unmap_file(FileMap& m) {
  drop_mapping(m);
  m.fd = -1;
}

bool file_reaches(const FileMap& m, std::uint64_t end) {
  const Result<std::uint64_t> size = detail::size_of(m.fd);
  return size && *size >= end;
}

namespace detail {

Status map_first(FileMap& m, std::uint64_t file_size) {
  if (!map_size(m, file_size)) {
    const Status failure = m.err;
    drop_mapping(m);
    return failure;
  }
  return {};
}

const unsigned char* map_at_slow(FileMap& m, std::uint64_t offset, std::size_t n) {
  if (m.cut || !m.err) return nullptr;
  if (offset + n > m.size) {
    // Past the view: the file may have grown since it was mapped.
    if (offset + n > m.limit || !map_current(m) || offset + n > m.size) return nullptr;
    m.kept = offset / kMapStep * kMapStep;
  }
  if (offset >= m.kept + kMapStep) {
    const std::uint64_t to = offset / kMapStep * kMapStep;
    give_back(m.base, m.kept, to);
    m.kept = to;
  }
  m.release_at = m.kept + kMapStep;
  return m.base + offset;
}

}  // namespace detail
}  // namespace dos
