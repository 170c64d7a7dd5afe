// SPDX-License-Identifier: Apache-2.0
#include "common/board_config.h"

#include <cstring>

#include "common/user_list.h"
#include "platform/dos_file.h"
#include "platform/file_identity.h"
#include "platform/text_mode.h"

namespace board_config {
namespace {

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// A directory text as it is compared: separators as '\', A-Z in upper
// case, no separator at the end.
std::string plain(const std::string& dir) {
  std::string s;
  for (const char ch : dir) s += ch == '/' ? '\\' : dos::to_upper(ch);
  while (!s.empty() && s.back() == '\\') s.pop_back();
  return s;
}

}  // namespace

bool same_directory(const std::string& a, const std::string& b) {
  if (plain(a) == plain(b)) return true;
  const dos::Result<dos::Identity> one = dos::identity_of(a.c_str());
  const dos::Result<dos::Identity> other = dos::identity_of(b.c_str());
  return one && other && one->device == other->device && one->number == other->number;
}

ConfigDat read_config_dat(const cfg::Config& c) {
  ConfigDat d;
  dos::Result<dos::File> f = dos::open_read(kFileName, dos::Mode::binary);
  if (!f) {
    d.there = !dos::absent(f.status());
    d.failure = f.status();
    return d;
  }
  d.there = true;
  d.host = f->host();
  const dos::Result<std::uint64_t> size = f->size();
  if (!size) {
    d.failure = size.status();
    return d;
  }
  if (*size < kNeeded) return d;
  std::uint8_t bytes[kNeeded];
  if (const dos::Status read = f->read_at(0, bytes, sizeof bytes); !read) {
    d.failure = read;
    return d;
  }
  d.long_enough = true;
  const std::uint8_t* dir = bytes + kDataDirOffset;
  const void* nul = std::memchr(dir, 0, kDataDirLen);
  d.datadir_ended = nul != nullptr;
  d.datadir.assign(reinterpret_cast<const char*>(dir),
                   d.datadir_ended ? static_cast<const std::uint8_t*>(nul) - dir : kDataDirLen);
  d.maxusers = le16(bytes + kMaxUsersOffset);
  d.userreclen = static_cast<std::int16_t>(le16(bytes + kUserRecLenOffset));
  d.same_data_dir = d.datadir_ended && same_directory(d.datadir, c.data_dir);
  d.proven = d.same_data_dir && d.userreclen >= static_cast<std::int16_t>(users::kUserRecSize);
  return d;
}

}  // namespace board_config
