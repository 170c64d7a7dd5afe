// SPDX-License-Identifier: Apache-2.0
// The byte stream of a file in DOS text or binary mode, the same on every
// host: the buffer, the text-mode rules and the line reads.  Opening,
// writing and the operations on whole files are the host's
// (posix/dos_file.cpp, windows/dos_file.cpp).
#include "platform/dos_file.h"

namespace dos {
namespace {

constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kCR = 0x0D;

}  // namespace

File::File(int fd, std::string host, Mode mode, bool readable)
    : fd_(fd), mode_(mode), readable_(readable), host_(std::move(host)) {}

File::File(File&& other) noexcept
    : fd_(other.fd_),
      mode_(other.mode_),
      readable_(other.readable_),
      host_(std::move(other.host_)),
      status_(other.status_),
      eof_(other.eof_),
      pos_(other.pos_),
      len_(other.len_),
      buf_(std::move(other.buf_)) {
  other.fd_ = -1;
}

bool File::refill() {
  if (eof_ || !status_) return false;
  if (!buf_) buf_.reset(new unsigned char[kBufferSize]);
  Result<std::size_t> n = read_some(buf_.get(), kBufferSize);
  if (!n) {
    status_ = n.status();
    return false;
  }
  if (*n == 0) {
    eof_ = true;
    return false;
  }
  pos_ = 0;
  len_ = *n;
  return true;
}

int File::get_byte_slow() {
  for (;;) {
    if (pos_ == len_ && !refill()) return -1;
    const unsigned char c = buf_[pos_++];
    if (mode_ == Mode::text) {
      if (c == kCR) continue;
      if (c == kCtrlZ) {
        eof_ = true;
        pos_ = len_;
        return -1;
      }
    }
    return c;
  }
}

std::size_t File::get_bytes(const unsigned char*& data) {
  if (mode_ != Mode::binary) return 0;
  if (pos_ == len_ && !refill()) return 0;
  data = buf_.get() + pos_;
  const std::size_t n = len_ - pos_;
  pos_ = len_;
  return n;
}

bool File::get_line(char* line, std::size_t size) {
  std::size_t n = 0;
  while (n + 1 < size) {
    const int c = get_byte();
    if (c < 0) break;
    line[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (n == 0) return false;
  line[n] = '\0';
  return true;
}

}  // namespace dos
