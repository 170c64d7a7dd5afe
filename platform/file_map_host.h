// SPDX-License-Identifier: Apache-2.0
// What the mapping shared by both hosts (file_map.cpp) asks of each host's
// file, and what each host's guard against a shortened file reads.  Only
// platform/ includes this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file_map.h"
#include "platform/status.h"

namespace dos::detail {

// The view being read, for the host's guard.  One at a time: the tosser
// reads one list at a time in one thread.
extern unsigned char* volatile guarded_base;
extern volatile std::size_t guarded_size;

// A read-only view of the first `size` bytes (not 0) of the open file `fd`.
Result<const unsigned char*> map_view(int fd, std::uint64_t size);

// Ends a view map_view() gave (or what the guard put in its place).
void unmap_view(const unsigned char* base, std::uint64_t size);

// How many bytes the open file `fd` holds now.
Result<std::uint64_t> size_of(int fd);

// Gives the pages of the view at `base` from `from` to `to` back to the
// system: read again, they come from the file.
void give_back(const unsigned char* base, std::uint64_t from, std::uint64_t to);

// For map_file(), once the host has found `m.fd` fit to map: maps it as far
// as `file_size` (and `m.limit`) reaches.
Status map_first(FileMap& m, std::uint64_t file_size);

}  // namespace dos::detail
