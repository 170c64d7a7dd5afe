// SPDX-License-Identifier: Apache-2.0
// What tells one file from another that has since taken its name: the
// device and the file's number on it, its length and the time it was last
// written, to the nanosecond where the file system keeps it.
//
// On Windows the device is the volume's serial number, the number the
// file index, and the time is kept in steps of 100 ns
// (GetFileInformationByHandle).
#pragma once

#include <cstdint>

#include "platform/status.h"

namespace dos {

struct Identity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;  // the inode, or the file index
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;  // since the host's epoch

  bool operator==(const Identity&) const = default;
};

// The identity of the file or directory that DOS path text names (the
// current directory when it is empty), found as an open would find it.
Result<Identity> identity_of(const char* dos_path);

}  // namespace dos
