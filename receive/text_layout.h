// SPDX-License-Identifier: Apache-2.0
// The lines of a mail as the board shows them: joined where the mail was
// sent format=flowed, wrapped to the board's 79 columns, and bounded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace receive {

// The widest line the board shows whole.
constexpr std::size_t kColumns = 79;

// The text of a format=flowed body (LF-ended lines) as fixed lines: each
// line that ends in a blank is joined with the next of the same quotation
// depth, its blank deleted where the mail says DelSp=yes; a space-stuffed
// line loses its first blank; "-- " (the signature's opening) is never
// joined.  Quoted lines keep their ">" marks, followed by one blank.
std::string unflow(std::string_view text, bool delsp);

// Lines collected into a netmail text: each line ends in CR, a line longer
// than 79 columns is broken at its last blank within them (or at 79 when
// it has none; a quoted line's continuations keep its ">" marks), and the
// text never grows past `most` bytes: past them the rest of the mail is
// left out at a line end, and a last line tells how many bytes of it.
class TextBuilder {
 public:
  explicit TextBuilder(std::size_t most) : most_(most) {}

  // Appends bytes that need no wrapping (the kludge line).
  void raw(std::string_view bytes);
  // Appends one line (no line end in it), wrapped.
  void line(std::string_view text);
  // Appends every line of LF-ended text, wrapped; a last line without its
  // LF counts as a line.
  void lines(std::string_view text);

  // Counts `n` more bytes of the mail as left out.
  void leave_out(std::size_t n) { left_out_ += n; }

  // The text, ending with the line about what was left out when anything
  // was.
  std::string finish();

 private:
  void put(std::string_view piece);  // one line of at most 79 columns
  std::size_t most_;
  std::string text_;
  std::size_t left_out_ = 0;
};

// The most a text may reserve for the line that tells what was left out.
constexpr std::size_t kLeftOutRoom = 64;

}  // namespace receive
