// SPDX-License-Identifier: Apache-2.0
#include "platform/sequential_reader.h"

#include <cstring>


namespace dos {

namespace {
constexpr std::size_t kBlock = 65536;
}  // namespace

SequentialReader::SequentialReader(File& file, std::uint64_t limit) : file_(file), limit_(limit) {
  mapped_ = map_file(map_, file_.fd_, limit).ok();
}

SequentialReader::~SequentialReader() {
  if (mapped_) unmap_file(map_);
}

const unsigned char* SequentialReader::block_at(std::uint64_t offset, std::size_t n) {
  const std::uint64_t want_end = offset + n;
  if (want_end > limit_) return nullptr;
  if (block_.empty()) block_.resize(kBlock);
  // A read may bring fewer bytes than asked for, so this repeats until the whole range is held.
  // With 65536 bytes held from offset 0, a call for 100 at 65500 moves the last 36 to the front
  // and sets start_ to 65500.
  while (start_ + len_ < want_end) {
    if (ended_) return nullptr;
    // Keep what is still ahead of us; drop the rest of the block.
    const std::uint64_t keep_from = offset < start_ + len_ ? offset : start_ + len_;
    const auto drop = static_cast<std::size_t>(keep_from - start_);
    std::memmove(block_.data(), block_.data() + drop, len_ - drop);
    start_ = keep_from;
    len_ -= drop;
    Result<std::size_t> got = file_.read_some(block_.data() + len_, block_.size() - len_);
    if (!got) status_ = got.status();
    if (!got || *got == 0) {
      // The next pass then returns null, as does a later call that needs more than is held; bytes
      // already held are still served.
      ended_ = true;
      continue;
    }
    len_ += *got;
  }
  return block_.data() + (offset - start_);
}

}  // namespace dos
