// SPDX-License-Identifier: Apache-2.0
#include "receive/mail_reader.h"

#include <gmime/gmime.h>

#include "receive/mime_body.h"

namespace receive {
namespace {

// A header value on one line: folding and stray line ends become blanks.
std::string one_line(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

// An address list as people write it, decoded: "Name <addr>, ...".
std::string list_text(InternetAddressList* list) {
  if (list == nullptr || internet_address_list_length(list) == 0) return {};
  gchar* s = internet_address_list_to_string(list, nullptr, FALSE);
  std::string t = one_line(text_or_empty(s));
  g_free(s);
  return t;
}

// The first mailbox of a list, looking into groups.
InternetAddressMailbox* first_mailbox(InternetAddressList* list, int depth = 0) {
  if (list == nullptr || depth > 4) return nullptr;
  const int n = internet_address_list_length(list);
  for (int i = 0; i < n; ++i) {
    InternetAddress* a = internet_address_list_get_address(list, i);
    if (INTERNET_ADDRESS_IS_MAILBOX(a)) return INTERNET_ADDRESS_MAILBOX(a);
    if (INTERNET_ADDRESS_IS_GROUP(a))
      if (InternetAddressMailbox* m = first_mailbox(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)), depth + 1))
        return m;
  }
  return nullptr;
}

class Unref {
 public:
  explicit Unref(gpointer p) : p_(p) {}
  ~Unref() {
    if (p_ != nullptr) g_object_unref(p_);
  }
  Unref(const Unref&) = delete;
  Unref& operator=(const Unref&) = delete;

 private:
  gpointer p_;
};

// The mail in `stream`; the parser's parts refer to the stream rather than
// copy it.
std::optional<Mail> parse(GMimeStream* stream) {
  Unref stream_ref(stream);
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  Unref parser_ref(parser);
  g_mime_parser_set_format(parser, GMIME_FORMAT_MESSAGE);
  GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
  if (message == nullptr) return std::nullopt;
  Unref message_ref(message);
  GMimeObject* top = GMIME_OBJECT(message);
  GMimeHeaderList* headers = g_mime_object_get_header_list(top);
  if (headers == nullptr || g_mime_header_list_get_count(headers) == 0) return std::nullopt;

  Mail m;
  InternetAddressList* from = g_mime_message_get_from(message);
  if (InternetAddressMailbox* mb = first_mailbox(from)) {
    m.from_address = one_line(text_or_empty(internet_address_mailbox_get_addr(mb)));
    m.from_name = one_line(text_or_empty(internet_address_get_name(INTERNET_ADDRESS(mb))));
  }
  m.from_line = list_text(from);
  m.reply_to_line = list_text(g_mime_message_get_reply_to(message));
  m.to_line = list_text(g_mime_message_get_to(message));
  m.subject = one_line(text_or_empty(g_mime_message_get_subject(message)));
  m.date_line = one_line(text_or_empty(g_mime_object_get_header(top, "Date")));
  if (GDateTime* date = g_mime_message_get_date(message)) m.date = static_cast<std::time_t>(g_date_time_to_unix(date));
  Body body = body_text(g_mime_message_get_mime_part(message));
  m.body = std::move(body.text);
  m.body_unread = body.unread;
  return m;
}

void init_gmime() {
  static const bool ready = (g_mime_init(), true);
  (void)ready;
}

}  // namespace

std::optional<Mail> read_mail(std::string_view bytes) {
  init_gmime();
  return parse(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
}

std::optional<Mail> read_mail_from(int fd) {
  init_gmime();
  return parse(g_mime_stream_fs_new(fd));
}

}  // namespace receive
