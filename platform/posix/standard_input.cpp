// SPDX-License-Identifier: Apache-2.0
#include "platform/posix/standard_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/posix/io.h"

namespace dos {

// An unset, empty or relative TMPDIR is passed over: "spool" gives "/tmp", "/var/spool" is taken
// as it is.
std::string temporary_directory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && dir[0] == '/' ? dir : "/tmp";
}

namespace {

// A file no other program can open: O_TMPFILE where the file system has
// it, else a fresh name removed at once.
Result<posix::Descriptor> unnamed_file() {
  const std::string dir = temporary_directory();
  Result<posix::Descriptor> fd = posix::open_file(dir.c_str(), O_RDWR | O_TMPFILE | O_EXCL, 0600);
  if (fd) return fd;
  const int why = fd.status().code();
  if (why != EOPNOTSUPP && why != EISDIR && why != EINVAL) return Status(why, "cannot make a temporary file");
  std::string name = dir + "/.ptk-spool-XXXXXX";
  posix::Descriptor made(::mkostemp(name.data(), O_CLOEXEC));
  if (made.get() < 0) return last_error("cannot make a temporary file");
  ::unlink(name.c_str());
  return made;
}

}  // namespace

Result<int> spool_standard_input() {
  struct stat st;
  if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
    posix::Descriptor fd(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0));
    if (fd.get() < 0) return last_error("cannot read standard input");
    if (::lseek(fd.get(), 0, SEEK_SET) == 0) return fd.release();
  }
  Result<posix::Descriptor> spool = unnamed_file();
  if (!spool) return spool.status();
  char buffer[64 * 1024];
  for (;;) {
    const Result<std::size_t> n = posix::read_some(STDIN_FILENO, buffer, sizeof buffer);
    if (!n) return Status(n.status().code(), "cannot read standard input");
    if (*n == 0) break;
    if (const Status s = posix::write_whole(spool->get(), buffer, *n, "cannot write the temporary file"); !s) return s;
  }
  if (::lseek(spool->get(), 0, SEEK_SET) != 0) return last_error("cannot read the temporary file back");
  return spool->release();
}

}  // namespace dos
