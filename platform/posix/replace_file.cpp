// SPDX-License-Identifier: Apache-2.0
// A whole file put in place of another on Linux: the new bytes in a file
// beside the old one, on the disk, then renamed over it; a symbolic link
// stays a link and the file at the end of its chain is the one replaced.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/posix/io.h"

namespace dos {
namespace {

// The kernel gives up after as many links in a row.
constexpr int kMostLinks = 40;

// The file that `host` stands for: `host` itself unless it is a symbolic
// link, else the file at the end of the chain of links from it, each link's
// text taken relative to the link's own directory.  The end may be missing
// (a dangling link): the file is then to be made under that name.
Result<std::string> end_of_links(std::string host) {
  static constexpr char kFollowing[] = "cannot follow the link to it";
  for (int links = 0;; ++links) {
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0) {
      const Status why = last_error(kFollowing);
      if (why.code() == ENOENT) return host;
      return why;
    }
    if (!S_ISLNK(st.st_mode)) return host;
    if (links == kMostLinks) return Status(ELOOP, kFollowing);
    // The link's length as lstat gave it, and one more to see that the
    // text was not cut by a link changed in between.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    const ssize_t n = ::readlink(host.c_str(), text.data(), text.size());
    if (n < 0) return last_error(kFollowing);
    if (static_cast<std::size_t>(n) == text.size()) continue;  // grew: read it again
    if (n == 0) return Status(ENOENT, kFollowing);
    text.resize(static_cast<std::size_t>(n));
    const std::string dir = host_directory(host);
    host = text.front() == '/' || dir == "." ? text : (dir == "/" ? dir : dir + "/") + text;
  }
}

// What the new file takes over from the old one: its permissions and its
// owner and group; for a new name, the usual permissions and our own owner.
struct Keep {
  mode_t mode;
  bool owned;  // the old file is there, and uid and gid are its own
  uid_t uid;
  gid_t gid;
};

Keep keep_of(const std::string& target, mode_t mask) {
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) return {static_cast<mode_t>(st.st_mode & 07777), true, st.st_uid, st.st_gid};
  return {static_cast<mode_t>(0666 & ~mask), false, 0, 0};
}

mode_t current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Whether a refused change of owner or permissions is one a file system
// without them gives (a FAT disk, a share, a FUSE file system).
bool refused_by_the_file_system(const Status& why) {
  return why.code() == EPERM || why.code() == ENOSYS || why.code() == EOPNOTSUPP;
}

constexpr char kWriting[] = "cannot write the new file";

// Gives the new file the old one's owner and group, and then its
// permissions (a change of owner may clear the set-id bits), each only
// where the new file does not have them already: on a file system without
// owners every file has the same one, and the call is never made.  Only a
// privileged process may give a file away: a plain user's save goes on
// without (EPERM), under that user's name, as any editor's does.  A file
// system without permission bits shows the new file with other bits than
// it was made with (`made_with`): a refused change of them is no failure
// there, and one on a file system that keeps them is.
Status take_over(int fd, const Keep& keep, mode_t made_with) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return last_error(kWriting);
  const bool own_bits = (st.st_mode & 07777) == made_with;
  if (keep.owned && (st.st_uid != keep.uid || st.st_gid != keep.gid)) {
    if (::fchown(fd, keep.uid, keep.gid) != 0) {
      const Status why = last_error("cannot give the new file the old one's owner");
      if (why.code() != EPERM) return why;
    }
    if (::fstat(fd, &st) != 0) return last_error(kWriting);
  }
  if ((st.st_mode & 07777) == keep.mode || ::fchmod(fd, keep.mode) == 0) return {};
  const Status why = last_error(kWriting);
  return !own_bits && refused_by_the_file_system(why) ? Status() : why;
}

// Gives up the new file after `failure`: its name (the descriptor, if it
// is still open, closes with its owner).
Status abandon(const std::string& temp, Status failure) {
  ::unlink(temp.c_str());
  return failure;
}

}  // namespace

Status replace_file(const char* dos_path, std::string_view bytes) {
  Result<std::string> written = host_path(dos_path);
  if (!written) return Status(written.status().code(), "cannot find its directory");
  std::string found = *written;
  const bool fresh = !exact_then_case_blind(found, posix::exists);
  // A link stays a link: the file it leads to is the one replaced, in its
  // own directory, so that the rename stays inside one file system.
  const Result<std::string> end = end_of_links(found);
  if (!end) return end.status();
  const bool linked = *end != found;
  const std::string& target = *end;
  const mode_t mask = current_umask();
  const Keep keep = keep_of(target, mask);

  // The new file beside the one it replaces, named with six letters more
  // than the link's end, or than the name as written.
  std::string temp = (linked ? target : *written) + ".XXXXXX";
  posix::Descriptor fd(::mkstemp(temp.data()));  // made with 0600, less the umask
  if (fd.get() < 0)
    return last_error(host_directory(temp) == "." ? "cannot create a new file in the current directory"
                                                  : "cannot create a new file in its directory");
  if (Status s = posix::write_whole(fd.get(), bytes.data(), bytes.size(), kWriting); !s) return abandon(temp, s);
  if (Status s = take_over(fd.get(), keep, 0600 & ~mask); !s) return abandon(temp, s);
  if (::fsync(fd.get()) != 0) return abandon(temp, last_error(kWriting));
  if (Status s = fd.close(); !s) return abandon(temp, Status(s.code(), kWriting));
  const bool made = fresh || (linked && !keep.owned);  // a name new on the disk
  if (::rename(temp.c_str(), target.c_str()) != 0) return abandon(temp, last_error("cannot replace the old file"));
  if (made) note_created(target);
  // The rename itself reaches the disk with the directory.
  const Status flushed = posix::flush_directory(host_directory(target));
  return flushed ? flushed : Status(flushed.code(), "cannot flush its directory after the new file took its place");
}

}  // namespace dos
