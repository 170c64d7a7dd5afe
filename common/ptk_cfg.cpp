#include "common/ptk_cfg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos_path.h"

namespace cfg {

const char* const kDefaults[kLines] = {
    "C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", "300", "You're BBS name HERE", "1024", "500",
};

dos::FilePtr open_cfg() { return dos::open_read(kFileName, dos::Mode::text); }

bool read_value(dos::File& f, char* value) { return dos::get_line(value, kValueSize, f); }

void cut_line_end(char* text) { text[std::strcspn(text, "\r\n")] = '\0'; }

namespace {

bool fail(std::string& why, const char* what) {
  why = std::string(what) + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool write_cfg(char* const values[kLines], std::string& why) {
  std::string bytes;
  for (std::size_t i = 0; i < kLines; ++i) {
    if (char* lf = std::strchr(values[i], '\n')) *lf = '\0';
    bytes += values[i];
    bytes += "\r\n";
  }

  // The name it has on disk, or PTK.CFG when there is none yet.
  std::string target = kFileName;
  std::string other;
  if (::access(target.c_str(), F_OK) != 0 && dos::case_match(target, other)) target = other;

  // The new file gets the old one's permissions, or the usual ones.
  mode_t mode;
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  char temp[] = "PTK.CFG.XXXXXX";
  const int fd = ::mkstemp(temp);
  if (fd < 0) return fail(why, "cannot create a new file in the current directory");
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      ::unlink(temp);
      errno = e;
      return fail(why, "cannot write the new file");
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
    const int e = errno;
    ::close(fd);
    ::unlink(temp);
    errno = e;
    return fail(why, "cannot write the new file");
  }
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(temp);
    errno = e;
    return fail(why, "cannot write the new file");
  }
  if (::rename(temp, target.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp);
    errno = e;
    return fail(why, "cannot replace the old file");
  }
  // The rename itself reaches the disk with the directory.
  const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace cfg
