// SPDX-License-Identifier: Apache-2.0
#include "common/netmail_message.h"

#include <cstdio>
#include <cstring>

#include "common/netmail_layout.h"

namespace netmail {
namespace {

// A text field: up to width - 1 bytes and at least one NUL.
void put_field(std::string& out, std::size_t offset, std::size_t width, std::string_view text) {
  const std::size_t n = text.size() < width ? text.size() : width - 1;
  std::memcpy(out.data() + offset, text.data(), n);
}

}  // namespace

std::string fts_date(std::time_t t) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) {
    const std::time_t epoch = 0;
    localtime_r(&epoch, &local);
  }
  char text[netmail::kDateTimeLen + 8];
  std::snprintf(text, sizeof text, "%02d %s %02d  %02d:%02d:%02d", local.tm_mday % 100, kMonths[local.tm_mon % 12],
                ((local.tm_year % 100) + 100) % 100, local.tm_hour % 100, local.tm_min % 100, local.tm_sec % 100);
  return text;
}

std::string compose_netmail(const Netmail& m) {
  std::string out(kHeaderSize, '\0');
  put_field(out, kFromUserOffset, kFromUserLen, m.fromUser);
  put_field(out, kToUserOffset, kToUserLen, m.toUser);
  put_field(out, kSubjectOffset, kSubjectLen, m.subject);
  put_field(out, kDateTimeOffset, kDateTimeLen, fts_date(m.written));
  out[kAttributeOffset] = static_cast<char>(kPrivate & 0xFF);
  out[kAttributeOffset + 1] = static_cast<char>(kPrivate >> 8);
  out += m.text;
  out += '\0';
  return out;
}

}  // namespace netmail
