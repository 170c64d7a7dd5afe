// SPDX-License-Identifier: Apache-2.0
#include "receive/addressee.h"

#include "common/decimal.h"
#include "common/path_text.h"
#include "common/user_list.h"
#include "platform/dos_file.h"

namespace receive {
namespace {

// Whether USER.LST holds user `unum`: below MAXUSERS and with a record
// that the list reaches.  Fails when the list cannot be opened, measured
// or read (a byte of the record, or of the list when it is shorter): a
// list that cannot be read is never one without that user.
dos::Result<bool> holds_user(const cfg::Config& c, std::int16_t unum) {
  if (unum < 1 || unum >= c.MAXUSERS) return false;
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, "USER.LST");
  const dos::Result<dos::File> list = dos::open_read(path, dos::Mode::binary);
  if (!list) return list.status();
  const dos::Result<std::uint64_t> size = list->size();
  if (!size) return size.status();
  if (*size == 0) return false;
  const std::uint64_t record = static_cast<std::uint64_t>(unum) * static_cast<std::uint64_t>(c.USER_REC_LEN);
  const bool reached = *size >= record + users::kUserRecSize;
  unsigned char byte;
  if (const dos::Status read = list->read_at(reached ? record : 0, &byte, 1); !read) return read;
  return reached;
}

}  // namespace

std::string local_part(std::string_view recipient) {
  const auto at = recipient.rfind('@');
  std::string_view local = at == std::string_view::npos ? recipient : recipient.substr(0, at);
  if (const auto plus = local.find('+'); plus != std::string_view::npos && plus > 0) local = local.substr(0, plus);
  return std::string(local);
}

dos::Result<std::int16_t> addressee(const cfg::Config& c, const std::string& local) {
  // A number is that user, when the list holds one; INTERNET.DAT cannot
  // carry one past 255, whom the caller tells apart once the list has them.
  if (const std::int16_t number = decimal::to_int16(local.c_str()); number != 0) {
    const dos::Result<bool> held = holds_user(c, number);
    if (!held) return held.status();
    return *held ? number : std::int16_t{0};
  }
  users::Watch quiet;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string name = local;
    if (attempt == 1) {
      if (name.find('_') == std::string::npos) break;
      for (char& ch : name)
        if (ch == '_') ch = ' ';
    }
    const dos::Result<users::Found> found = users::find_user(c, name.c_str(), quiet);
    if (!found) return found.status();
    if (!found->read) return found->read;
    if (found->unum != 0) return found->unum;
  }
  return std::int16_t{0};
}

}  // namespace receive
