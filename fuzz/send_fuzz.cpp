// SPDX-License-Identifier: Apache-2.0
// An outbound file of the board's network packets as arbitrary bytes, read
// the way ptk-send reads it, and the mail each packet to an address becomes.
//
// The reading must account for every byte: the whole packets lie end to
// end from offset 0, each 24 + 2 * list_len + length bytes with its header
// as the bytes say, and what is left after them is too short for its
// header or for the size that header gives; a file that begins FE FF FE FF
// is compressed and no packet is read.  Of each packet of type 7: a
// recipient is one lower-case ASCII mailbox of at most 254 characters with
// one '@'; the body holds no control byte but TAB and LF and ends each line
// with LF; the mail GMime writes reads back with that recipient, the title
// as its Subject, the body as its text and a Message-ID that is the same
// for the same packet; an answer to a mail remembered from that address
// (a title with a reply prefix) has that mail's In-Reply-To and
// References, any other mail none.
#include <gmime/gmime.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/thread_file.h"
#include "fuzz/check.h"
#include "platform/charset.h"
#include "send/addresses.h"
#include "send/email_text.h"
#include "send/mail.h"
#include "send/packet.h"
#include "send/packet_mail.h"
#include "send/reply_thread.h"

namespace {

unsigned word_at(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]) | static_cast<unsigned>(static_cast<unsigned char>(s[i + 1])) << 8;
}

std::string text_of(const char* s) { return s != nullptr ? s : ""; }

void check_scan(std::string_view file, const send::Scan& s) {
  if (file.size() >= 4 && file.substr(0, 4) == std::string_view("\xFE\xFF\xFE\xFF", 4)) {
    FUZZ_CHECK(s.compressed && s.packets.empty(), "a compressed file read as packets");
    return;
  }
  FUZZ_CHECK(!s.compressed, "a plain file taken as compressed");
  std::size_t at = 0;
  for (const send::Packet& p : s.packets) {
    FUZZ_CHECK_EQ(static_cast<long>(p.offset), static_cast<long>(at), "a packet that does not follow the one before");
    const std::size_t list = word_at(file, at + 12);
    const std::size_t length = word_at(file, at + 18) | word_at(file, at + 20) << 16;
    FUZZ_CHECK_EQ(static_cast<long>(p.size), static_cast<long>(24 + 2 * list + length), "a packet's size");
    FUZZ_CHECK_EQ(static_cast<long>(p.header.main_type), static_cast<long>(word_at(file, at + 8)), "main_type");
    FUZZ_CHECK(p.text.data() == file.data() + at + 24 + 2 * list && p.text.size() == length, "a packet's text");
    at += p.size;
  }
  FUZZ_CHECK_EQ(static_cast<long>(s.cut_at), static_cast<long>(at), "where the cut is");
  const std::size_t left = file.size() - at;
  if (left >= 24) {
    const std::size_t list = word_at(file, at + 12);
    const std::size_t length = word_at(file, at + 18) | word_at(file, at + 20) << 16;
    FUZZ_CHECK(24 + 2 * list + length > left, "a whole packet left after the cut");
  }
}

