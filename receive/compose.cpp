// SPDX-License-Identifier: Apache-2.0
#include "receive/compose.h"

#include "common/netmail_layout.h"
#include "receive/cp437_text.h"
#include "receive/text_layout.h"

namespace receive {
namespace {

constexpr std::size_t kFromRoom = netmail::kFromUserLen - 1;
constexpr std::size_t kSubjectRoom = netmail::kSubjectLen - 1;

// The most of a header field the text shows: a To: of hundreds of
// addresses must not crowd the body out of the message.
constexpr std::size_t kMostHeaderLine = 1024;

// Header texts are single lines: a line end left in one becomes a blank.
std::string one_line_cp437(const std::string& utf8) {
  std::string s = cp437(utf8, "UTF-8");
  for (char& c : s)
    if (c == '\n') c = ' ';
  return s;
}

// A header line of the text, cut where it would be too long.
std::string header_line(const char* name, const std::string& utf8) {
  std::string value = one_line_cp437(utf8);
  if (value.size() > kMostHeaderLine) value = value.substr(0, kMostHeaderLine) + " ...";
  return name + value;
}

// The envelope sender as a person reads it: a bounce has none.
std::string envelope_text(const std::optional<std::string>& envelope_sender) {
  if (envelope_sender && !envelope_sender->empty() && *envelope_sender != "<>") return *envelope_sender;
  return envelope_sender ? "MAILER-DAEMON" : "unknown sender";
}

}  // namespace

std::string sender_field(const Mail& mail, const std::optional<std::string>& envelope_sender) {
  std::string from;
  if (!mail.from_address.empty()) {
    const std::string address = one_line_cp437(mail.from_address);
    const std::string name = one_line_cp437(mail.from_name);
    from = address.size() <= kFromRoom || name.empty() ? address : name;
  } else if (!mail.from_name.empty()) {
    from = one_line_cp437(mail.from_name);
  } else {
    from = one_line_cp437(envelope_text(envelope_sender));
  }
  return from.substr(0, kFromRoom);
}

Netmail compose(const Mail& mail, std::int16_t unum, const std::string& recipient,
                const std::optional<std::string>& envelope_sender, std::size_t max_text, std::time_t now) {
  Netmail m;
  m.fromUser = sender_field(mail, envelope_sender);
  m.toUser = std::to_string(unum);
  m.subject = one_line_cp437(mail.subject).substr(0, kSubjectRoom);
  m.written = mail.date ? *mail.date : now;

  TextBuilder text(max_text);
  text.raw(std::string_view(kKludge, sizeof kKludge - 1));
  text.line(header_line("From: ", !mail.from_line.empty() ? mail.from_line : envelope_text(envelope_sender)));
  if (!mail.reply_to_line.empty()) text.line(header_line("Reply-To: ", mail.reply_to_line));
  text.line(header_line("To: ", mail.to_line.empty() ? recipient : mail.to_line));
  if (!mail.date_line.empty()) text.line(header_line("Date: ", mail.date_line));
  text.line(header_line("Subject: ", mail.subject));
  text.line("");
  text.lines(mail.body);
  text.leave_out(mail.body_unread);
  m.text = text.finish();
  return m;
}

}  // namespace receive
