// SPDX-License-Identifier: Apache-2.0
// Composing the delivery record of a message and appending it to
// INTERNET.DAT (its layout: common/delivery_record.h).
//
// In the message text a CR gains an LF after it, a NUL or 0x01 becomes an
// LF, every other byte stays; the result lands in DOS text mode, like the
// record's other pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/dos_file.h"
#include "platform/status.h"
#include "ptk/fido_text.h"

namespace ptk {

// Appends the record bytes of `n` bytes of message text to `rec`.
void convert_text(std::string& rec, const unsigned char* text, std::size_t n);

// The bytes of one whole record for user `unum` and sender `from`, with
// the message text read from `in`, which stands at byte 190, and carried
// as `mode` says (ptk/fido_text.h for a FidoNet tosser's).  Fails when
// reading the message fails other than at its end (in.status() then).
dos::Result<std::string> compose_record(dos::File& in, std::int16_t unum, const char* from,
                                        TextMode mode = TextMode::gateway);

// Appends the record `rec` to INTERNET.DAT, open in `out`, with one write,
// flushed to disk; the caller holds INTERNET.DAT's lock (out.lock()), so
// that runs delivering into one data directory take turns.  A piece of a
// record a stopped run left at the end is cut off first.  A record that
// cannot be written whole is cut off again, so INTERNET.DAT keeps its
// length from before.  Right before the write, `noted` is told where the
// record will begin; when it fails, nothing is written and its failure is
// the result's.  Prints nothing: the caller tells what was cut and what
// failed.
struct Appended {
  std::uint64_t cut = 0;             // bytes of a stopped run's piece cut off the end, even when the append failed
  dos::Result<std::uint64_t> start;  // where the record begins, or why it is not in INTERNET.DAT
};
Appended putRecord(dos::File& out, const std::string& rec, const std::function<dos::Status(std::uint64_t start)>& noted);

// Takes the record that begins at `start` back out of INTERNET.DAT, open
// in `out` (its lock still held), and waits until that is on the disk.
dos::Status take_back(dos::File& out, std::uint64_t start);

}  // namespace ptk
