// SPDX-License-Identifier: Apache-2.0
#include "common/names_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/path_text.h"
#include "common/user_list.h"
#include "platform/text_mode.h"

namespace users {
namespace {

constexpr unsigned kSampled = 32;
// Smalrecs read at once by the search through every one.
constexpr std::size_t kChunk = 2048;

// A name field as it is compared: up to its first NUL, never beyond its
// width, A-Z in upper case.
std::string key_of(const std::uint8_t* field, std::size_t width) {
  std::string k;
  for (std::size_t i = 0; i < width && field[i] != 0; ++i) k += dos::to_upper(static_cast<char>(field[i]));
  return k;
}

std::string key_of(std::string_view text) {
  std::string k;
  for (const char ch : text) k += dos::to_upper(ch);
  return k;
}

// Byte by byte as unsigned values, as the board sorts the index.
int compare(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  if (const int c = std::memcmp(a.data(), b.data(), n); c != 0) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

smalrec decode_smalrec(const std::uint8_t* bytes) {
  smalrec s;
  std::memcpy(s.name, bytes + kSmalNameOffset, kSmalNameLen);
  s.number = static_cast<std::uint16_t>(bytes[kSmalNumberOffset] | (bytes[kSmalNumberOffset + 1] << 8));
  return s;
}

dos::Result<std::optional<NamesList>> NamesList::open(const cfg::Config& c) {
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, "NAMES.LST");
  dos::Result<dos::File> f = dos::open_read(path, dos::Mode::binary);
  if (!f) {
    if (dos::absent(f.status())) return std::optional<NamesList>();
    return f.status();
  }
  const dos::Result<std::uint64_t> size = f->size();
  if (!size) return size.status();
  return std::optional<NamesList>(NamesList(std::move(*f), *size));
}

dos::Result<smalrec> NamesList::at(std::uint64_t i) const {
  std::uint8_t bytes[kSmalrecSize];
  if (const dos::Status read = file_.read_at(i * kSmalrecSize, bytes, sizeof bytes); !read) return read;
  return decode_smalrec(bytes);
}

dos::Result<NamesList::Given> NamesList::gives(std::string_view alias, std::uint16_t unum) const {
  const std::string key = key_of(alias);
  Given given;
  const auto weigh = [&](const smalrec& s) {
    if (key_of(s.name, kSmalNameLen) != key) return false;
    if (s.number == unum) {
      given = {Gives::that_number, 0};
      return true;
    }
    if (given.gives == Gives::none) given = {Gives::another, s.number};
    return false;
  };
  // The first smalrec not below the name, then the ones of the same name.
  std::uint64_t low = 0, high = count();
  while (low < high) {
    const std::uint64_t mid = low + (high - low) / 2;
    const dos::Result<smalrec> s = at(mid);
    if (!s) return s.status();
    if (compare(key_of(s->name, kSmalNameLen), key) < 0)
      low = mid + 1;
    else
      high = mid;
  }
  for (std::uint64_t i = low; i < count(); ++i) {
    const dos::Result<smalrec> s = at(i);
    if (!s) return s.status();
    if (key_of(s->name, kSmalNameLen) != key) break;
    if (weigh(*s)) return given;
  }
  // Not there at that number: every smalrec, in case the index is in
  // another order than the search takes it to be.
  std::vector<std::uint8_t> chunk(kChunk * kSmalrecSize);
  for (std::uint64_t first = 0; first < count(); first += kChunk) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, count() - first));
    if (const dos::Status read = file_.read_at(first * kSmalrecSize, chunk.data(), n * kSmalrecSize); !read)
      return read;
    for (std::size_t i = 0; i < n; ++i)
      if (weigh(decode_smalrec(chunk.data() + i * kSmalrecSize))) return given;
  }
  return given;
}

NamesSample sample_names(const cfg::Config& c) {
  NamesSample sample;
  const dos::Result<std::optional<NamesList>> opened = NamesList::open(c);
  if (!opened) {
    sample.there = true;
    sample.failure = opened.status();
    return sample;
  }
  if (!*opened) return sample;
  const NamesList& names = **opened;
  sample.there = true;
  sample.host = names.host();
  sample.whole = names.whole();
  sample.names = names.count();
  if (!sample.whole || sample.names == 0) return sample;
  // A list that cannot be read is the lookup's to tell.
  const dos::Result<dos::File> list = open_list(c);
  if (!list) return sample;
  const dos::Result<std::uint64_t> size = list->size();
  if (!size) return sample;

  const auto reclen = static_cast<std::uint64_t>(c.USER_REC_LEN);
  const std::uint64_t looked = std::min<std::uint64_t>(sample.names, kSampled);
  for (std::uint64_t j = 0; j < looked; ++j) {
    const dos::Result<smalrec> s = names.at(j * sample.names / looked);
    if (!s) {
      sample.failure = s.status();
      return sample;
    }
    ++sample.checked;
    const std::uint64_t record = s->number * reclen;
    bool found = false;
    if (s->number != 0 && record + kNameLen <= *size) {
      std::uint8_t alias[kNameLen];
      if (const dos::Status read = list->read_at(record + kNameOffset, alias, sizeof alias); !read) return sample;
      found = key_of(alias, kNameLen) == key_of(s->name, kSmalNameLen);
    }
    if (found) {
      ++sample.found;
    } else if (sample.missing.empty()) {
      sample.missing = key_of(s->name, kSmalNameLen);
      sample.missing_number = s->number;
    }
  }
  return sample;
}

dos::Result<Vouched> vouch_for(const cfg::Config& c, std::int16_t unum, const dos::File* list) {
  const dos::Result<std::optional<NamesList>> names = NamesList::open(c);
  if (!names) return dos::Status(names.status().code(), "cannot read NAMES.LST");
  Vouched v;
  if (!*names || !(*names)->whole()) return v;
  const dos::Result<userrec> u = list != nullptr ? read_userrec(c, *list, unum) : read_userrec(c, unum);
  if (!u) return dos::Status(u.status().code(), "cannot read the record in USER.LST");
  v.alias = alias_of(*u);
  v.said = Vouched::Said::unlisted;  // an empty alias is never listed
  if (v.alias.empty()) return v;
  const dos::Result<NamesList::Given> given = (*names)->gives(v.alias, static_cast<std::uint16_t>(unum));
  if (!given) return dos::Status(given.status().code(), "cannot read NAMES.LST");
  if (given->gives == NamesList::Gives::that_number) v.said = Vouched::Said::same;
  if (given->gives == NamesList::Gives::another) {
    v.said = Vouched::Said::another;
    v.other = given->number;
  }
  return v;
}

std::string unvouched_reason(const Vouched& v, std::int16_t unum) {
  const std::string record = "found in USER.LST's record " + std::to_string(unum);
  if (v.said == Vouched::Said::another)
    return record + ", but the board's NAMES.LST gives its alias " + v.alias + " number " + std::to_string(v.other);
  if (v.alias.empty()) return record + ", which holds no alias the board's NAMES.LST could list";
  return record + ", whose alias " + v.alias + " the board's NAMES.LST does not list";
}

}  // namespace users
