// SPDX-License-Identifier: Apache-2.0
#include "send/mail.h"

#include <gmime/gmime.h>

#include <vector>

#include "common/gobject_owner.h"

namespace send {
namespace {

// The longest line a body keeps in 7 bits; longer ones are encoded.
constexpr std::size_t kMostPlainLine = 998;

bool plain_ascii(std::string_view body) {
  std::size_t column = 0;
  for (const char c : body) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\n') {
      column = 0;
      continue;
    }
    if (u >= 128 || (u < 32 && c != '\t') || ++column > kMostPlainLine) return false;
  }
  return true;
}

// The "<id>"s of a References text that are safe in a header, in order:
// each in angle brackets, printable ASCII, no blank; text between them is
// passed over.
std::vector<std::string> ids_in(std::string_view refs) {
  std::vector<std::string> ids;
  for (auto open = refs.find('<'); open != std::string_view::npos; open = refs.find('<', open + 1)) {
    const auto close = refs.find('>', open);
    if (close == std::string_view::npos) break;
    const std::string_view id = refs.substr(open, close - open + 1);
    bool safe = close - open >= 3 && close - open <= 250 && id.find('<', 1) == std::string_view::npos;
    for (const char c : id) safe = safe && static_cast<unsigned char>(c) > 32 && static_cast<unsigned char>(c) < 127;
    if (safe) ids.emplace_back(id);
  }
  return ids;
}

// Whether a title goes into the header as it is: printable ASCII, and
// nothing a reader would take for an encoded word.
bool plain_title(std::string_view title) {
  for (const char c : title)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) return false;
  return title.find("=?") == std::string_view::npos;
}

// The raw value of a Subject: that is not plain: RFC 2047 encoded words in
// the Q encoding, each of at most 75 characters and of whole characters,
// one a line.  (Written so rather than by GMime, whose B words, when one
// ends in padding, its own reader runs together and cuts.)
std::string encoded_title(std::string_view utf8) {
  static constexpr std::string_view kOpen = "=?utf-8?q?", kClose = "?=";
  constexpr std::size_t kMostWord = 75;
  std::string raw, word;
  const auto close_word = [&] {
    if (word.empty()) return;
    raw += " " + std::string(kOpen) + word + std::string(kClose) + "\n";
    word.clear();
  };
  for (std::size_t i = 0; i < utf8.size();) {
    // One character: its lead byte and the continuation bytes after it.
    std::size_t n = 1;
    while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
    std::string encoded;
    for (std::size_t k = 0; k < n; ++k) {
      const unsigned char c = static_cast<unsigned char>(utf8[i + k]);
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!' || c == '*' ||
          c == '+' || c == '-' || c == '/') {
        encoded += static_cast<char>(c);
      } else if (c == ' ') {
        encoded += '_';
      } else {
        static constexpr char kHex[] = "0123456789ABCDEF";
        encoded += '=';
        encoded += kHex[c >> 4];
        encoded += kHex[c & 15];
      }
    }
    if (kOpen.size() + word.size() + encoded.size() + kClose.size() > kMostWord) close_word();
    word += encoded;
    i += n;
  }
  close_word();
  return raw;
}

}  // namespace

std::string message_id(std::string_view domain, std::uint16_t board_node, std::uint16_t gateway, std::size_t offset,
                       std::string_view packet) {
  std::string input(domain);
  input += '\0';
  input += std::to_string(board_node) + '\0' + std::to_string(gateway) + '\0' + std::to_string(offset) + '\0';
  input += packet;
  gchar* sum = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(input.data()),
                                           input.size());
  std::string id = std::string(sum, 32) + "." + std::to_string(board_node) + "@" + std::string(domain);
  g_free(sum);
  return id;
}

std::string write_mail(const Outgoing& m) {
  gobject::Owned<GMimeMessage> message(g_mime_message_new(FALSE));
  GMimeObject* top = GMIME_OBJECT(message.get());
  g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_FROM, m.from_name.empty() ? nullptr : m.from_name.c_str(),
                             m.from_address.c_str());
  g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_TO, nullptr, m.to.c_str());
  if (plain_title(m.subject)) {
    g_mime_message_set_subject(message.get(), m.subject.c_str(), "utf-8");
  } else {
    g_mime_object_set_header(top, "Subject", "", nullptr);
    GMimeHeader* subject = g_mime_header_list_get_header(g_mime_object_get_header_list(top), "Subject");
    g_mime_header_set_raw_value(subject, encoded_title(m.subject).c_str());
  }
  GDateTime* utc = g_date_time_new_from_unix_utc(static_cast<gint64>(m.date));
  GTimeZone* zone = g_time_zone_new_offset(m.date_offset);
  GDateTime* date = g_date_time_to_timezone(utc, zone);
  g_mime_message_set_date(message.get(), date);
  g_date_time_unref(date);
  g_time_zone_unref(zone);
  g_date_time_unref(utc);
  g_mime_object_set_header(top, "Message-ID", ("<" + m.message_id + ">").c_str(), nullptr);
  // RFC 5322 3.6.4: In-Reply-To the mail answered, References its
  // thread, that mail last.
  if (const std::vector<std::string> ids = ids_in(m.references); !ids.empty()) {
    std::string thread;
    for (const std::string& id : ids) thread += (thread.empty() ? "" : " ") + id;
    g_mime_object_set_header(top, "In-Reply-To", ids.back().c_str(), nullptr);
    g_mime_object_set_header(top, "References", thread.c_str(), nullptr);
  }
  g_mime_object_set_header(top, "MIME-Version", "1.0", nullptr);

  gobject::Owned<GMimeTextPart> part(g_mime_text_part_new_with_subtype("plain"));
  GMimeObject* body = GMIME_OBJECT(part.get());
  gobject::Owned<GMimeStream> text(g_mime_stream_mem_new_with_buffer(m.body.data(), m.body.size()));
  gobject::Owned<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(text.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(GMIME_PART(body), content.get());
  g_mime_object_set_content_type_parameter(body, "charset", "utf-8");
  g_mime_object_set_content_type_parameter(body, "format", "flowed");
  g_mime_part_set_content_encoding(GMIME_PART(body), plain_ascii(m.body) ? GMIME_CONTENT_ENCODING_7BIT
                                                                         : GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
  g_mime_message_set_mime_part(message.get(), body);

  gobject::Owned<GMimeStream> out(g_mime_stream_mem_new());
  GMimeFormatOptions* format = g_mime_format_options_new();
  g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_UNIX);
  g_mime_object_write_to_stream(top, format, out.get());
  g_mime_format_options_free(format);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
  return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

}  // namespace send