void check_mail(const send::Packet& p, std::string_view bytes) {
  const send::EmailText t = send::read_email_text(p.text);
  for (std::size_t i = 0; i < t.body.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(t.body[i]);
    FUZZ_CHECK(c >= 32 || c == '\t' || c == '\n', "a control byte in the body: " + fuzz::show(t.body));
  }
  FUZZ_CHECK(t.body.empty() || t.body.back() == '\n', "a body line without its LF");
  const std::optional<std::string> to = send::recipient(t.to_address);
  if (!to) return;
  FUZZ_CHECK(to->size() <= send::kMostAddress && to->find('@') != std::string::npos &&
                 to->find('@') == to->rfind('@'),
             "a recipient that is not one mailbox: " + fuzz::show(*to));
  for (const char c : *to)
    FUZZ_CHECK(c > 32 && c < 127 && !(c >= 'A' && c <= 'Z') && c != ',', "a recipient's character: " + fuzz::show(*to));

  const send::Board board{"bbs.example.org", 1, 32767, "UTC"};
  const send::Sender from{"NIGHT OWL", "night.owl@bbs.example.org"};
  constexpr std::int64_t kWritten = 1735000000;
  // A mail remembered from that address to that user, with the title's
  // subject: an answer to it (a title with a reply prefix) threads with it.
  threads::Delivered parent;
  parent.order = 1;
  parent.unum = static_cast<std::int16_t>(p.header.fromuser);
  parent.from = *to;
  parent.subject = std::string(send::without_reply_prefixes(t.title).subject);
  parent.message_id = "parent@example.org";
  parent.references = {"first@example.org"};
  const std::vector<threads::Delivered> remembered = {parent};
  const send::PacketMail pm = send::packet_mail(p, bytes, from, board, kWritten, remembered);
  FUZZ_CHECK(pm.addressed, "a recipient that makes no mail");
  FUZZ_CHECK_EQ(send::packet_mail(p, bytes, from, board, kWritten, remembered).bytes, pm.bytes,
                "the same packet makes another mail");
  // Its Date is never after its file was written, nor years before.
  FUZZ_CHECK(pm.mail.date <= kWritten + 15 * 60 && pm.mail.date >= kWritten - 400LL * 24 * 3600,
             "a Date out of its file's bounds: " + std::to_string(pm.mail.date));

  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(pm.bytes.data(), pm.bytes.size());
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage* m = g_mime_parser_construct_message(parser, nullptr);
  g_object_unref(parser);
  g_object_unref(stream);
  FUZZ_CHECK(m != nullptr, "GMime cannot read the mail back: " + fuzz::show(pm.bytes));
  InternetAddressList* list = g_mime_message_get_to(m);
  FUZZ_CHECK(internet_address_list_length(list) == 1, "not one To: " + fuzz::show(pm.bytes));
  InternetAddress* a = internet_address_list_get_address(list, 0);
  FUZZ_CHECK(INTERNET_ADDRESS_IS_MAILBOX(a), "To: is no mailbox");
  // GMime reads an IDN label (xn--) as Unicode; whether it is valid
  // punycode is the mail server's business.
  const std::string got_to = text_of(internet_address_mailbox_get_idn_addr(INTERNET_ADDRESS_MAILBOX(a)));
  if (to->find("xn--") == std::string::npos) {
    FUZZ_CHECK_EQ(got_to, *to, "To:");
  } else {
    FUZZ_CHECK_EQ(got_to.substr(0, got_to.find('@')), to->substr(0, to->find('@')), "To:'s local part");
  }
  // A reader may take white space at the ends of an unfolded Subject off.
  const auto trimmed = [](std::string t) {
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.erase(0, 1);
    return t;
  };
  FUZZ_CHECK_EQ(trimmed(text_of(g_mime_message_get_subject(m))), trimmed(pm.mail.subject), "Subject:");
  FUZZ_CHECK_EQ(text_of(g_mime_message_get_message_id(m)), pm.mail.message_id, "Message-ID:");
  // A board's References line goes first; else an answer threads with the
  // remembered mail, and any other mail with none.
  if (t.references.find('<') == std::string::npos) {
    const bool answer = send::without_reply_prefixes(t.title).prefixes > 0;
    FUZZ_CHECK_EQ(text_of(g_mime_object_get_header(GMIME_OBJECT(m), "In-Reply-To")),
                  std::string(answer ? "<parent@example.org>" : ""), "In-Reply-To:");
    FUZZ_CHECK_EQ(text_of(g_mime_object_get_header(GMIME_OBJECT(m), "References")),
                  std::string(answer ? "<first@example.org> <parent@example.org>" : ""), "References:");
  }
  GMimeObject* body = g_mime_message_get_mime_part(m);
  FUZZ_CHECK(body != nullptr && GMIME_IS_TEXT_PART(body), "the body is not one text part");
  gchar* text = g_mime_text_part_get_text(GMIME_TEXT_PART(body));
  const std::string got = text_of(text);
  g_free(text);
  FUZZ_CHECK_EQ(got, pm.mail.body, "the body read back");
  g_object_unref(m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialised = (g_mime_init(), true);
  (void)initialised;
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const send::Scan s = send::scan(file);
  check_scan(file, s);
  for (const send::Packet& p : s.packets)
    if (p.header.main_type == send::kEmailByAddress) check_mail(p, file.substr(p.offset, p.size));
  return 0;
}
