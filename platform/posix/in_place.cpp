// SPDX-License-Identifier: Apache-2.0
#include "platform/posix/in_place.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_path.h"
#include "platform/posix/io.h"

namespace dos {
namespace {

// Opens `host` with `flags`, hands the descriptor to `change`, flushes and
// closes it.
template <class Change>
Status changed(const std::string& host, int flags, Change change, const char* step) {
  Result<posix::Descriptor> fd = posix::open_file(host.c_str(), flags, 0666);
  if (!fd) return Status(fd.status().code(), step);
  if (const Status s = change(fd->get()); !s) return s;
  if (posix::retry([&] { return ::fsync(fd->get()); }) != 0) return last_error("cannot flush the file to disk");
  return fd->close();
}

}  // namespace

Status rename_no_replace(const std::string& from, const std::string& to) {
  if (const Status s = posix::rename_no_replace(from, to); !s) return s;
  note_removed(from);
  note_created(to);
  return posix::flush_directory(host_directory(to));
}

Status write_at(const std::string& host, std::uint64_t offset, std::string_view bytes) {
  return changed(
      host, O_WRONLY,
      [&](int fd) { return posix::write_whole_at(fd, bytes.data(), bytes.size(), offset, "cannot write the file"); },
      "cannot open the file to write it");
}

Status cut_to(const std::string& host, std::uint64_t length) {
  return changed(
      host, O_WRONLY,
      [&](int fd) {
        return posix::retry([&] { return ::ftruncate(fd, static_cast<off_t>(length)); }) == 0
                   ? Status()
                   : last_error("cannot shorten the file");
      },
      "cannot open the file to shorten it");
}

}  // namespace dos
