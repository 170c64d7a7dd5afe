// SPDX-License-Identifier: Apache-2.0
// Files told apart by what GetFileInformationByHandle says of them, and
// the file that is written at an offset, on Windows.
#include <cerrno>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/file_identity_host.h"
#include "platform/windows/io.h"

namespace dos {
namespace {

// Other programs may read, write, rename or delete the file while a handle opened here is still
// held.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Two names lead to the same file when device and number both agree. The index comes in two 32-bit
// halves, so high 1 and low 2 make 0x100000002; without the cast the shift would be lost.
Result<Identity> identity_from(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info)) return last_error();
  Identity id;
  id.device = info.dwVolumeSerialNumber;
  id.number = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  id.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  id.mtime_ns = static_cast<std::int64_t>(ticks) * 100;  // 100 ns steps
  return id;
}

}  // namespace

Result<Identity> identity_of_host(std::string& host) {
  // Attributes only, so that nothing is kept from reading or writing the
  // file; a directory opens with backup semantics.
  Result<HANDLE> h = win::open_file(host, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (!h) return h.status();
  // The answer, or the error code behind a failure, is taken before CloseHandle, which could
  // overwrite that code.
  Result<Identity> id = identity_from(*h);
  ::CloseHandle(*h);
  return id;
}

Result<Identity> File::identity() const { return identity_from(win::handle_of(fd_)); }

Status File::write_at(std::uint64_t offset, std::string_view data) {
  const HANDLE h = win::handle_of(fd_);
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    // WriteFile counts in 32 bits, so 2.5 GiB goes out as pieces of 1, 1 and 0.5 GiB.
    const DWORD piece = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    OVERLAPPED at = {};
    // Offset 0x100000010 is split into low half 0x10 and high half 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    const bool wrote = ::WriteFile(h, p, piece, &n, &at) != 0;
    // A write that succeeds with no bytes would loop for ever, and leaves no Windows error to
    // report, hence EIO.
    if (!wrote || n == 0) {
      const Status failure = wrote ? Status(EIO) : last_error();
      // A Status is true while all is well, so the File keeps its first failure and later ones are
      // only returned.
      if (status_) status_ = failure;
      return failure;
    }
    p += n;
    left -= n;
    offset += n;
  }
  return {};
}

Result<File> open_update(const char* dos_path) {
  Result<std::string> host = host_path(dos_path);
  if (!host) return host.status();
  // OPEN_ALWAYS creates a missing file and leaves the bytes of an existing one alone.
  Result<HANDLE> h = win::open_file(*host, GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_ALWAYS);
  if (!h) return h.status();
  Result<int> fd = win::adopt(*h);
  if (!fd) return fd.status();
  return File(*fd, std::move(*host), Mode::binary, true);
}

}  // namespace dos
