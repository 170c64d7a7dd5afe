// SPDX-License-Identifier: Apache-2.0
// The system calls of the Linux back end, each retried when a signal cuts
// it short and each reporting its failure as a Status.  Only the files of
// platform/ include this.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/posix/descriptor.h"
#include "platform/status.h"

namespace dos::posix {

// Makes a system call again for as long as a signal cuts it short: the one
// place where EINTR is handled.  `call` returns -1 with errno set on failure.
template <class Call>
auto retry(Call call) -> decltype(call()) {
  decltype(call()) r;
  do r = call();
  while (r == -1 && errno == EINTR);
  return r;
}

// open(2) with O_CLOEXEC; the descriptor, or the failure.
Result<Descriptor> open_file(const char* path, int flags, mode_t mode = 0);

// Writes all `size` bytes, however many calls it takes.
Status write_whole(int fd, const void* data, std::size_t size, const char* step = nullptr);

// Writes all `size` bytes at `offset`, however many calls it takes.
Status write_whole_at(int fd, const void* data, std::size_t size, std::uint64_t offset, const char* step = nullptr);

// One read(2) of at most `size` bytes: how many came (0 at the end).
Result<std::size_t> read_some(int fd, void* into, std::size_t size);

// Exactly `size` bytes at `offset`; EIO when the file ends before them.
Status read_exact_at(int fd, void* into, std::size_t size, std::uint64_t offset);

// Whether `path` names anything, a link itself included (lstat(2)): 0, or
// the failure (ENOENT when nothing is there).
Result<int> exists(const std::string& path);

// close(2), whose failure may be the last word on a write.
Status close_fd(int fd);

// Gives the file `from` names the name `to` in the same directory, unless a
// file of that name is there (EEXIST): nothing is ever replaced, and of two
// programs that ask for one name only one gets it.  The name `from` goes
// with it; where the way taken left it as a second name of the file and it
// cannot be removed, the failure says so (old_name_left()).  Neither name is
// flushed to disk.  The way is the first the file system has of these:
// renameat2(2) with RENAME_NOREPLACE; a hard link, then the old name
// removed; the name made with O_CREAT | O_EXCL, empty, and the file renamed
// over it (docs/architecture.md says why each is safe beside a tosser's
// run).
Status rename_no_replace(const std::string& from, const std::string& to);

// Whether a failed rename_no_replace() gave the file its new name and only
// the old one is left beside it.
bool old_name_left(const Status& why);

// Flushes the entries of directory `dir` (a host path) to disk, so that a
// name just given or taken away is there after a crash.
Status flush_directory(const std::string& dir);

// Creates the file `host` of the board, opened with `flags` (O_RDWR and
// the like; the O_CREAT is this call's), or opens the one another run made
// first.  A file a run as root makes in the board belongs to the board: it
// takes the owner and group of its directory, so that the board's own
// user, who runs the later runs, may still write it; only the run that made
// it gives it away.  A plain user's file is that user's, as always.
Result<Descriptor> create_in_board(const std::string& host, int flags);

// Gives the file `fd` just made at `host` its directory's owner and group
// when this program runs as root (the rule of create_in_board()); nothing
// otherwise.
Status give_to_directory_owner(int fd, const std::string& host);

}  // namespace dos::posix
