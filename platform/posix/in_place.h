// SPDX-License-Identifier: Apache-2.0
// Changes made to a file the program has claimed, by its host path
// (File::host()), each on the disk before it returns (Linux only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace dos {

// Gives the file `from` the name `to` in the same file system, unless a
// file of that name is there (EEXIST): nothing is ever replaced.  By
// posix::rename_no_replace, in the first way the file system has; in the
// last, `to` is made empty first and `from` renamed onto it, and a kill
// between the two leaves that empty file.  The directory is flushed
// afterwards.
Status rename_no_replace(const std::string& from, const std::string& to);

// Writes `bytes` over the file's own at `offset` and waits until they are
// on the disk.
Status write_at(const std::string& host, std::uint64_t offset, std::string_view bytes);

// Cuts the file to `length` bytes and waits until that is on the disk.
Status cut_to(const std::string& host, std::uint64_t length);

}  // namespace dos
