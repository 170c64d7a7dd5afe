// SPDX-License-Identifier: Apache-2.0
#include "ptk/fido_text.h"

#include <cstddef>
#include <vector>

#include "common/netmail_layout.h"
#include "platform/charset.h"
#include "platform/text_mode.h"
#include "ptk/put_record.h"

namespace ptk {
namespace {

constexpr char kKludge = '\x01';
// Two literals, because a hex escape takes every hex digit that follows: in one piece the C of
// CHRS would become part of the number.
constexpr std::string_view kChrs = "\x01" "CHRS:";
constexpr std::string_view kSeenBy = "SEEN-BY:";
constexpr std::string_view kPath = "PATH:";

// The sizes are compared first, which keeps b[i] within its text.
bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (dos::to_upper(a[i]) != dos::to_upper(b[i])) return false;
  return true;
}

// The lines of `text`, each without its end.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into `text`, which must outlive them.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // CR LF is one line end, while two CRs enclose an empty line: "a\r\nb" gives "a" and "b", but
    // "a\r\rb" gives "a", "" and "b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last line end is still a line; text that stops at a line end adds no empty one.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The name a ^ACHRS kludge line gives: "\x01CHRS: LATIN-1 2" -> "LATIN-1".
std::string_view chrs_name(std::string_view line) {
  // The line must begin with kChrs, as fido_text has tested: substr throws when the line is
  // shorter than that.
  std::string_view rest = line.substr(kChrs.size());
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const std::size_t end = rest.find(' ');
  return end == std::string_view::npos ? rest : rest.substr(0, end);
}

}  // namespace

// An unknown name gives the same empty answer as the board's own set, and in_cp437 then leaves the
// bytes as they are.
std::string charset_of(std::string_view chrs_name) {
  // FidoNet's names of character sets and the host's.  CP437 and IBMPC are
  // the board's own.
  static constexpr struct {
    std::string_view fido, host;
  } kNames[] = {
      {"CP437", ""},        {"IBMPC", ""},           {"ASCII", "ASCII"},      {"LATIN-1", "ISO-8859-1"},
      {"LATIN-2", "ISO-8859-2"}, {"LATIN-5", "ISO-8859-9"}, {"LATIN-9", "ISO-8859-15"}, {"CP850", "CP850"},
      {"CP852", "CP852"},   {"CP865", "CP865"},      {"CP866", "CP866"},      {"CP1250", "CP1250"},
      {"CP1251", "CP1251"}, {"CP1252", "CP1252"},    {"CP10000", "MACINTOSH"}, {"MAC", "MACINTOSH"},
      {"KOI8-R", "KOI8-R"}, {"KOI8-U", "KOI8-U"},    {"+7_FIDO", "CP866"},    {"UTF-8", "UTF-8"},
  };
  for (const auto& n : kNames)
    if (same_letters(n.fido, chrs_name)) return std::string(n.host);
  return {};
}

// Never fails: text that cannot be converted is carried unchanged rather than held back.
std::string in_cp437(std::string_view text, const std::string& charset) {
  if (charset.empty()) return std::string(text);
  dos::Result<std::string> converted = dos::to_cp437(text, charset.c_str());
  return converted ? std::move(*converted) : std::string(text);
}

bool gateway_shows_kludges(std::string_view message) {
  constexpr std::size_t kSkipped = netmail::kTextSkip;
  if (message.size() <= kSkipped) return false;
  const auto line_end = [](char c) { return c == '\r' || c == '\n'; };
  // The line the skip ends in, when it goes on past the skip.
  std::size_t start = kSkipped;
  while (start > 0 && !line_end(message[start - 1])) --start;
  // A kludge that begins inside the skip shows its remainder when the skip ends in the middle of
  // it. It does not count when the last byte skipped is a space or the line ends right there.
  if (start < kSkipped && message[start] == kKludge && message[kSkipped - 1] != ' ' &&
      !line_end(message[kSkipped]))
    return true;
  for (std::size_t at = kSkipped; at < message.size(); ++at) {
    // The byte after the skip is looked at as a line's beginning only when a line does begin
    // there. Later turns stand just past a line end, where the inner loop and ++at have left them.
    if (at > kSkipped || start == kSkipped) {
      const std::string_view line = message.substr(at);
      if (line.starts_with(kKludge) || line.starts_with(kSeenBy) || line.starts_with(kPath)) return true;
    }
    while (at < message.size() && !line_end(message[at])) ++at;
  }
  return false;
}

// Cuts the message at its first NUL, drops the control lines and trailing empty lines, then
// converts what is left, first from its character set and then with convert_text.
FidoText fido_text(std::string_view message) {
  FidoText out;
  const std::string_view text = message.substr(0, message.find('\0'));
  std::vector<std::string_view> kept;
  bool named = false;
  for (const std::string_view line : lines_of(text)) {
    // The first CHRS line decides, even when its name is unknown; `named` records that, as an
    // empty charset could not. This has to come before the next test, which drops the line as a
    // kludge.
    if (!named && line.starts_with(kChrs)) {
      out.charset = charset_of(chrs_name(line));
      named = true;
    }
    if (line.starts_with(kKludge) || line.starts_with(kSeenBy)) continue;
    kept.push_back(line);
  }
  while (!kept.empty() && kept.back().empty()) kept.pop_back();
  // Each line kept ends in a CR, and the lines go through the conversion of
  // the character set together.
  std::string lines;
  for (const std::string_view line : kept) (lines += line) += '\r';
  const std::string bytes = in_cp437(lines, out.charset);
  convert_text(out.text, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return out;
}

}  // namespace ptk
