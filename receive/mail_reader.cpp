// SPDX-License-Identifier: Apache-2.0
#include "receive/mail_reader.h"

#include <gmime/gmime.h>

#include <string>

#include "common/gobject_owner.h"
#include "receive/checked_stream.h"
#include "receive/header_text.h"
#include "receive/mime_body.h"

namespace receive {
namespace {

int header_count(GMimeObject* o) {
  GMimeHeaderList* headers = o != nullptr ? g_mime_object_get_header_list(o) : nullptr;
  return headers != nullptr ? g_mime_header_list_get_count(headers) : 0;
}

// The header section of a mail is at most this long where a line that is
// no header field is looked for in it.
constexpr gint64 kMostHeaderSection = 1 << 20;

// The offset of the first line the parser took for no header field.
void note_invalid_header(gint64 offset, GMimeParserWarning code, const gchar*, gpointer first) {
  auto* at = static_cast<gint64*>(first);
  if (code == GMIME_CRIT_INVALID_HEADER_NAME && *at < 0) *at = offset;
}

// Whether the line at `offset` is still in the mail's own header section:
// no empty line comes before it.
bool in_top_header(GMimeStream* stream, gint64 offset) {
  if (offset <= 0 || offset > kMostHeaderSection || g_mime_stream_seek(stream, 0, GMIME_STREAM_SEEK_SET) != 0)
    return false;
  std::string head(static_cast<std::size_t>(offset), '\0');
  for (std::size_t got = 0; got < head.size();) {
    const ssize_t n = g_mime_stream_read(stream, head.data() + got, head.size() - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return head.find("\n\n") == std::string::npos && head.find("\n\r\n") == std::string::npos &&
         !head.starts_with("\n") && !head.starts_with("\r\n");
}

// `stream` with an empty line put in at `offset`, where the body begins.
GMimeStream* body_from(GMimeStream* stream, gint64 offset) {
  GMimeStream* cat = g_mime_stream_cat_new();
  GMimeStream* head = g_mime_stream_substream(stream, 0, offset);
  static char kEmptyLine[] = "\n";
  GMimeStream* gap = g_mime_stream_mem_new_with_buffer(kEmptyLine, 1);
  GMimeStream* rest = g_mime_stream_substream(stream, offset, -1);
  for (GMimeStream* s : {head, gap, rest}) {
    const gobject::Owned<GMimeStream> part(s);  // the cat takes a reference of its own
    g_mime_stream_cat_add_source(GMIME_STREAM_CAT(cat), s);
  }
  return cat;
}

// The ids of a References: or In-Reply-To: field, in order.
std::vector<std::string> ids_of(GMimeMessage* message, const char* field) {
  std::vector<std::string> ids;
  const char* value = g_mime_object_get_header(GMIME_OBJECT(message), field);
  if (value == nullptr) return ids;
  GMimeReferences* refs = g_mime_references_parse(nullptr, value);
  if (refs == nullptr) return ids;
  for (int i = 0; i < g_mime_references_length(refs); ++i)
    ids.push_back(text_or_empty(g_mime_references_get_message_id(refs, i)));
  g_mime_references_free(refs);
  return ids;
}

Mail mail_of(GMimeMessage* message) {
  Mail m;
  InternetAddressList* from = g_mime_message_get_from(message);
  if (InternetAddressMailbox* mb = first_mailbox(from)) {
    m.from_address = one_line(text_or_empty(internet_address_mailbox_get_addr(mb)));
    m.from_name = one_line(text_or_empty(internet_address_get_name(INTERNET_ADDRESS(mb))));
  }
  const Heading h = heading(message);
  m.from_line = h.from_line;
  m.date_line = h.date_line;
  m.subject = h.subject;
  m.reply_to_line = list_text(g_mime_message_get_reply_to(message));
  if (InternetAddressMailbox* mb = first_mailbox(g_mime_message_get_reply_to(message)))
    m.reply_to_address = one_line(text_or_empty(internet_address_mailbox_get_addr(mb)));
  m.message_id = text_or_empty(g_mime_message_get_message_id(message));
  // RFC 5322 3.6.4: the parent's References:, else its In-Reply-To: when
  // that holds one id.
  m.answers = ids_of(message, "References");
  if (m.answers.empty()) {
    m.answers = ids_of(message, "In-Reply-To");
    if (m.answers.size() != 1) m.answers.clear();
  }
  m.to_line = list_text(g_mime_message_get_to(message));
  if (GDateTime* date = g_mime_message_get_date(message)) m.date = static_cast<std::time_t>(g_date_time_to_unix(date));
  Body body = body_text(g_mime_message_get_mime_part(message));
  m.body = std::move(body.text);
  m.body_unread = body.unread;
  m.attachments = body.attachments;
  return m;
}

// The mail in `stream`; the parser's parts refer to the stream rather than
// copy it.  `tolerant`: a header section not ended by an empty line is
// ended at its first line that is no header field.
std::optional<Mail> parse(GMimeStream* stream, bool tolerant) {
  gint64 invalid = -1;
  GMimeParserOptions* options = g_mime_parser_options_new();
  g_mime_parser_options_set_warning_callback(options, note_invalid_header, &invalid);
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  const gobject::Owned<GMimeParser> parser_ref(parser);
  g_mime_parser_set_format(parser, GMIME_FORMAT_MESSAGE);
  GMimeMessage* message = g_mime_parser_construct_message(parser, options);
  g_mime_parser_options_free(options);
  if (message == nullptr) return std::nullopt;
  const gobject::Owned<GMimeMessage> message_ref(message);
  if (tolerant && invalid > 0 && in_top_header(stream, invalid)) {
    GMimeStream* fixed = body_from(stream, invalid);
    const gobject::Owned<GMimeStream> fixed_ref(fixed);
    return parse(fixed, false);
  }
  if (header_count(GMIME_OBJECT(message)) + header_count(g_mime_message_get_mime_part(message)) == 0)
    return std::nullopt;
  return mail_of(message);
}

}  // namespace

std::optional<Mail> read_mail(std::string_view bytes) {
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
  const gobject::Owned<GMimeStream> stream_ref(stream);
  return parse(stream, true);
}

dos::Result<std::optional<Mail>> read_mail_from(int fd) {
  ReadFailure failure;
  std::optional<Mail> mail;
  {
    const gobject::Owned<GMimeStream> file(g_mime_stream_fs_new(fd));
    const gobject::Owned<GMimeStream> stream(checked_stream(file.get(), &failure));
    mail = parse(stream.get(), true);
  }
  if (failure.code != 0) return dos::Status(failure.code, "cannot read the mail");
  return mail;
}

}  // namespace receive
