// SPDX-License-Identifier: Apache-2.0
#include "ptkview/record_reader.h"

#include <unistd.h>

#include <cerrno>

namespace view {

int RecordReader::get() {
  if (pos_ == len_) {
    if (ended_) return -1;
    ssize_t n;
    do n = ::read(fd_, buf_, sizeof buf_);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      ended_ = true;
      if (n < 0) failed_ = dos::Status(errno);
      return -1;
    }
    pos_ = 0;
    len_ = static_cast<std::size_t>(n);
  }
  ++offset_;
  return buf_[pos_++];
}

dos::Result<bool> RecordReader::next(RawRecord& out) {
  out = RawRecord{};
  out.offset = offset_;
  // The first byte is the user number, whatever its value (a NUL there is
  // damage, but it is still the user byte, not the end of a record).
  const int user = get();
  if (user < 0) return failed_.ok() ? dos::Result<bool>(false) : dos::Result<bool>(failed_);
  out.record.user = static_cast<unsigned>(user);
  for (int c = get(); c >= 0; c = get()) {
    if (c == 0) {
      out.terminated = true;
      break;
    }
    out.record.text += static_cast<char>(c);
  }
  out.length = offset_ - out.offset;
  // A read that failed inside a record leaves it unfinished: that is no
  // damage of the file, so the caller reports the error instead.
  if (!failed_) return failed_;
  return true;
}

}  // namespace view
