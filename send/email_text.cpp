// SPDX-License-Identifier: Apache-2.0
#include "send/email_text.h"

#include <vector>

namespace send {
namespace {

// Splits a mail packet's text at its first two NULs into address, title and the rest, then
// rebuilds the rest line by line as flowed plain text. The rest is cut into raw lines first,
// because the codes at a line's start and end must be read before plain_line drops them. The bytes
// stay in the board's character set throughout.
constexpr char kContinues = '\x01', kCentred = '\x02', kColour = '\x03', kOptional = '\x04', kEnd = '\x1A';
constexpr std::string_view kReferences = "RReferences:";

bool control(unsigned char c) { return c < 32 || c == 127; }

// The text's lines: each ends at CR or NUL, LF is ignored, ^Z ends all.
std::vector<std::string> board_lines(std::string_view text) {
  if (const auto end = text.find(kEnd); end != std::string_view::npos) text = text.substr(0, end);
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  // There is one line from the start, so back() is valid even for empty text. "a\r\nb\r" gives
  // "a", "b" and an empty third, dropped below; "a\r\r" keeps one blank line.
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\r' || c == '\0') {
      lines.emplace_back();
    } else if (c != '\n') {
      lines.back() += c;
    }
  }
  if (lines.back().empty()) lines.pop_back();  // the end of the last line
  return lines;
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// One body line as text: its codes gone, TAB kept.
std::string plain_line(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == static_cast<unsigned char>(kColour)) {
      // A colour code as the last byte only moves i past the end, which stops the loop.
      ++i;  // and its colour
    } else if (c == '\t' || !control(c)) {
      out += line[i];
    }
  }
  return out;
}

}  // namespace

std::string without_controls(std::string_view text) {
  std::string out = plain_line(text);
  std::erase(out, '\t');
  return out;
}

EmailText read_email_text(std::string_view text) {
  EmailText e;
  const auto first = text.find('\0');
  if (first == std::string_view::npos) return e;
  e.has_address = true;
  e.to_address = std::string(text.substr(0, first));
  text.remove_prefix(first + 1);
  const auto second = text.find('\0');
  // Without a second NUL the whole remainder is the title, and the body stays empty.
  e.title = without_controls(text.substr(0, second));
  if (second == std::string_view::npos) return e;
  text.remove_prefix(second + 1);

  const std::vector<std::string> lines = board_lines(text);
  for (std::size_t n = 2; n < lines.size(); ++n) {  // after the sender and date lines
    std::string_view raw = lines[n];
    // The optional-line code is taken off before the centring code is looked for, so a line
    // carrying both in that order loses both.
    if (raw.size() >= 2 && raw[0] == kOptional && raw[1] >= '0' && raw[1] <= '9') {
      if (raw[1] == '0') {
        if (raw.substr(2).starts_with(kReferences)) e.references = trimmed(plain_line(raw.substr(2 + kReferences.size())));
        continue;  // never shown
      }
      raw.remove_prefix(2);
    }
    if (!raw.empty() && raw[0] == kCentred) raw.remove_prefix(1);
    // Tested on the raw line, since plain_line removes the ^A. The last line has nothing to go on
    // into, so its ^A counts for nothing.
    const bool continues = !raw.empty() && raw.back() == kContinues && n + 1 < lines.size();
    std::string line = plain_line(raw);
    if (line != "-- ") {
      while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    // Added after the trimming, which would take it away again: "Hello  ^A" becomes "Hello" and
    // then "Hello ".
    if (continues) line += ' ';
    if (line.starts_with(' ') || line.starts_with("From ")) line.insert(0, 1, ' ');  // space-stuffed
    e.body += line;
    e.body += '\n';
  }
  return e;
}

}  // namespace send
