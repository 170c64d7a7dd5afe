// SPDX-License-Identifier: Apache-2.0
#include "send/email_text.h"

#include <vector>

namespace send {
namespace {

constexpr char kContinues = '\x01', kCentred = '\x02', kColour = '\x03', kOptional = '\x04', kEnd = '\x1A';
constexpr char kEscape = '\x1B';
constexpr std::string_view kReferences = "RReferences:";
constexpr std::string_view kReplyLine = "RE: ";

bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// Whether `line` is the "RE: TITLE" line the board puts first in a reply,
// for the reply titled `title` ("Re: TITLE", or TITLE itself when it began
// with "Re:" already).
bool reply_line(std::string_view line, std::string_view title) {
  if (!line.starts_with(kReplyLine)) return false;
  const std::string_view answered = line.substr(kReplyLine.size());
  return same_text(answered, title) || same_text("Re: " + std::string(answered), title);
}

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

// One body line as text: its codes gone, TAB kept.  The board's colour is
// ^C and a digit; an ANSI sequence (ESC [ ... and its final letter, as the
// board strips them) is a colour too.
std::string plain_line(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == static_cast<unsigned char>(kColour)) {
      ++i;  // and its colour
    } else if (c == static_cast<unsigned char>(kEscape) && i + 1 < line.size() && line[i + 1] == '[') {
      for (i += 2; i < line.size() && !letter(line[i]); ++i) {
      }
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
  e.title = without_controls(text.substr(0, second));
  if (second == std::string_view::npos) return e;
  text.remove_prefix(second + 1);

  const std::vector<std::string> lines = board_lines(text);
  if (!lines.empty()) e.sender_line = without_controls(lines[0]);
  if (lines.size() > 1) e.date_line = without_controls(lines[1]);
  bool opening = true;  // no line shown yet: where the board puts the reply's "RE:" line
  for (std::size_t n = 2; n < lines.size(); ++n) {  // after the sender and date lines
    std::string_view raw = lines[n];
    if (raw.size() >= 2 && raw[0] == kOptional && raw[1] >= '0' && raw[1] <= '9') {
      if (raw[1] == '0') {
        if (raw.substr(2).starts_with(kReferences)) e.references = trimmed(plain_line(raw.substr(2 + kReferences.size())));
        continue;  // never shown
      }
      raw.remove_prefix(2);
    }
    if (!raw.empty() && raw[0] == kCentred) raw.remove_prefix(1);
    const bool continues = !raw.empty() && raw.back() == kContinues && n + 1 < lines.size();
    std::string line = plain_line(raw);
    if (opening && reply_line(line, e.title)) {
      // The Subject says it; the empty line the board adds after it goes too.
      if (n + 1 < lines.size() && plain_line(lines[n + 1]).empty()) ++n;
      opening = false;
      continue;
    }
    opening = false;
    if (line != "-- ") {
      while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    if (!line.empty()) e.last_line = line;
    if (continues) line += ' ';
    if (line.starts_with(' ') || line.starts_with("From ")) line.insert(0, 1, ' ');  // space-stuffed
    e.body += line;
    e.body += '\n';
  }
  return e;
}

}  // namespace send
