// SPDX-License-Identifier: Apache-2.0
#include "platform/posix/io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace dos {

Status last_error(const char* step) { return Status(errno, step); }

// Every failure on Linux has its errno value: this is never asked.
std::string Status::host_words(unsigned long host_code) { return std::strerror(static_cast<int>(host_code)); }

namespace posix {

Status Descriptor::close() {
  const int fd = release();
  return fd < 0 ? Status() : close_fd(fd);
}

void Descriptor::drop() {
  if (fd_ >= 0) (void)close_fd(release());
}

Result<Descriptor> open_file(const char* path, int flags, mode_t mode) {
  const int fd = retry([&] { return ::open(path, flags | O_CLOEXEC, mode); });
  if (fd < 0) return last_error();
  return Descriptor(fd);
}

Status write_whole(int fd, const void* data, std::size_t size, const char* step) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = retry([&] { return ::write(fd, p, size); });
    if (n < 0) return last_error(step);
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

Status write_whole_at(int fd, const void* data, std::size_t size, std::uint64_t offset, const char* step) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = retry([&] { return ::pwrite(fd, p, size, static_cast<off_t>(offset)); });
    if (n < 0) return last_error(step);
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return {};
}

Result<std::size_t> read_some(int fd, void* into, std::size_t size) {
  const ssize_t n = retry([&] { return ::read(fd, into, size); });
  if (n < 0) return last_error();
  return static_cast<std::size_t>(n);
}

Status read_exact_at(int fd, void* into, std::size_t size, std::uint64_t offset) {
  auto* p = static_cast<unsigned char*>(into);
  while (size > 0) {
    const ssize_t got = retry([&] { return ::pread(fd, p, size, static_cast<off_t>(offset)); });
    if (got < 0) return last_error();
    if (got == 0) return Status(EIO);  // the file was cut while we read it
    p += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return {};
}

Status close_fd(int fd) {
  // A close cut short by a signal has closed the descriptor all the same
  // on Linux: it is never tried again.
  if (::close(fd) != 0 && errno != EINTR) return last_error();
  return {};
}

namespace {
constexpr char kRenaming[] = "cannot rename the file";
constexpr char kOldName[] = "cannot remove the old name";
}  // namespace

Status rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return last_error(kRenaming);
  // A file system without the flag: a link, which refuses a taken name,
  // then the old name goes.
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) != 0) return last_error(kOldName);
    return {};
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return last_error(kRenaming);
  // Nor links (a FAT disk, a share, WSL's view of Windows' drives): the name
  // is taken by making it, empty, which fails wherever it is there already,
  // and the file is then renamed over that empty file, which is ours.  A
  // reader finds the empty file or the whole one under the name, never a
  // part of it.
  Result<Descriptor> taken = open_file(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (!taken) return Status(taken.status().code(), kRenaming);
  Status s = taken->close();
  if (s && ::rename(from.c_str(), to.c_str()) != 0) s = last_error(kRenaming);
  if (s) return {};
  ::unlink(to.c_str());
  return Status(s.code(), kRenaming);
}

bool old_name_left(const Status& why) { return why.step() == kOldName; }

Status flush_directory(const std::string& dir) {
  Result<Descriptor> d = open_file(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (!d) return Status(d.status().code(), "cannot open the directory to flush it");
  if (retry([&] { return ::fsync(d->get()); }) != 0) return last_error("cannot flush the directory");
  return d->close();
}

Status give_to_directory_owner(int fd, const std::string& host) {
  if (::geteuid() != 0) return {};
  struct stat dir;
  if (::stat(host_directory(host).c_str(), &dir) != 0) return last_error("cannot give it its directory's owner");
  // A board of root's own needs no change, and a sandbox that forbids
  // changing owners (the systemd unit's) never sees the call then.
  struct stat file;
  if (::fstat(fd, &file) != 0) return last_error("cannot give it its directory's owner");
  if (file.st_uid == dir.st_uid && file.st_gid == dir.st_gid) return {};
  if (::fchown(fd, dir.st_uid, dir.st_gid) != 0) return last_error("cannot give it its directory's owner");
  return {};
}

Result<Descriptor> create_in_board(const std::string& host, int flags) {
  Result<Descriptor> fd = open_file(host.c_str(), flags | O_CREAT | O_EXCL, 0666);
  if (!fd && fd.status().code() == EEXIST) return open_file(host.c_str(), flags, 0);
  if (!fd) return fd;
  note_created(host);
  if (const Status owned = give_to_directory_owner(fd->get(), host); !owned) {
    *fd = Descriptor();
    (void)remove_host(host);
    return owned;
  }
  return fd;
}

Result<int> exists(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return last_error();
  return 0;
}

}  // namespace posix
}  // namespace dos
