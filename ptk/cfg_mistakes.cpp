// SPDX-License-Identifier: Apache-2.0
#include "ptk/cfg_mistakes.h"

#include <cstdint>

#include "common/cfg_refusal.h"
#include "common/decimal.h"
#include "common/ptk_cfg.h"

namespace ptk {
namespace {

// The six values in file order, as a sentence names them.
constexpr const char* kNames[cfg::kLines] = {
    "the netmail directory", "the data directory",     "the maximum search threshold",
    "the BBS name",          "the user record length", "the maximum number of users",
};
// Which values are numbers and, below, which are directories. Both tables are indexed like kNames,
// so a change in the order of one must be made in all three.
constexpr bool kNumber[cfg::kLines] = {false, false, true, false, true, true};
constexpr bool kDirectory[cfg::kLines] = {true, true, false, false, false, false};
constexpr std::size_t kLongest = cfg::kValueSize - 1;  // the bytes one read takes

// The characters C's isspace takes in the "C" locale: the space, and tab through CR, which takes
// in LF, VT and FF.
bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// What reading `text` (one line, its LF cut) as a number does that the
// line does not show.
std::string number_mistake(const std::string& name, const std::string& text) {
  // Walks over leading blanks, one sign and the digits, so that `at` ends where the number does;
  // what lies beyond it is what the line shows and the number leaves out.
  std::size_t at = 0;
  while (at < text.size() && blank(text[at])) ++at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t digits = at;
  // The sum stops growing once it reaches 1000000, so it stays below 10000000 however many digits
  // follow; the next loop only steps over the others.
  std::int64_t value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 1000000) value = value * 10 + (text[at++] - '0');
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  const std::int16_t read = decimal::to_int16(text.c_str());
  if (at == digits) return name + " " + quoted(text) + " has no digits where a run reads them: it is read as 0";
  // Spaces alone after the digits are not told. For "3OO" the digits end at 1, and the rest quoted
  // is "OO".
  const std::string rest = text.substr(at);
  if (rest.find_first_not_of(' ') != std::string::npos)
    return name + " " + quoted(text) + " is read as " + std::to_string(read) + ": the number ends before " +
           quoted(rest);
  if (value > 32767)
    return name + " " + quoted(text) + " is read as " + std::to_string(read) + ": a number holds 16 bits";
  return {};
}

std::string directory_mistake(const std::string& name, const std::string& text) {
  // Nothing is told of an empty or all-blank value, of one without trailing blanks, or of one
  // whose last other character is no separator. For "C:\FD\" and two blanks, `end` is 5 and the
  // size 8, so 8 - 5 - 1 = 2 blanks are told.
  const std::size_t end = text.find_last_not_of(' ');
  if (end == std::string::npos || end + 1 == text.size() || (text[end] != '\\' && text[end] != '/')) return {};
  return name + " ends with " + std::to_string(text.size() - end - 1) +
         " blank(s) after its backslash, which belong to it: a run refuses it";
}

}  // namespace

std::vector<std::string> cfg_mistakes() {
  std::vector<std::string> told;
  dos::Result<dos::File> f = cfg::open_cfg();
  if (!f) return told;
  int line = 1;
  int number_line = 0;  // the line the last number was read from: a missing one is read again from it
  std::string number_text;
  for (std::size_t i = 0; i < cfg::kLines; ++i) {
    char value[cfg::kValueSize] = {};
    const std::string at = "PTK.CFG line " + std::to_string(line) + ": ";
    if (!cfg::read_value(*f, value)) {
      std::string missing = "PTK.CFG has no line " + std::to_string(line) + " for " + kNames[i];
      if (!kNumber[i]) missing += ": a run takes it as empty";
      else if (number_line == 0) missing += ": a run reads it as 0";
      else missing += ": a run reads it from line " + std::to_string(number_line) + " again, as " +
                      std::to_string(decimal::to_int16(number_text.c_str()));
      told.push_back(missing);
      ++line;
      continue;
    }
    std::string text(value);
    if (i == 0 && cfg::begins_with_byte_order_mark(value))
      told.push_back(at + "begins with a UTF-8 byte order mark (the bytes EF BB BF, as some Windows editors save a "
                          "file), which a run reads as part of the netmail directory");
    const bool whole = !text.empty() && text.back() == '\n';
    if (whole) text.pop_back();
    if (!whole && text.size() == kLongest)
      told.push_back(at + "longer than 78 characters: its first 79 are " + kNames[i] +
                     ", and the rest of the line is read as the next value");
    if (kNumber[i]) {
      number_line = line;
      number_text = text;
      if (const std::string m = number_mistake(kNames[i], text); !m.empty()) told.push_back(at + m);
    }
    if (kDirectory[i]) {
      if (const std::string m = directory_mistake(kNames[i], text); !m.empty()) told.push_back(at + m);
    }
    if (whole || text.size() != kLongest) ++line;
  }
  return told;
}

}  // namespace ptk
