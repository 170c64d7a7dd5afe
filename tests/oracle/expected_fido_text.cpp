// SPDX-License-Identifier: Apache-2.0
#include "tests/oracle/expected_fido_text.h"

#include <vector>

#include "tests/oracle/expected_record.h"

namespace oracle {
namespace {

// Works out in three passes the text a FidoNet message should leave in its record: cut the bytes
// into lines, drop the control lines while noting the character set, then convert what is left.
// fido_text runs the passes; set_named, with the help of upper, reduces the named set to one of
// three treatments of bytes from 0x80 up.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

enum class Set { as_is, ascii, other };

// Needs a line that begins with the six-byte prefix, as reading starts at offset 6. Nothing after
// it gives an empty name, and so as_is.
Set set_named(const std::string& line) {
  // "\x01" "CHRS:" then blanks, then the name up to the next blank.
  std::size_t i = 6;
  while (i < line.size() && line[i] == ' ') ++i;
  std::string name;
  while (i < line.size() && line[i] != ' ') name += line[i++];
  name = upper(name);
  if (name == "ASCII") return Set::ascii;
  for (const char* n : {"LATIN-1", "LATIN-2", "LATIN-5", "LATIN-9", "CP850", "CP852", "CP865", "CP866", "CP1250",
                        "CP1251", "CP1252", "CP10000", "MAC", "KOI8-R", "KOI8-U", "+7_FIDO", "UTF-8"})
    if (name == n) return Set::other;
  return Set::as_is;
}

}  // namespace

std::optional<std::string> fido_text(const std::string& message) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // a line has begun that no line end has closed
  for (std::size_t i = 0; i < message.size() && message[i] != '\0'; ++i) {
    const char c = message[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      // "a\r\nb" makes two lines, but "a\n\rb" three, the middle one empty.
      if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') ++i;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);

  Set set = Set::as_is;
  bool named = false;
  std::vector<std::string> kept;
  for (const std::string& l : lines) {
    if (!named && l.rfind("\x01" "CHRS:", 0) == 0) {
      set = set_named(l);
      named = true;
    }
    if ((!l.empty() && l[0] == '\x01') || l.rfind("SEEN-BY:", 0) == 0) continue;
    kept.push_back(l);
  }
  while (!kept.empty() && kept.back().empty()) kept.pop_back();

  std::string out;
  for (std::string l : kept) {
    for (char& c : l) {
      if (static_cast<unsigned char>(c) < 0x80) continue;
      // High bytes in dropped lines never get here, so they cannot make the result nullopt.
      if (set == Set::other) return std::nullopt;
      if (set == Set::ascii) c = '?';
    }
    out += converted_text(l + "\r");
  }
  return out;
}

}  // namespace oracle
