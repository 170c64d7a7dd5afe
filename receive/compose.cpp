// SPDX-License-Identifier: Apache-2.0
#include "receive/compose.h"

#include "common/netmail_layout.h"
#include "receive/header_text.h"
#include "receive/text_layout.h"

namespace receive {
namespace {

constexpr std::size_t kFromRoom = netmail::kFromUserLen - 1;
constexpr std::size_t kSubjectRoom = netmail::kSubjectLen - 1;

// The most of a header field the text shows: a To: of hundreds of
// addresses must not crowd the body out of the message.
constexpr std::size_t kMostHeaderLine = 1024;

// A header line of the text, cut where it would be too long.
std::string header_line(const char* name, std::string value) {
  if (value.size() > kMostHeaderLine) value = value.substr(0, kMostHeaderLine) + " ...";
  return name + value;
}

// The envelope sender as a person reads it (a bounce has none), in CP437
// like the mail's own texts: it comes from the command line.
std::string envelope_text(const std::optional<std::string>& envelope_sender) {
  if (envelope_sender && !envelope_sender->empty() && *envelope_sender != "<>") return one_line(*envelope_sender);
  return envelope_sender ? "MAILER-DAEMON" : "unknown sender";
}

}  // namespace

std::string sender_field(const Mail& mail, const std::optional<std::string>& envelope_sender) {
  std::string from;
  if (!mail.from_address.empty()) {
    from = mail.from_address.size() <= kFromRoom || mail.from_name.empty() ? mail.from_address : mail.from_name;
  } else if (!mail.from_name.empty()) {
    from = mail.from_name;
  } else {
    from = envelope_text(envelope_sender);
  }
  return from.substr(0, kFromRoom);
}

Netmail compose(const Mail& mail, std::int16_t unum, const std::string& recipient,
                const std::optional<std::string>& envelope_sender, std::size_t max_text, std::time_t now) {
  Netmail m;
  m.fromUser = sender_field(mail, envelope_sender);
  m.toUser = std::to_string(unum);
  m.subject = mail.subject.substr(0, kSubjectRoom);
  m.written = mail.date ? *mail.date : now;

  TextBuilder text(max_text);
  text.raw(kKludge);
  text.raw(netmail::kAfterKludge);
  text.line(header_line("From: ", !mail.from_line.empty() ? mail.from_line : envelope_text(envelope_sender)));
  if (!mail.reply_to_line.empty()) text.line(header_line("Reply-To: ", mail.reply_to_line));
  text.line(header_line("To: ", mail.to_line.empty() ? one_line(recipient) : mail.to_line));
  if (!mail.date_line.empty()) text.line(header_line("Date: ", mail.date_line));
  text.line(header_line("Subject: ", mail.subject));
  text.line("");
  text.lines(mail.body);
  text.leave_out(mail.body_unread);
  m.text = text.finish();
  return m;
}

}  // namespace receive
