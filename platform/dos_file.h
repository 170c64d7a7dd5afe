// SPDX-License-Identifier: Apache-2.0
// Files opened the way the board's DOS programs open them.
//
// Text mode reading drops every CR and ends the file at a Ctrl-Z; binary mode
// passes bytes unchanged.  Appending creates a missing file and puts every
// write at the end.  Every open goes through DOS path text (dos_path.h), and
// an existing file is always used under the name it has on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_identity.h"
#include "platform/status.h"

namespace dos {

enum class Mode { text, binary };

class SequentialReader;

// A read lease on a file open for reading: granted only while no process
// has the file open for writing, and while it holds, no writer gets at the
// file unseen.
// .. note:: On Linux it is F_SETLEASE: the system tells us (SIGIO) when a
//    process opens the file for writing while we hold it, broken() then
//    says so, and that opener waits until we give the lease up or the
//    system's lease-break-time has passed.  On Windows the file is open
//    denying write sharing for as long as it is open, so no writer can open
//    it at all: the lease holds until the file is closed and is never
//    broken; a writer that had it first shows as a sharing violation.
class [[nodiscard]] Lease {
 public:
  Lease(Lease&& other) noexcept : fd_(other.fd_), breaks_(other.breaks_) { other.fd_ = -1; }
  Lease& operator=(Lease&&) = delete;
  ~Lease() { (void)release(); }

  // Whether another process has opened the file for writing since the
  // lease was taken.
  bool broken() const;

  // Gives the lease up, before the file is closed: whether it held, unbroken,
  // until then.
  bool release();

 private:
  friend class File;
  Lease(int fd, long breaks) : fd_(fd), breaks_(breaks) {}
  int fd_;
  long breaks_;  // lease breaks noted in this process when it was taken
};

// An exclusive lock, held until the guard goes.
class [[nodiscard]] Lock {
 public:
  Lock(Lock&& other) noexcept : handle_(other.handle_), run_lock_(other.run_lock_) { other.handle_ = -1; }
  Lock& operator=(Lock&&) = delete;
  ~Lock();

 private:
  friend class File;
  friend Result<Lock> lock_directory_of(const char* file);
  Lock(std::intptr_t handle, bool run_lock) : handle_(handle), run_lock_(run_lock) {}
  // What holds the lock: the locked file's descriptor, or the run lock's
  // own handle.  .. note:: On Linux the run lock's is a descriptor of the
  // netmail directory; on Windows it is a HANDLE of its mutex.
  std::intptr_t handle_;
  bool run_lock_;  // the run lock (lock_directory_of), whose handle goes with it
};

class File {
 public:
  File(File&& other) noexcept;
  File& operator=(File&&) = delete;
  File(const File&) = delete;
  ~File();  // closes a file still open, as DOS does when a program ends

  // One byte, 0 to 255, or -1 at the end of the file or after a read
  // failure (kept in status()).  Once -1, always -1.  A binary file's bytes
  // come straight from the buffer.
  int get_byte() {
    if (mode_ == Mode::binary && pos_ < len_) return buf_[pos_++];
    return get_byte_slow();
  }

  // The bytes that follow in a binary file, as many as the buffer holds at
  // once: their count, and in `data` where they are, valid until the next
  // read.  0 at the end of the file or after a read failure.  They count
  // as read.
  std::size_t get_bytes(const unsigned char*& data);

  // One line the way the board reads its text files: the bytes up to and
  // including the next LF, never more than size - 1, then a NUL.  A read
  // that begins at the end stores nothing, leaves `line` as it was and
  // returns false.
  bool get_line(char* line, std::size_t size);

  // The first failure of a read or a write through the stream, or success.
  const Status& status() const { return status_; }

  // The host path actually opened.
  const std::string& host() const { return host_; }

  // Whether the file was opened with read access.
  bool readable() const { return readable_; }

  // Its length now, as the system knows it.
  Result<std::uint64_t> size() const;

  // Exactly `size` bytes at `offset`, past the stream (its place stays).
  Status read_at(std::uint64_t offset, void* into, std::size_t size) const;

  // Writes all of `data` at the file's end.
  Status write_all(std::string_view data);

  // Cuts the file to `length` bytes.
  Status truncate(std::uint64_t length);

  // Waits until what was written is on the disk.
  Status flush_to_disk();

