// SPDX-License-Identifier: Apache-2.0
// Plain models of the rules the fuzz targets check, written from the rules
// themselves and not from the code under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Bytes one read of a PTK.CFG line takes at most (a value is 80 bytes).
constexpr std::size_t kMostPerRead = 79;

// The line rule of PTK.CFG, on the bytes a reader sees (text_mode_view).
struct LineModel {
  std::string view;
  std::size_t at = 0;  // where the next read begins

  // One read: up to and including the next LF, never more than 79 bytes,
  // into `stored`; at the end of the file nothing, and false.  `whole`: a
  // read that took 79 bytes without meeting the LF drops the rest of that
  // line, as setup reads.
  bool read(std::string& stored, bool whole);
};

// Stored bytes as a text: up to the first NUL.
std::string c_text(const std::string& stored);

// A decimal number as PTK reads it from a line of PTK.CFG or an addressee:
// leading 0x09-0x0D and blanks skipped, one sign directly before the digits,
// digits up to the first other byte, the text ending at its first NUL; the
// signed value reduced modulo 65536 into -32768..32767.
std::int16_t decimal_model(const std::string& text);

// What a reader in DOS text mode sees of a file: every CR dropped, and the
// file ended at its first Ctrl-Z.
std::string text_mode_view(const std::string& file);

// A-Z to a-z; every other byte as it is.
std::string lower_az(std::string text);

// A fixed-width text field: up to its first NUL, never beyond `width`.
std::string field_model(const std::string& bytes, std::size_t at, std::size_t width);

// The text held in a buffer of `size` bytes: up to its first NUL.  Aborts when
// the buffer holds no NUL at all.
std::string held_text(const char* buffer, std::size_t size);

}  // namespace fuzz
