// SPDX-License-Identifier: Apache-2.0
// Reading a file at offsets that only grow, as a pass over fixed-length
// records does (USER.LST, passed over from its start for every lookup).
//
// An ordinary file is read through a mapping (file_map.h) where that is
// the cheaper (guard_mappings(), process.h): only the bytes asked for are touched, and
// the kernel's pages are used in place, which halves a lookup on a big
// board against block reads on Linux.  Anything else (a pipe, say, or any
// file on Windows) is read in large blocks, in order, without a seek, so it
// works on anything that reads in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dos_file.h"
#include "platform/file_map.h"
#include "platform/process.h"
#include "platform/status.h"

namespace dos {

class SequentialReader {
 public:
  // Reads `file`, open for reading and not read from yet; no byte at or
  // beyond `limit` is read.
  SequentialReader(File& file, std::uint64_t limit);
  ~SequentialReader();
  SequentialReader(const SequentialReader&) = delete;
  SequentialReader& operator=(const SequentialReader&) = delete;

  // The `n` bytes at `offset` (n far less than a block), or null when they
  // do not all lie in the file before the limit, or a read failed.  They
  // may be read until the next call; intact() then tells whether what was
  // read is the file's.  Each offset is at least the one before, and at
  // most a block further.
  const unsigned char* at(std::uint64_t offset, std::size_t n) {
    if (mapped_) return map_at(map_, offset, n);
    return block_at(offset, n);
  }

  // Whether the bytes read since the last at() were all the file's: false
  // when the file was cut short under the mapping, and from then on.
  bool intact() { return !mapped_ || map_intact(map_); }

  // Whether the file still reaches `end`: a file cut short under the
  // mapping reads as zeros past its new end on its last page.
  bool reaches(std::uint64_t end) const { return !mapped_ || file_reaches(map_, end); }

  // Why reading stopped before the end of the file, or success.
  const Status& status() const { return mapped_ ? map_.err : status_; }

 private:
  const unsigned char* block_at(std::uint64_t offset, std::size_t n);

  File& file_;
  FileMap map_;
  bool mapped_ = false;
  std::uint64_t limit_;
  std::vector<unsigned char> block_;  // for block reads
  std::uint64_t start_ = 0;           // offset of block_[0]
  std::size_t len_ = 0;               // bytes held in block_
  bool ended_ = false;                // the file ended, or a read failed
  Status status_;
};

}  // namespace dos
