// SPDX-License-Identifier: Apache-2.0
// Text in another character set put into code page 437 on Windows, and code
// page 437's characters in UTF-8, with the system's code page tables
// (MultiByteToWideChar, WideCharToMultiByte).
// UTF-8 is decoded here, so that each byte that is not valid UTF-8 becomes
// one '?', as on Linux.  A character CP437 lacks becomes its letter without
// the accent where CP437 has that, a few common signs their ASCII forms
// ("EUR" for the euro sign), else '?'.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/charset.h"
#include "platform/charset_host.h"
#include "platform/text_mode.h"
#include "platform/windows/io.h"

namespace dos {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;  // a byte that is not valid input

// The host's name of a character set, as Linux's iconv spells them, and the
// Windows code page for it; 0 for UTF-8, -1 for ASCII, which are decoded here.
int code_page_of(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    int page;
  } kPages[] = {
      {"UTF-8", 0},          {"ASCII", -1},         {"US-ASCII", -1},      {"ISO-8859-1", 28591},
      {"ISO-8859-2", 28592}, {"ISO-8859-9", 28599}, {"ISO-8859-15", 28605}, {"CP437", 437},
      {"CP850", 850},        {"CP852", 852},        {"CP865", 865},        {"CP866", 866},
      {"CP1250", 1250},      {"CP1251", 1251},      {"CP1252", 1252},      {"MACINTOSH", 10000},
      {"KOI8-R", 20866},     {"KOI8-U", 21866},
  };
  for (const auto& p : kPages) {
    if (p.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = to_upper(name[i]) == p.name[i];
    if (same) return p.page;
  }
  return -2;
}

// One UTF-8 character at `p`: its value and length, or kInvalid for one byte.
char32_t utf8_at(const unsigned char* p, std::size_t left, std::size_t& used) {
  used = 1;
  const unsigned char c = p[0];
  if (c < 0x80) return c;
  std::size_t n;
  char32_t v;
  char32_t least;
  if (c >= 0xC2 && c <= 0xDF) n = 2, v = c & 0x1F, least = 0x80;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, v = c & 0x0F, least = 0x800;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, v = c & 0x07, least = 0x10000;
  else return kInvalid;
  if (left < n) return kInvalid;
  for (std::size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return kInvalid;
    v = (v << 6) | (p[i] & 0x3F);
  }
  if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return kInvalid;
  used = n;
  return v;
}

// The 256 characters of a single-byte code page; kInvalid where it has none.
Status table_of(int page, char32_t (&table)[256]) {
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    wchar_t wide[2];
    const int n = ::MultiByteToWideChar(static_cast<UINT>(page), MB_ERR_INVALID_CHARS, &byte, 1, wide, 2);
    if (n == 0 && ::GetLastError() == ERROR_INVALID_PARAMETER) return Status(EINVAL, "no such code page");
    table[b] = n == 1 ? static_cast<char32_t>(wide[0]) : kInvalid;
  }
  return {};
}

// CP437 as a table from character to byte, built once.
struct Cp437 {
  char32_t of_byte[256];
  bool ok = false;
};

const Cp437& cp437() {
  static const Cp437 t = [] {
    Cp437 c;
    c.ok = table_of(437, c.of_byte).ok();
    return c;
  }();
  return t;
}

int byte_of(const Cp437& t, char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  for (int b = 0x80; b < 256; ++b)
    if (t.of_byte[b] == ch) return b;
  return -1;
}

// The nearest ASCII form of a character CP437 lacks, as Linux's
// transliteration gives the common ones; empty when there is none.
std::string_view ascii_form(char32_t ch) {
  switch (ch) {
    case 0x20AC: return "EUR";
    case 0x2018: case 0x2019: case 0x201A: case 0x2032: return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x2033: return "\"";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212: return "-";
    case 0x2026: return "...";
    case 0x2022: return "o";
    case 0x2122: return "(TM)";
    case 0x00A9: return "(C)";
    case 0x00AE: return "(R)";
    default: return {};
  }
}

void put(std::string& out, const Cp437& t, char32_t ch) {
  if (ch == kInvalid) {
    out += '?';
    return;
  }
  if (const int b = byte_of(t, ch); b >= 0) {
    out += static_cast<char>(b);
    return;
  }
  if (const std::string_view a = ascii_form(ch); !a.empty()) {
    out += a;
    return;
  }
  // The letter without its accent: the first character of its decomposed form.
  if (ch <= 0xFFFF) {
    const wchar_t one = static_cast<wchar_t>(ch);
    wchar_t parts[8];
    const int n = ::FoldStringW(MAP_COMPOSITE, &one, 1, parts, 8);
    if (n > 1 && parts[0] < 0x80 && parts[0] != static_cast<wchar_t>(ch)) {
      out += static_cast<char>(parts[0]);
      return;
    }
  }
  out += '?';
}

}  // namespace

Result<std::string> to_cp437(std::string_view text, const char* charset) {
  const int page = code_page_of(charset);
  if (page == -2) return Status(EINVAL, "no such character set");
  const Cp437& t = cp437();
  if (!t.ok) return Status(EINVAL, "no code page 437");
  char32_t table[256];
  if (page > 0)
    if (Status s = table_of(page, table); !s) return s;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t used = 1;
    char32_t ch;
    if (page == 0) ch = utf8_at(p + i, text.size() - i, used);
    else if (page == -1) ch = p[i] < 0x80 ? p[i] : kInvalid;
    else ch = table[p[i]];
    put(out, t, ch);
    i += used;
  }
  return out;
}

namespace detail {

Status cp437_high_half(std::array<std::string, 128>& high) {
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    const char in = static_cast<char>(b);
    wchar_t wide[2];
    const int n = ::MultiByteToWideChar(437, MB_ERR_INVALID_CHARS, &in, 1, wide, 2);
    if (n <= 0) return Status(EILSEQ, ::GetLastError(), "code page 437");
    char utf8[8];
    const int m = ::WideCharToMultiByte(CP_UTF8, 0, wide, n, utf8, sizeof utf8, nullptr, nullptr);
    if (m <= 0) return Status(EILSEQ, ::GetLastError(), "UTF-8");
    high[b - 0x80].assign(utf8, static_cast<std::size_t>(m));
  }
  return {};
}

}  // namespace detail

}  // namespace dos
