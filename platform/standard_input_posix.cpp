// SPDX-License-Identifier: Apache-2.0
#include "platform/standard_input.h"

#include <unistd.h>

#include <new>

#include "platform/posix_io.h"

namespace dos {

Result<std::string> read_standard_input() {
  std::string all;
  try {
    constexpr std::size_t kChunk = 64 * 1024;
    for (;;) {
      const std::size_t at = all.size();
      // Room for a full chunk is added first, so the read lands in the string itself.
      all.resize(at + kChunk);
      const Result<std::size_t> n = posix::read_some(STDIN_FILENO, all.data() + at, kChunk);
      if (!n) return Status(n.status().code(), "cannot read standard input");
      // Cuts off what a short read left unfilled: 100 bytes read into an empty string leave 100,
      // not 65536.
      all.resize(at + *n);
      if (*n == 0) return all;
    }
  } catch (const std::bad_alloc&) {
    return Status(ENOMEM, "cannot hold the whole input");
  }
}

}  // namespace dos
