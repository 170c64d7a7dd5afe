// SPDX-License-Identifier: Apache-2.0
#include "send/packet_mail.h"

#include "platform/charset.h"
#include "send/mail_time.h"
#include "send/reply_thread.h"
#include "send/user_name.h"

namespace send {

PacketMail packet_mail(const Packet& p, std::string_view packet, const Sender& from, const Board& board,
                       std::int64_t file_time, const std::vector<threads::Delivered>& remembered) {
  PacketMail pm;
  pm.text = read_email_text(p.text);
  const std::optional<std::string> to = pm.text.has_address ? recipient(pm.text.to_address) : std::nullopt;
  if (!to) return pm;
  pm.addressed = true;
  Outgoing& m = pm.mail;
  // On a host without the table the ASCII is kept and the rest marked.
  const dos::Cp437Utf8& utf8 = dos::cp437_utf8();
  m.from_name = utf8.text(display_name(pm.text.sender_line, from.name, p.header.fromuser));
  m.from_address = from.address;
  m.to = *to;
  m.subject = utf8.text(pm.text.title);
  const MailTime when = mail_time(pm.text.date_line, p.header.daten, file_time, board.zone);
  m.date = static_cast<std::time_t>(when.when);
  m.date_offset = when.offset;
  pm.time_doubt = when.doubt;
  m.message_id = message_id(board.domain, board.node, board.gateway, p.offset, packet);
  m.references = pm.text.references;
  if (m.references.find('<') == std::string::npos) m.references = thread_of(remembered, p.header.fromuser, m.to, pm.text.title);
  m.body = utf8.text(pm.text.body);
  pm.bytes = write_mail(m);
  return pm;
}

}  // namespace send