  // Writes all of `data` at `offset` (a file of open_update()).
  Status write_at(std::uint64_t offset, std::string_view data);

  // The identity of the open file as it is now.
  Result<Identity> identity() const;

  // An exclusive lock on the file, shared with every program that locks it
  // the same way; waits for one held elsewhere.
  Result<Lock> lock();

  // A read lease on the file, opened for reading only: refused as
  // being_written() while a process has it open for writing, and otherwise
  // where the file system has no leases, the file is another user's or
  // leases are turned off; refused too until guard_leases() (process.h) has been
  // called.  The lease is given up before the file is closed.
  Result<Lease> lease();

  // Closes the file; a failure may be the last word on a write.
  Status close();

 private:
  friend Result<File> open_read(const char* dos_path, Mode mode);
  friend Result<File> open_host(const std::string& host, Mode mode);
  friend Result<File> standard_input();
  friend Result<File> open_regular(const char* dos_path, Mode mode);
  friend Result<File> open_append(const char* dos_path);
  friend Result<File> open_update(const char* dos_path);
  friend class SequentialReader;
  File(int fd, std::string host, Mode mode, bool readable);
  int get_byte_slow();
  bool refill();
  // One read of at most `size` bytes from the host: how many came (0 at the end).
  Result<std::size_t> read_some(void* into, std::size_t size);

  static constexpr std::size_t kBufferSize = 65536;

  int fd_ = -1;
  Mode mode_ = Mode::binary;
  bool readable_ = true;
  std::string host_;
  Status status_;
  bool eof_ = false;
  std::size_t pos_ = 0, len_ = 0;
  std::unique_ptr<unsigned char[]> buf_;  // made at the first read
};

// Opens an existing file for reading.  An open that finds nothing makes
// nothing: a scan tries tens of thousands of absent names.
Result<File> open_read(const char* dos_path, Mode mode);

// Opens the existing file that host path `host` names for reading, under
// that name as it is: no drive letter, no case-blind lookup (a file a
// person names on the command line).
Result<File> open_host(const std::string& host, Mode mode);

// Standard input, as a File of its own in binary mode: every byte as it
// comes, from a file, a pipe or a terminal.
// .. note:: On Windows the bytes come from the input's handle, past the C
//    runtime's text mode.
Result<File> standard_input();

// Opens an existing regular file for reading, and nothing else: a name
// that is a symlink is not followed, and a FIFO, a device or a directory is
// not read (nor waited for).  Those fail as not_regular().
Result<File> open_regular(const char* dos_path, Mode mode);

// Whether a failed open_regular() found something other than a regular file.
bool not_regular(const Status& why);

// Opens for appending, creating the file (named as written) when it is
// missing; for reading as well where the file's permissions allow.
Result<File> open_append(const char* dos_path);

// Opens for reading and writing at any offset, creating the file (named
// as written) when it is missing.
Result<File> open_update(const char* dos_path);

// Whether the file that DOS path text names could be appended to (or, when
// it is missing, created in its directory), by the permissions as they
// stand; nothing is opened.
Status may_append(const char* dos_path);

// Whether a refused File::lease() found the file open for writing.
bool being_written(const Status& why);

// Whether a failed open found no such file (or no such directory on the way).
bool absent(const Status& why);

// Deletes the very file that `host` names (as File::host() gives it).
Status remove_host(const std::string& host);

// Cuts the file that `host` names to `length` bytes.
Status truncate_host(const std::string& host, std::uint64_t length);

// Puts `bytes` in place of the file that DOS path text `dos_path` names,
// so that either the old file or the whole new one is on the disk, never a
// part: the bytes go to a new file beside it with the old one's
// permissions (or the usual ones) and its owner and group (where this
// process may give a file away; a plain user's save goes on without), reach
// the disk, and the new file is renamed over the old, whose directory is
// then flushed too.  An existing file keeps the name it has; a new one is
// named as written.  A symbolic link stays as it is: the file at the end of
// its chain of links (each taken relative to its own directory) is the one
// replaced, with the new file beside that one, or made when it is missing.
// On failure the old file is as it was, and no new file is left; the
// Status names the step that failed.  The one exception is the last step,
// the flush of the directory: its failure comes with the new file in place.
Status replace_file(const char* dos_path, std::string_view bytes);

}  // namespace dos
