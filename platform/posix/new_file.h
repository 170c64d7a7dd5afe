// SPDX-License-Identifier: Apache-2.0
// A file that appears in a directory whole or not at all, and never in place
// of another: it is written under a temporary name beside its final one,
// flushed to disk, then renamed to its final name by a rename that fails
// when that name is taken.  Readers of the directory never see half of it,
// and a crash after the rename loses nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/posix/descriptor.h"
#include "platform/status.h"

namespace dos {

class NewFile {
 public:
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&&) = delete;
  NewFile(const NewFile&) = delete;
  ~NewFile();  // removes the temporary file if it is still there

  // Writes `bytes` (the whole content) and flushes them to disk.
  Status write_and_flush(std::string_view bytes);

  // Gives the file the name DOS path text `dos_path` names, in the same
  // directory, in place of its temporary one; EEXIST when a file of that
  // name is there in any case of its letters (the case-blind lookup's
  // listing, then the rename itself, posix::rename_no_replace).
  Status name_as(const char* dos_path);

  // Flushes the directory after name_as(), so that the new name is on disk,
  // and removes the temporary name first where the rename had to leave it.
  Status finish();

  // The temporary file's host path.
  const std::string& host() const { return temp_; }

 private:
  friend Result<NewFile> create_new_file(const char* dos_dir, std::string_view tag);
  NewFile(posix::Descriptor fd, std::string temp, std::string dir)
      : fd_(std::move(fd)), temp_(std::move(temp)), dir_(std::move(dir)) {}
  posix::Descriptor fd_;
  std::string temp_, dir_;
  bool renamed_ = false;  // the temporary name is gone, moved to the final one
};

// Creates an empty temporary file in DOS directory text `dos_dir`, named
// ".TAG-PID-N.tmp" (hidden on the host, never n.MSG), readable as the
// umask allows.
Result<NewFile> create_new_file(const char* dos_dir, std::string_view tag);

// Removes the temporary files of create_new_file(dos_dir, tag) that a
// killed program left there, once they are `seconds` old: a program that is
// still writing one has made it moments ago.  Each one that cannot be
// removed is left for the next time.
void remove_stale_temporaries(const char* dos_dir, std::string_view tag, long seconds);

// Whether a failure is the host's "no room": a full disk or a quota.
bool no_room(const Status& why);

}  // namespace dos
