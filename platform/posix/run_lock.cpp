// SPDX-License-Identifier: Apache-2.0
#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_path.h"
#include "platform/posix/io.h"

namespace dos {

Result<Lock> lock_directory_of(const char* file) {
  Result<std::string> host = host_path(file);
  if (!host) return host.status();
  Result<posix::Descriptor> fd = posix::open_file(host_directory(*host).c_str(), O_RDONLY | O_DIRECTORY);
  if (!fd) return fd.status();
  if (posix::retry([&] { return ::flock(fd->get(), LOCK_EX | LOCK_NB); }) != 0) return last_error();
  return Lock(fd->release(), true);
}

bool held_elsewhere(const Status& failure) { return failure.code() == EWOULDBLOCK; }

}  // namespace dos
