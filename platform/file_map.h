// SPDX-License-Identifier: Apache-2.0
// Reading a file in order of offsets through a memory mapping, for lists
// that are passed over from their start again and again (USER.LST).
//
// Only the bytes asked for are copied out; the kernel's pages are used in
// place.  The mapping covers the file as it was when mapped and is extended
// when the file has grown since.  Pages already passed are given back every
// two megabytes, so the memory a pass holds does not grow with the file.
//
// Another program may shorten the file while it is mapped.  A page beyond
// the new end then raises SIGBUS when touched; the handler that
// guard_mappings() installs puts zero pages in place of the rest of the
// mapping and marks it, so the read that touched it reports the end of the
// file instead of ending the program.  Bytes past the new end on the file's
// last page read as zeros without a signal; file_reaches() tells a caller
// whether the file still holds what it read.
//
// On Windows the guard is a handler of the in-page error, and Windows
// itself refuses to shorten a mapped file (windows/file_map.cpp).  The
// mapping is one half of SequentialReader, which is what the rest of the
// tree uses.
#pragma once

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>

#include "platform/status.h"

namespace dos {

// Pages are given back in steps of this many bytes (the size of a large
// page, which the kernel may map at once).
constexpr std::size_t kMapStep = std::size_t{2} << 20;

struct FileMap {
  int fd = -1;
  const unsigned char* base = nullptr;  // the mapping, or null while there is none
  std::uint64_t size = 0;               // bytes mapped
  std::uint64_t readable = 0;           // bytes that may be read: `size`, or 0 once cut
  std::uint64_t limit = 0;              // no byte at or beyond it is ever read
  std::uint64_t kept = 0;               // pages from here on may still be held
  std::uint64_t release_at = kMapStep;  // a read from here on gives back pages first
  bool cut = false;                     // the file got shorter under the mapping
  Status err;                           // why the file could not be mapped further
};

// Starts reading the open file `fd` through a mapping, reading nothing at
// or beyond `limit`.  Fails (ENODEV) when the file is not a regular file,
// when mappings are not guarded, or when it cannot be mapped; the caller
// reads it the ordinary way then.
Status map_file(FileMap& m, int fd, std::uint64_t limit);

// Ends the mapping (the file stays open).
void unmap_file(FileMap& m);

namespace detail {
extern volatile std::sig_atomic_t map_cut;  // set by the SIGBUS handler
const unsigned char* map_at_slow(FileMap& m, std::uint64_t offset, std::size_t n);
}  // namespace detail

// The `n` bytes at `offset`, in place in the mapping, or null when they do
// not all lie in the file (its end, or its new end when it was shortened),
// or when it could not be mapped further (`err`).  They may be read until
// the next call; map_intact() then tells whether what was read is the
// file's.  Offsets may only grow from one call to the next, as in a pass
// over records.
inline const unsigned char* map_at(FileMap& m, std::uint64_t offset, std::size_t n) {
  if (offset + n > m.readable || offset >= m.release_at) return detail::map_at_slow(m, offset, n);
  return m.base + offset;
}

// Whether the bytes read since the last map_at() were all in the file:
// false when the file turned out shorter, and from then on.
inline bool map_intact(FileMap& m) {
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the reads come first
  if (detail::map_cut == 0) return true;
  m.cut = true;
  m.readable = 0;
  return false;
}

// Whether the file still reaches to `end` (asks the system).
bool file_reaches(const FileMap& m, std::uint64_t end);

}  // namespace dos
