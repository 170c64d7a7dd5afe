// SPDX-License-Identifier: Apache-2.0
#include "ptkview/record_reader.h"

namespace view {

dos::Result<bool> RecordReader::next(RawRecord& out) {
  out = RawRecord{};
  out.offset = offset_;
  // The first byte is the user number, whatever its value (a NUL there is
  // damage, but it is still the user byte, not the end of a record).
  const int user = get();
  if (user < 0) return file_.status().ok() ? dos::Result<bool>(false) : dos::Result<bool>(file_.status());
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
  if (!file_.status()) return file_.status();
  return true;
}

}  // namespace view
