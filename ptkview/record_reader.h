// SPDX-License-Identifier: Apache-2.0
// Reads INTERNET.DAT one delivery record at a time: a user-number byte, text
// without NUL, one NUL.  Only the record at hand is held in memory, however
// long the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos_file.h"

namespace view {

// A delivery record as INTERNET.DAT holds it.
struct Record {
  unsigned user = 0;
  std::string text;  // between the user byte and the NUL
};

struct RawRecord {
  Record record;       // the user byte and the text before the NUL
  std::uint64_t offset = 0;   // where the user byte stands in the file
  std::uint64_t length = 0;   // bytes in the file, the NUL included
  bool terminated = false;    // false: the file ends inside this record
};

class RecordReader {
 public:
  // Reads `file`, opened in binary mode, from where it stands.
  explicit RecordReader(dos::File& file) : file_(file) {}

  // The next record, whole or cut off by the end of the file, into `out`:
  // true, or false at the end of the file.  Fails when a read fails.
  dos::Result<bool> next(RawRecord& out);
  std::uint64_t bytes_read() const { return offset_; }

 private:
  // The next byte of the file, or -1 at its end or on a failed read (kept
  // in the file's status(), as a stream keeps it).
  int get() {
    const int c = file_.get_byte();
    if (c >= 0) ++offset_;
    return c;
  }

  dos::File& file_;
  std::uint64_t offset_ = 0;  // file offset of the next byte
};

}  // namespace view
