// SPDX-License-Identifier: Apache-2.0
// The mapping's reads past its first view, the same on both hosts: growing
// with the file, giving back the pages passed.
#include "platform/file_map.h"
#include "platform/file_map_host.h"

namespace dos {

void unmap_file(FileMap& m) {
  detail::drop_view(m);
  m.fd = -1;
}

namespace detail {

const unsigned char* map_at_slow(FileMap& m, std::uint64_t offset, std::size_t n) {
  if (m.cut || !m.err) return nullptr;
  if (offset + n > m.size) {
    // Past the view: the file may have grown since it was mapped.
    if (offset + n > m.limit || !map_again(m) || offset + n > m.size) return nullptr;
    m.kept = offset / kMapStep * kMapStep;
  }
  if (offset >= m.kept + kMapStep) {
    const std::uint64_t to = offset / kMapStep * kMapStep;
    give_back(m, m.kept, to);
    m.kept = to;
  }
  m.release_at = m.kept + kMapStep;
  return m.base + offset;
}

}  // namespace detail
}  // namespace dos
