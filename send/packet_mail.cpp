// SPDX-License-Identifier: Apache-2.0
#include "send/packet_mail.h"

#include "platform/charset.h"

namespace send {

PacketMail packet_mail(const Packet& p, std::string_view packet, const Sender& from, const Board& board) {
  PacketMail pm;
  pm.text = read_email_text(p.text);
  const std::optional<std::string> to = pm.text.has_address ? recipient(pm.text.to_address) : std::nullopt;
  if (!to) return pm;
  pm.addressed = true;
  Outgoing& m = pm.mail;
  // On a host without the table the ASCII is kept and the rest marked.
  const dos::Cp437Utf8& utf8 = dos::cp437_utf8();
  m.from_name = utf8.text(from.name);
  m.from_address = from.address;
  m.to = *to;
  m.subject = utf8.text(pm.text.title);
  m.date = static_cast<std::time_t>(p.header.daten);
  m.message_id = message_id(board.domain, board.node, board.gateway, p.offset, packet);
  m.references = pm.text.references;
  m.body = utf8.text(pm.text.body);
  pm.bytes = write_mail(m);
  return pm;
}

}  // namespace send
