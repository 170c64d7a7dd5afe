// SPDX-License-Identifier: Apache-2.0
#include "send/bounce.h"

#include "common/netmail_layout.h"
#include "send/email_text.h"

namespace send {
namespace {

// The most of the mail server's words the message shows.
constexpr std::size_t kMostSaid = 2048;

// The mail server's words as lines the board shows: printable ASCII, each
// other byte '?'.
std::string said_lines(std::string_view said) {
  std::string out;
  std::string line;
  for (const char c : said.substr(0, kMostSaid)) {
    const unsigned char u = static_cast<unsigned char>(c);
    // LF alone ends a line and CR is dropped, so CRLF gives one line end; empty lines are kept.
    if (c == '\n') {
      out += line + "\r";
      line.clear();
    } else if (c != '\r') {
      line += u >= 32 && u < 127 ? c : (c == '\t' ? ' ' : '?');
    }
  }
  // The last line may lack its LF, or be cut short by the kMostSaid limit.
  if (!line.empty()) out += line + "\r";
  return out;
}

}  // namespace

netmail::Netmail not_sent_message(const NotSent& n, std::time_t now) {
  netmail::Netmail m;
  m.fromUser = "MAILER-DAEMON";
  m.toUser = std::to_string(n.unum);
  m.subject = ("Not sent: " + n.title).substr(0, netmail::kSubjectLen - 1);
  m.written = now;
  m.text = kKludge + netmail::kAfterKludge;
  m.text += "Your mail could not be sent.\r\r";
  m.text += "To: " + without_controls(n.to) + "\r";
  m.text += "Title: " + n.title + "\r";
  m.text += "Why: " + n.reason + "\r";
  if (!n.said.empty()) m.text += "\rThe mail server said:\r" + said_lines(n.said);
  return m;
}

dos::Result<Told> tell_user(const cfg::Config& c, const NotSent& n, std::time_t now) {
  netmail::Dropped d = netmail::drop(c, {netmail::compose_netmail(not_sent_message(n, now))}, "ptk-send");
  // Having no free number is a result, not a failure: the caller gets a Told without a number.
  if (d.numbers_taken) return Told{};
  // A dos::Status tests true on success, so this returns only a real failure.
  if (!d.failed) return d.failed;
  Told told{d.numbers.front(), {}};
  // By now the message is in place, so a failure here is handed back inside Told; returned as the
  // Result's failure it would say that nothing was dropped.
  told.finished = netmail::finish(d);
  return told;
}

}  // namespace send
