// SPDX-License-Identifier: Apache-2.0
#include "common/user_address.h"

#include <cstring>

#include "common/user_list.h"
#include "platform/dos_file.h"
#include "platform/sequential_reader.h"
#include "platform/text_mode.h"

namespace users {
namespace {

// The plain letters of each CP437 byte from 0x80 that is a letter with a
// plain Latin form; null for every other byte, which stays as it is.
constexpr const char* kPlain[] = {
    // 0x80: Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "c", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "a", "a",
    // 0x90: É æ Æ ô ö ò û ù ÿ Ö Ü, the signs ¢ £ ¥ ₧, ƒ
    "e", "ae", "ae", "o", "o", "o", "u", "u", "y", "o", "u", nullptr, nullptr, nullptr, nullptr, "f",
    // 0xA0: á í ó ú ñ Ñ ª º, the signs ¿ ⌐ ¬ ½ ¼ ¡ « »
    "a", "i", "o", "u", "n", "n", "a", "o", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0xB0: shades and box drawing
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0xC0: shades and box drawing
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0xD0: shades and box drawing
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0xE0: the Greek letters α ß Γ π Σ σ µ τ Φ Θ Ω δ and ∞ φ ε ∩; of them
    // only ß, which German writes as its sharp s, has plain letters
    nullptr, "ss", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0xF0: signs, and the no-break space
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};
static_assert(sizeof kPlain / sizeof kPlain[0] == 128, "one entry for each byte from 0x80");

// Whether the field (up to its first NUL, never beyond `width`), folded,
// is `key`.
bool folds_to(const std::uint8_t* field, std::size_t width, std::string_view key) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < width && field[i] != 0; ++i) {
    const std::uint8_t b = field[i];
    if (b >= 0x80 && kPlain[b - 0x80] != nullptr) {
      for (const char* p = kPlain[b - 0x80]; *p != '\0'; ++p)
        if (at >= key.size() || key[at++] != *p) return false;
    } else if (at >= key.size() || key[at++] != dos::to_lower(static_cast<char>(b))) {
      return false;
    }
  }
  return at == key.size();
}

}  // namespace

bool local_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("!#$%&'*/=?^_`{|}~-", c) != nullptr;
}

std::string folded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 && kPlain[b - 0x80] != nullptr)
      out += kPlain[b - 0x80];
    else
      out += dos::to_lower(c);
  }
  return out;
}

std::string local_part_of(std::string_view name) {
  std::string local;
  for (char c : folded(name)) {
    if (c == ' ') c = '.';
    if (c != '.' && !local_char(c)) return {};
    if (c == '.' && (local.empty() || local.back() == '.')) return {};
    local += c;
  }
  if (local.empty() || local.back() == '.') return {};
  return local;
}

dos::Result<std::vector<std::int16_t>> users_named(const cfg::Config& c, std::string_view local) {
  // The two keys: dots as blanks, and underscores as blanks too.
  std::string key = folded(local), key_ = key;
  for (char& ch : key)
    if (ch == '.') ch = ' ';
  for (char& ch : key_)
    if (ch == '.' || ch == '_') ch = ' ';
  const bool second = key_ != key;

  dos::Result<dos::File> list = open_list(c);
  if (!list) return list.status();
  const auto reclen = static_cast<std::uint64_t>(c.USER_REC_LEN);
  const std::uint64_t limit = static_cast<std::uint64_t>(c.MAXUSERS - 1) * reclen + kUserRecSize;
  dos::SequentialReader records(*list, limit);
  std::vector<std::int16_t> named, named_;
  std::uint64_t offset = reclen;
  for (std::int16_t unum = 1; unum < c.MAXUSERS; ++unum, offset += reclen) {
    const std::uint8_t* bytes = records.at(offset, kUserRecSize);
    if (bytes == nullptr) break;
    const auto fits = [&](std::string_view k) {
      return folds_to(bytes + kNameOffset, kNameLen, k) || folds_to(bytes + kRealNameOffset, kRealNameLen, k);
    };
    const bool is = fits(key), is_ = second && fits(key_);
    // A list cut short under the comparison reads as zeros: past a page
    // that is gone (intact()), or past its new end on its last page
    // (reaches()); the search ends there, as the tosser's does.
    if (!records.intact()) break;
    if ((is || is_) && !records.reaches(offset + kUserRecSize)) break;
    if (is) named.push_back(unum);
    if (is_) named_.push_back(unum);
  }
  if (const dos::Status read = records.status(); !read) return read;
  return named.empty() ? named_ : named;
}

}  // namespace users
