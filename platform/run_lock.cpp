/*
 * Takes an exclusive flock, without waiting, on the directory of a DOS path's host file, and sorts
 * the outcome into taken, busy or none.
 */
#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_path.h"

namespace dos {

LockResult lock_directory_of(const char* file) {
  std::string host;
  if (!host_path(file, host)) return LockResult::none;
  const auto slash = host.rfind('/');
  // The slash is kept, so that "/1.MSG" gives "/" and not an empty name.
  const std::string dir = slash == std::string::npos ? "." : host.substr(0, slash + 1);
  int fd;
  do fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return LockResult::none;
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) return LockResult::taken;  // fd stays open: the lock is the run's
  // Saved first, since close() may overwrite errno.
  const int e = errno;
  ::close(fd);
  return e == EWOULDBLOCK ? LockResult::busy : LockResult::none;
}

}  // namespace dos
