// SPDX-License-Identifier: Apache-2.0
// On Windows USER.LST is read in blocks: map_file() declines every file, and
// SequentialReader reads the list as it reads a pipe on Linux.  A list that
// shrinks under the run then ends a read early, as any short read does, and
// nothing can fault.  Whether a mapping (CreateFileMapping, MapViewOfFile)
// would be the cheaper of the two there has not been measured yet.
#include "platform/file_map.h"
#include "platform/sequential_reader.h"

namespace dos {
namespace detail {
volatile std::sig_atomic_t map_cut = 0;

const unsigned char* map_at_slow(FileMap& m, std::uint64_t offset, std::size_t n) {
  (void)m, (void)offset, (void)n;
  return nullptr;
}
}  // namespace detail

Status guard_mappings() { return {}; }

Status map_file(FileMap& m, int fd, std::uint64_t limit) {
  m = FileMap{};
  (void)fd, (void)limit;
  return Status(ENODEV);
}

void unmap_file(FileMap& m) { m = FileMap{}; }

bool file_reaches(const FileMap& m, std::uint64_t end) { return m.size >= end; }

}  // namespace dos
