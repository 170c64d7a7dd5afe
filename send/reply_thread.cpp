// SPDX-License-Identifier: Apache-2.0
#include "send/reply_thread.h"

#include "platform/text_mode.h"

namespace send {
namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (dos::to_lower(a[i]) != dos::to_lower(b[i])) return false;
  return true;
}

}  // namespace

Unprefixed without_reply_prefixes(std::string_view title) {
  Unprefixed u;
  std::string_view rest = trimmed(title);
  while (rest.size() >= 3 && same_text(rest.substr(0, 3), "re:")) {
    rest = trimmed(rest.substr(3));
    ++u.prefixes;
  }
  u.subject = rest;
  return u;
}

std::string thread_of(const std::vector<threads::Delivered>& remembered, std::uint16_t unum, std::string_view to,
                      std::string_view title) {
  const Unprefixed answer = without_reply_prefixes(title);
  if (answer.prefixes == 0 || to.empty()) return {};
  const threads::Delivered* latest = nullptr;
  for (const threads::Delivered& d : remembered) {
    if (static_cast<std::uint16_t>(d.unum) != unum || (d.from != to && d.reply_to != to)) continue;
    if (!same_text(without_reply_prefixes(d.subject).subject, answer.subject)) continue;
    if (latest == nullptr || d.order > latest->order) latest = &d;
  }
  if (latest == nullptr) return {};
  std::vector<std::string> ids = latest->references;
  ids.push_back(latest->message_id);
  const auto length = [&] {
    std::size_t n = 0;
    for (const std::string& id : ids) n += id.size() + 3;
    return n;
  };
  while (ids.size() > 2 && length() > kMostReferences) ids.erase(ids.begin() + 1);
  std::string thread;
  for (const std::string& id : ids) thread += (thread.empty() ? "<" : " <") + id + ">";
  return thread;
}

}  // namespace send
