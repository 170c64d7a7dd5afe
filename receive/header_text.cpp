// SPDX-License-Identifier: Apache-2.0
#include "receive/header_text.h"

#include "receive/cp437_text.h"

namespace receive {
namespace {

// Turns header fields into single CP437 lines and finds the first mailbox of an address list.
// heading passes the sender list through list_text and the date and subject straight to one_line,
// where list_text ends as well. The mailbox search goes depth first, so a mailbox inside an early
// group comes before a later one outside it.
InternetAddressMailbox* first_mailbox_in(InternetAddressList* list, int depth) {
  // Depths 0 to 4 are searched; groups nested deeper count as empty, which bounds the recursion.
  if (list == nullptr || depth > 4) return nullptr;
  const int n = internet_address_list_length(list);
  for (int i = 0; i < n; ++i) {
    InternetAddress* a = internet_address_list_get_address(list, i);
    if (INTERNET_ADDRESS_IS_MAILBOX(a)) return INTERNET_ADDRESS_MAILBOX(a);
    if (INTERNET_ADDRESS_IS_GROUP(a))
      if (InternetAddressMailbox* m =
              first_mailbox_in(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)), depth + 1))
        return m;
  }
  return nullptr;
}

}  // namespace

std::string one_line(const std::string& utf8) {
  std::string s = cp437(utf8, "UTF-8");
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

std::string list_text(InternetAddressList* list) {
  if (list == nullptr || internet_address_list_length(list) == 0) return {};
  // GMime allocates this string, so it is copied before g_free.
  gchar* s = internet_address_list_to_string(list, nullptr, FALSE);
  std::string t = one_line(text_or_empty(s));
  g_free(s);
  return t;
}

InternetAddressMailbox* first_mailbox(InternetAddressList* list) { return first_mailbox_in(list, 0); }

Heading heading(GMimeMessage* message) {
  Heading h;
  h.from_line = list_text(g_mime_message_get_from(message));
  // The field's text is used, not a parsed time, so an unreadable date still shows.
  h.date_line = one_line(text_or_empty(g_mime_object_get_header(GMIME_OBJECT(message), "Date")));
  h.subject = one_line(text_or_empty(g_mime_message_get_subject(message)));
  return h;
}

}  // namespace receive
