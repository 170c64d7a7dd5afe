// SPDX-License-Identifier: Apache-2.0
// DOS-style file access on Windows: opening for reading and appending, the
// message opened against writers, the locks and the operations on a whole
// file.  Names are matched without regard to case by the file system
// itself (windows/dos_path.cpp).
#include "platform/dos_file.h"

#include <io.h>

#include <cerrno>

#include "platform/dos_path.h"
#include "platform/windows/io.h"
#include "platform/process.h"

namespace dos {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Where File::lock() locks: one byte far past any end a file reaches, so
// that the lock keeps other runs waiting without keeping anyone from
// reading or writing the file itself, which a lock on its bytes would.
constexpr DWORD kLockLow = 0xFFFFFFFE, kLockHigh = 0x7FFFFFFF;

bool leases_guarded = false;  // by guard_leases()

constexpr char kNotRegular[] = "not a regular file";
constexpr char kBeingWritten[] = "open for writing elsewhere";

Result<std::string> host_of(const char* dos_path) { return host_path(dos_path); }

bool is_folder(const std::string& host) {
  const DWORD attributes = ::GetFileAttributesA(host.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The descriptor that owns the handle of an open that worked.
Result<int> adopted(const Result<HANDLE>& h) {
  if (!h) return h.status();
  return win::adopt(*h);
}

}  // namespace

Lock::~Lock() {
  if (handle_ < 0) return;
  if (run_lock_) {
    // The run lock: a mutex of this process's own (run_lock.cpp).
    const HANDLE h = reinterpret_cast<HANDLE>(handle_);
    ::ReleaseMutex(h);
    ::CloseHandle(h);
    return;
  }
  OVERLAPPED at = {};
  at.Offset = kLockLow;
  at.OffsetHigh = kLockHigh;
  ::UnlockFileEx(win::handle_of(static_cast<int>(handle_)), 0, 1, 0, &at);
}

// The message is open against writers for as long as it is open at all
// (open_regular), so no writer can come while it is read: the lease holds
// until the file is closed, and nothing can break it.
bool Lease::broken() const { return false; }

bool Lease::release() {
  fd_ = -1;
  return true;
}

Result<Lease> File::lease() {
  if (!leases_guarded) return Status(ENOTSUP, "lease breaks are not guarded");
  // open_regular() found a writer holding the file open.
  if (!status_ && status_.step() == kBeingWritten) return status_;
  return Lease(fd_, 0);
}

bool being_written(const Status& why) { return why.code() == EAGAIN || why.code() == EWOULDBLOCK; }

Status guard_leases() {
  leases_guarded = true;
  return {};
}

File::~File() {
  if (fd_ >= 0) ::_close(fd_);
}

Result<std::size_t> File::read_some(void* into, std::size_t size) {
  return win::read_some(win::handle_of(fd_), into, size);
}

Result<std::uint64_t> File::size() const { return win::file_size(win::handle_of(fd_)); }

Status File::read_at(std::uint64_t offset, void* into, std::size_t size) const {
  return win::read_exact_at(win::handle_of(fd_), into, size, offset);
}

Status File::write_all(std::string_view data) {
  Status s = win::write_whole(win::handle_of(fd_), data.data(), data.size(), true);
  if (!s && status_) status_ = s;
  return s;
}

Status File::truncate(std::uint64_t length) {
  const HANDLE h = win::handle_of(fd_);
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(length);
  if (!::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(h)) return last_error();
  return {};
}

Status File::flush_to_disk() { return ::FlushFileBuffers(win::handle_of(fd_)) ? Status() : last_error(); }

Result<Lock> File::lock() {
  OVERLAPPED at = {};
  at.Offset = kLockLow;
  at.OffsetHigh = kLockHigh;
  if (!::LockFileEx(win::handle_of(fd_), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) return last_error();
  return Lock(fd_, false);
}

Status File::close() {
  const int fd = fd_;
  fd_ = -1;
  return fd < 0 ? Status() : win::close_fd(fd);
}

Result<File> open_read(const char* dos_path, Mode mode) {
  Result<std::string> host = host_of(dos_path);
  if (!host) return host.status();
  return open_host(*host, mode);
}

Result<File> open_host(const std::string& host, Mode mode) {
  if (is_folder(host)) {
    // A folder opens, as on Linux, and its first read fails: "Is a directory".
    Result<int> fd = adopted(win::open_file(host, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS));
    if (!fd) return fd.status();
    File f(*fd, host, mode, true);
    f.status_ = Status(EISDIR);
    return f;
  }
  Result<int> fd = adopted(win::open_file(host, GENERIC_READ, kShareAll, OPEN_EXISTING));
  if (!fd) return fd.status();
  return File(*fd, host, mode, true);
}

Result<File> standard_input() {
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  if (in == INVALID_HANDLE_VALUE) return last_error();
  if (in == nullptr) return Status(EBADF);
  HANDLE own = nullptr;
  const HANDLE self = ::GetCurrentProcess();
  if (!::DuplicateHandle(self, in, self, &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) return last_error();
  Result<int> fd = win::adopt(own);
  if (!fd) return fd.status();
  return File(*fd, {}, Mode::binary, true);
}

Result<File> open_regular(const char* dos_path, Mode mode) {
  Result<std::string> host = host_of(dos_path);
  if (!host) return host.status();
  const DWORD attributes = ::GetFileAttributesA(host->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Status(EISDIR, kNotRegular);
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Status(ELOOP, kNotRegular);
  // Opened against writers: a writer that has it open already (DOSBox, a
  // tosser) makes this a sharing violation, and none can open it after us
  // while we read it.
  Result<HANDLE> h = win::open_file(*host, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
  if (!h && h.status().code() == EAGAIN) {
    // Someone writes it now.  The file is held by a handle that reads
    // nothing and stands in no one's way, and tells lease() so.
    Result<int> seen = adopted(win::open_file(*host, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING));
    if (!seen) return seen.status();
    File f(*seen, std::move(*host), mode, false);
    f.status_ = Status(EAGAIN, kBeingWritten);
    return f;
  }
  if (!h) return h.status();
  if (::GetFileType(*h) != FILE_TYPE_DISK) {
    ::CloseHandle(*h);
    return Status(ENODEV, kNotRegular);
  }
  Result<int> fd = adopted(h);
  if (!fd) return fd.status();
  return File(*fd, std::move(*host), mode, true);
}

bool not_regular(const Status& why) { return why.step() == kNotRegular; }

Result<File> open_append(const char* dos_path) {
  Result<std::string> host = host_of(dos_path);
  if (!host) return host.status();
  // Read access too, so the end of the file can be looked at before
  // writing; a file we may write but not read is still appended to.  Every
  // write goes to the end (File::write_all).
  Result<HANDLE> h = win::open_file(*host, GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_ALWAYS);
  bool readable = true;
  if (!h && h.status().code() == EACCES) {
    h = win::open_file(*host, GENERIC_WRITE, kShareAll, OPEN_ALWAYS);
    readable = false;
  }
  Result<int> fd = adopted(h);
  if (!fd) return fd.status();
  return File(*fd, std::move(*host), Mode::binary, readable);
}

Status may_append(const char* dos_path) {
  Result<std::string> host = host_of(dos_path);
  if (!host) return host.status();
  const DWORD attributes = ::GetFileAttributesA(host->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Status(EISDIR);
    // Opening it for writing changes nothing in it, and asks the file's
    // permissions as they stand.
    Result<HANDLE> h = win::open_file(*host, FILE_APPEND_DATA, kShareAll, OPEN_EXISTING);
    if (!h) return h.status();
    ::CloseHandle(*h);
    return {};
  }
  if (::GetLastError() != ERROR_FILE_NOT_FOUND) return last_error();
  const std::string dir = host_directory(*host);
  const DWORD dir_attributes = ::GetFileAttributesA(dir.c_str());
  if (dir_attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  if (!(dir_attributes & FILE_ATTRIBUTE_DIRECTORY)) return Status(ENOTDIR);
  return {};
}

bool absent(const Status& why) { return why.code() == ENOENT || why.code() == ENOTDIR; }

Status remove_host(const std::string& host) { return ::DeleteFileA(host.c_str()) ? Status() : last_error(); }

Status truncate_host(const std::string& host, std::uint64_t length) {
  Result<HANDLE> h = win::open_file(host, GENERIC_WRITE, kShareAll, OPEN_EXISTING);
  if (!h) return h.status();
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(length);
  Status result;
  if (!::SetFilePointerEx(*h, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(*h)) result = last_error();
  ::CloseHandle(*h);
  return result;
}

}  // namespace dos
