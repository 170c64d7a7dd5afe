// SPDX-License-Identifier: Apache-2.0
#include "common/netmail_message.h"

#include <cstring>
#include <ctime>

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
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) {
    const std::time_t epoch = 0;
    localtime_r(&epoch, &local);
  }
  // The programs never set a locale, so %b is the C locale's English month.
  char text[netmail::kDateTimeLen + 8];
  if (std::strftime(text, sizeof text, "%d %b %y  %H:%M:%S", &local) == 0) return {};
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
