// SPDX-License-Identifier: Apache-2.0
#include "platform/posix/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "platform/posix/io.h"

namespace dos {

NewFile::NewFile(NewFile&& other) noexcept
    : fd_(std::move(other.fd_)), temp_(std::move(other.temp_)), dir_(std::move(other.dir_)), renamed_(other.renamed_) {
  other.temp_.clear();
}

NewFile::~NewFile() {
  fd_ = posix::Descriptor();
  if (!temp_.empty() && !renamed_) ::unlink(temp_.c_str());
}

Status NewFile::write_and_flush(std::string_view bytes) {
  if (const Status s = posix::write_whole(fd_.get(), bytes.data(), bytes.size(), "cannot write the new file"); !s)
    return s;
  if (posix::retry([&] { return ::fsync(fd_.get()); }) != 0) return last_error("cannot flush the new file to disk");
  const Status closed = fd_.close();
  return closed ? closed : Status(closed.code(), "cannot close the new file");
}

Status NewFile::name_as(const char* dos_path) {
  Result<std::string> target = host_path(dos_path);
  if (!target) return target.status();
  // The listing sees a name taken in another case of its letters, which a
  // rename on a case-sensitive file system would not.
  if (case_match(*target)) return Status(EEXIST);
  const Status named = posix::rename_no_replace(temp_, *target);
  if (!named && !posix::old_name_left(named)) return Status(named.code(), "cannot name the new file");
  renamed_ = named.ok();  // else finish() takes the temporary name away
  note_created(*target);
  return {};
}

Status NewFile::finish() {
  if (!renamed_) {
    if (::unlink(temp_.c_str()) != 0) return last_error("cannot remove the temporary file");
    renamed_ = true;
  }
  return posix::flush_directory(dir_);
}

Result<NewFile> create_new_file(const char* dos_dir, std::string_view tag) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        std::string(dos_dir) + "." + std::string(tag) + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp";
    Result<std::string> temp = host_path(name.c_str());
    if (!temp) return Status(temp.status().code(), "cannot find the directory");
    Result<posix::Descriptor> fd = posix::open_file(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd) {
      // Made by a run as root, it is the board's all the same.
      if (const Status owned = posix::give_to_directory_owner(fd->get(), *temp); !owned) {
        *fd = posix::Descriptor();
        ::unlink(temp->c_str());
        return owned;
      }
      return NewFile(std::move(*fd), *temp, host_directory(*temp));
    }
    if (fd.status().code() != EEXIST) return Status(fd.status().code(), "cannot create a new file in the directory");
  }
  return Status(EEXIST, "cannot find a free temporary name in the directory");
}

void remove_stale_temporaries(const char* dos_dir, std::string_view tag, long seconds) {
  const Result<std::vector<std::string>> names = directory_names(dos_dir);
  if (!names) return;
  const std::string prefix = "." + std::string(tag) + "-";
  const std::time_t now = std::time(nullptr);
  for (const std::string& name : *names) {
    if (!name.starts_with(prefix) || !name.ends_with(".tmp")) continue;
    const Result<std::string> host = host_path((std::string(dos_dir) + name).c_str());
    struct stat st;
    // lstat does not follow a symbolic link, so a link with a matching name is skipped as not
    // regular.
    if (!host || ::lstat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // With `seconds` 3600 a file aged 3599 s stays and one aged 3600 s goes.
    if (now - st.st_mtime < seconds) continue;
    // The loop runs over a copy of the names, so dropping the entry from the listing does not
    // disturb it.
    if (::unlink(host->c_str()) == 0) note_removed(*host);
  }
}

// True for a full disk and for a user's exhausted quota alike.
bool no_room(const Status& why) { return why.code() == ENOSPC || why.code() == EDQUOT; }

}  // namespace dos
