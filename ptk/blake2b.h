// SPDX-License-Identifier: Apache-2.0
// BLAKE2b (RFC 7693) with a 32-byte digest and no key: the checksum that
// tells whether INTERNET.DAT still holds the very bytes of a record.  It is
// fast in plain C++ on 64-bit hosts, so a delivery pays little for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ptk {

using Digest = std::array<std::uint8_t, 32>;

class Blake2b {
 public:
  Blake2b();
  // Adds `data` to what is hashed.
  void update(std::string_view data);
  // The digest of everything added; the object is spent afterwards.
  Digest final();

 private:
  void count(std::size_t n);
  void compress(const std::uint8_t* block, bool last);

  std::uint64_t h_[8];
  std::uint64_t t_[2] = {0, 0};  // bytes hashed so far
  std::uint8_t block_[128];
  std::size_t fill_ = 0;         // bytes waiting in block_
};

// The digest of `data` in one call.
Digest blake2b(std::string_view data);

}  // namespace ptk
