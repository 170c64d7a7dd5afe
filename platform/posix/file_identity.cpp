// SPDX-License-Identifier: Apache-2.0
// Files told apart by what stat(2) says of them, and the file that is
// written at an offset, on Linux.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/file_identity_host.h"
#include "platform/posix/io.h"

namespace dos {
namespace {

// Reads a file's device, inode number, size and modification time through one conversion, whether
// the file is named by host path or already open, so both routes give comparable identities. The
// rest serves a file updated in place: open_update finds or creates it, and File::write_at writes
// at an offset and records a failure in the File.
Identity identity_from(const struct stat& st) {
  Identity id;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.number = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::uint64_t>(st.st_size > 0 ? st.st_size : 0);
  // Widened before the multiplication; 2 s and 5 ns become 2000000005.
  id.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

}  // namespace

Result<Identity> identity_of_host(std::string& host) {
  struct stat st;
  // The 0 only signals success; the data come back through the captured `st`.
  const auto look = [&st](const std::string& name) -> Result<int> {
    if (::stat(name.c_str(), &st) != 0) return last_error();
    return 0;
  };
  if (Result<int> found = exact_then_case_blind(host, look); !found) return found.status();
  return identity_from(st);
}

Result<Identity> File::identity() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return last_error();
  return identity_from(st);
}

Status File::write_at(std::uint64_t offset, std::string_view data) {
  const Status wrote = posix::write_whole_at(fd_, data.data(), data.size(), offset);
  // The first failure sticks in status_; later ones are returned but do not replace it.
  if (!wrote && status_) status_ = wrote;
  return wrote;
}

Result<File> open_update(const char* dos_path) {
  Result<std::string> path = host_path(dos_path);
  if (!path) return path.status();
  std::string host = std::move(*path);
  Result<posix::Descriptor> fd =
      exact_then_case_blind(host, [](const std::string& name) { return posix::open_file(name.c_str(), O_RDWR); });
  if (!fd && fd.status().code() == ENOENT && !host.empty()) {
    fd = posix::create_in_board(host, O_RDWR);
  }
  if (!fd) return fd.status();
  return File(fd->release(), std::move(host), Mode::binary, true);
}

}  // namespace dos
