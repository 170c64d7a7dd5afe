// SPDX-License-Identifier: Apache-2.0
#include "fuzz/models.h"

#include "fuzz/check.h"

namespace fuzz {

bool LineModel::read(std::string& stored, bool whole) {
  if (at == view.size()) return false;
  std::size_t n = 0;
  while (n < kMostPerRead && at + n < view.size())
    if (view[at + n++] == '\n') break;
  stored = view.substr(at, n);
  at += n;
  // A line of 78 bytes and its LF also takes 79 bytes but is complete, so the last byte is tested
  // too. With 79 bytes and then the LF, the find starts at that LF and only it is dropped.
  if (whole && n == kMostPerRead && stored.back() != '\n') {
    const std::size_t lf = view.find('\n', at);
    at = lf == std::string::npos ? view.size() : lf + 1;
  }
  return true;
}

std::string c_text(const std::string& stored) { return stored.substr(0, stored.find('\0')); }

std::int16_t decimal_model(const std::string& full) {
  const std::string text = full.substr(0, full.find('\0'));
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool minus = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';
  // The remainder before each step is at most 65535, so the step reaches at most 655359 and no run
  // of digits can overflow.
  unsigned long rest = 0;  // the value modulo 65536, kept small all along
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    rest = (rest * 10 + static_cast<unsigned long>(text[i] - '0')) % 65536;
  // The outer remainder keeps minus zero at 0 instead of 65536. For "-40000" rest becomes 25536,
  // which is the result; "40000" without the sign gives -25536.
  if (minus) rest = (65536 - rest) % 65536;
  const long value = rest >= 32768 ? static_cast<long>(rest) - 65536 : static_cast<long>(rest);
  return static_cast<std::int16_t>(value);
}

std::string text_mode_view(const std::string& file) {
  std::string view;
  for (const char c : file) {
    if (c == '\x1A') break;
    if (c != '\r') view += c;
  }
  return view;
}

std::string lower_az(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// `at` may equal the size of `bytes`, giving an empty field; beyond it substr throws.
std::string field_model(const std::string& bytes, std::size_t at, std::size_t width) {
  std::string f = bytes.substr(at, width);
  return f.substr(0, f.find('\0'));
}

std::string held_text(const char* buffer, std::size_t size) {
  std::size_t n = 0;
  while (n < size && buffer[n] != '\0') ++n;
  // The scan stops at `size` without reading past the buffer, so n == size means no NUL was found.
  FUZZ_CHECK(n < size, "a text buffer of " + std::to_string(size) + " bytes holds no NUL");
  return std::string(buffer, n);
}

}  // namespace fuzz
