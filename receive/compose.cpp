// SPDX-License-Identifier: Apache-2.0
#include "receive/compose.h"

#include "common/netmail_layout.h"
#include "receive/cp437_text.h"
#include "receive/text_layout.h"

namespace receive {
namespace {

constexpr std::size_t kFromRoom = netmail::kFromUserLen - 1;
constexpr std::size_t kSubjectRoom = netmail::kSubjectLen - 1;

// Header texts are single lines: a line end left in one becomes a blank.
std::string one_line_cp437(const std::string& utf8) {
  std::string s = cp437(utf8, "UTF-8");
  for (char& c : s)
    if (c == '\n') c = ' ';
  return s;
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
  } else if (envelope_sender && !envelope_sender->empty() && *envelope_sender != "<>") {
    from = one_line_cp437(*envelope_sender);
  } else {
    from = envelope_sender ? "MAILER-DAEMON" : "unknown sender";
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
  const std::string from = !mail.from_line.empty() ? mail.from_line
                           : envelope_sender && !envelope_sender->empty() ? *envelope_sender
                                                                          : std::string("MAILER-DAEMON");
  text.line("From: " + one_line_cp437(from));
  if (!mail.reply_to_line.empty()) text.line("Reply-To: " + one_line_cp437(mail.reply_to_line));
  text.line("To: " + one_line_cp437(mail.to_line.empty() ? recipient : mail.to_line));
  if (!mail.date_line.empty()) text.line("Date: " + one_line_cp437(mail.date_line));
  text.line("Subject: " + one_line_cp437(mail.subject));
  text.line("");
  text.lines(mail.body);
  m.text = text.finish();
  return m;
}

}  // namespace receive
