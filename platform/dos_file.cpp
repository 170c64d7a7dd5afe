// DOS-style file access on the host: text and binary reading, appending,
// deletion, each through case-blind DOS path text.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_path.h"

namespace dos {
namespace {

constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kCR = 0x0D;

// Opens `dos_path` with `flags`; when the exact name is absent, the same name
// in another case.  `host` receives the path that was opened.
int open_existing(const char* dos_path, int flags, std::string& host) {
  if (!host_path(dos_path, host)) return -1;
  int fd;
  do fd = ::open(host.c_str(), flags | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0 || errno != ENOENT) return fd;
  std::string other;
  if (!case_match(host, other)) {
    errno = ENOENT;
    return -1;
  }
  host = other;
  do fd = ::open(host.c_str(), flags | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

bool refill(File& f) {
  if (f.eof || f.error) return false;
  ssize_t n;
  do n = ::read(f.fd, f.buf, sizeof f.buf);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    f.error = true;
    f.err = errno;
    return false;
  }
  if (n == 0) {
    f.eof = true;
    return false;
  }
  f.pos = 0;
  f.len = static_cast<std::size_t>(n);
  return true;
}

// A File for the open `fd`.  Its buffer is left as it is: reads fill it.
// Made only once the open has worked, since most opens of a scan fail.
FilePtr opened(int fd, std::string& host, Mode mode) {
  FilePtr f(new File);
  f->fd = fd;
  f->host = std::move(host);
  f->mode = mode;
  return f;
}

}  // namespace

FilePtr open_read(const char* dos_path, Mode mode) {
  std::string host;
  const int fd = open_existing(dos_path, O_RDONLY, host);
  if (fd < 0) return nullptr;
  return opened(fd, host, mode);
}

FilePtr open_append(const char* dos_path) {
  std::string host;
  // Read access too, so the end of the file can be looked at before writing;
  // a file we may write but not read is still appended to.
  int fd = open_existing(dos_path, O_RDWR | O_APPEND, host);
  if (fd < 0 && errno == EACCES) fd = open_existing(dos_path, O_WRONLY | O_APPEND, host);
  if (fd < 0 && errno == ENOENT && !host.empty()) {
    // Neither the exact name nor another case of it: create it as written.
    do fd = ::open(host.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) note_created(host);
  }
  if (fd < 0) return nullptr;
  return opened(fd, host, Mode::binary);
}

int get_byte_slow(File& f) {
  for (;;) {
    if (f.eof || f.error) return -1;
    if (f.pos == f.len && !refill(f)) return -1;
    const unsigned char c = f.buf[f.pos++];
    if (f.mode == Mode::text) {
      if (c == kCR) continue;
      if (c == kCtrlZ) {
        f.eof = true;
        return -1;
      }
    }
    return c;
  }
}

std::size_t get_bytes(File& f, const unsigned char*& data) {
  if (f.mode != Mode::binary || f.eof || f.error) return 0;
  if (f.pos == f.len && !refill(f)) return 0;
  data = f.buf + f.pos;
  const std::size_t n = f.len - f.pos;
  f.pos = f.len;
  return n;
}

bool get_line(char* line, std::size_t size, File& f) {
  std::size_t n = 0;
  while (n + 1 < size) {
    const int c = get_byte(f);
    if (c < 0) break;
    line[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (n == 0) return false;
  line[n] = '\0';
  return true;
}

bool write_all(File& f, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(f.fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      f.error = true;
      f.err = errno;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

File::~File() {
  if (fd >= 0) ::close(fd);
}

bool close(FilePtr& f) {
  if (!f) return true;
  const int fd = f->fd;
  f->fd = -1;
  f.reset();
  return fd < 0 || ::close(fd) == 0;
}

bool remove_host(const std::string& host) {
  if (::unlink(host.c_str()) != 0) return false;
  note_removed(host);
  return true;
}

}  // namespace dos
