// SPDX-License-Identifier: Apache-2.0
// DOS-style file access on Linux: opening for reading and appending, the
// operations on a whole file and deletion, each through case-blind DOS path
// text (replacement is in replace_file.cpp).
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/dos_path.h"
#include "platform/posix/io.h"
#include "platform/process.h"

namespace dos {
namespace {

volatile std::sig_atomic_t lease_breaks = 0;  // SIGIOs received
bool leases_guarded = false;                  // by guard_leases()

extern "C" void note_lease_break(int) { lease_breaks = lease_breaks + 1; }

// Opens `dos_path` with `flags`; when the exact name is absent, the same name
// in another case.  `host` receives the path that was opened, or the path
// as written when there was none (empty when the path names no host file).
Result<posix::Descriptor> open_existing(const char* dos_path, int flags, std::string& host) {
  Result<std::string> path = host_path(dos_path);
  if (!path) return path.status();
  host = std::move(*path);
  return exact_then_case_blind(host, [flags](const std::string& name) { return posix::open_file(name.c_str(), flags); });
}

}  // namespace

Lock::~Lock() {
  if (handle_ < 0) return;
  const int fd = static_cast<int>(handle_);
  ::flock(fd, LOCK_UN);
  if (run_lock_) ::close(fd);
}

bool Lease::broken() const {
  if (fd_ < 0) return false;
  return lease_breaks != breaks_ || ::fcntl(fd_, F_GETLEASE) != F_RDLCK;
}

bool Lease::release() {
  if (fd_ < 0) return true;
  const bool held = !broken();
  ::fcntl(fd_, F_SETLEASE, F_UNLCK);
  fd_ = -1;
  // A break begun before the lease was given up has been signalled by now.
  return held && lease_breaks == breaks_;
}

Result<Lease> File::lease() {
  // Unguarded, a break would end the process.
  if (!leases_guarded) return Status(ENOTSUP, "lease breaks are not guarded");
  const long breaks = lease_breaks;
  if (::fcntl(fd_, F_SETLEASE, F_RDLCK) != 0) return last_error("cannot take a read lease");
  return Lease(fd_, breaks);
}

bool being_written(const Status& why) { return why.code() == EAGAIN || why.code() == EWOULDBLOCK; }

Status guard_leases() {
  struct sigaction sa = {};
  sa.sa_handler = note_lease_break;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  if (::sigaction(SIGIO, &sa, nullptr) != 0) return last_error();
  leases_guarded = true;
  return Status();
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> File::read_some(void* into, std::size_t size) { return posix::read_some(fd_, into, size); }

Result<std::uint64_t> File::size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return last_error();
  return static_cast<std::uint64_t>(st.st_size > 0 ? st.st_size : 0);
}

Status File::read_at(std::uint64_t offset, void* into, std::size_t size) const {
  return posix::read_exact_at(fd_, into, size, offset);
}

Status File::write_all(std::string_view data) {
  Status s = posix::write_whole(fd_, data.data(), data.size());
  if (!s && status_) status_ = s;
  return s;
}

Status File::truncate(std::uint64_t length) {
  const int rc = posix::retry([&] { return ::ftruncate(fd_, static_cast<off_t>(length)); });
  return rc == 0 ? Status() : last_error();
}

Status File::flush_to_disk() { return ::fsync(fd_) == 0 ? Status() : last_error(); }

Result<Lock> File::lock() {
  if (posix::retry([&] { return ::flock(fd_, LOCK_EX); }) != 0) return last_error();
  return Lock(fd_, false);
}

Status File::close() {
  const int fd = fd_;
  fd_ = -1;
  return fd < 0 ? Status() : posix::close_fd(fd);
}

Result<File> open_read(const char* dos_path, Mode mode) {
  std::string host;
  Result<posix::Descriptor> fd = open_existing(dos_path, O_RDONLY, host);
  if (!fd) return fd.status();
  return File(fd->release(), std::move(host), mode, true);
}

Result<File> open_host(const std::string& host, Mode mode) {
  Result<posix::Descriptor> fd = posix::open_file(host.c_str(), O_RDONLY);
  if (!fd) return fd.status();
  return File(fd->release(), host, mode, true);
}

Result<File> standard_input() {
  const int fd = posix::retry([] { return ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0); });
  if (fd < 0) return last_error();
  return File(fd, {}, Mode::binary, true);
}

namespace {
constexpr char kNotRegular[] = "not a regular file";
}  // namespace

Result<File> open_regular(const char* dos_path, Mode mode) {
  std::string host;
  Result<posix::Descriptor> fd = open_existing(dos_path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, host);
  if (!fd) return fd.status().code() == ELOOP ? Status(ELOOP, kNotRegular) : fd.status();
  struct stat st;
  if (::fstat(fd->get(), &st) != 0) return last_error();
  if (!S_ISREG(st.st_mode)) return Status(S_ISDIR(st.st_mode) ? EISDIR : ENODEV, kNotRegular);
  return File(fd->release(), std::move(host), mode, true);
}

bool not_regular(const Status& why) { return why.step() == kNotRegular; }

Result<File> open_append(const char* dos_path) {
  std::string host;
  // Read access too, so the end of the file can be looked at before writing;
  // a file we may write but not read is still appended to.
  bool readable = true;
  Result<posix::Descriptor> fd = open_existing(dos_path, O_RDWR | O_APPEND, host);
  if (!fd && fd.status().code() == EACCES) {
    fd = open_existing(dos_path, O_WRONLY | O_APPEND, host);
    readable = false;
  }
  if (!fd && fd.status().code() == ENOENT && !host.empty()) {
    // Neither the exact name nor another case of it: create it as written.
    fd = posix::create_in_board(host, O_RDWR | O_APPEND);
    readable = true;
  }
  if (!fd) return fd.status();
  return File(fd->release(), std::move(host), Mode::binary, readable);
}

Status may_append(const char* dos_path) {
  Result<std::string> host = host_path(dos_path);
  if (!host) return host.status();
  if (exact_then_case_blind(*host, posix::exists)) return ::access(host->c_str(), W_OK) == 0 ? Status() : last_error();
  return ::access(host_directory(*host).c_str(), W_OK | X_OK) == 0 ? Status() : last_error();
}

bool absent(const Status& why) { return why.code() == ENOENT || why.code() == ENOTDIR; }

Status remove_host(const std::string& host) {
  if (::unlink(host.c_str()) != 0) return last_error();
  note_removed(host);
  return {};
}

Status truncate_host(const std::string& host, std::uint64_t length) {
  return ::truncate(host.c_str(), static_cast<off_t>(length)) == 0 ? Status() : last_error();
}

}  // namespace dos
