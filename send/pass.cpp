// SPDX-License-Identifier: Apache-2.0
#include "send/pass.h"

#include <chrono>
#include <ctime>

#include "platform/dos_file.h"
#include "platform/posix/in_place.h"
#include "platform/posix/new_file.h"
#include "platform/posix/run_program.h"
#include "send/addresses.h"
#include "send/claim.h"
#include "send/email_text.h"
#include "send/packet_mail.h"
#include "send/sendmail_answer.h"
#include "send/user_name.h"
#include "send/whole_file.h"

namespace send {
namespace {

constexpr char kMarked[] = "\xFF\xFF";  // main_type 65535, low byte first
static_assert(sizeof kMarked - 1 == 2 && kProcessed == 0xFFFF, "the mark is one word");

std::string who(std::uint16_t user, std::uint16_t node) {
  return "user " + std::to_string(user) + " @" + std::to_string(node);
}

// Whether packet `bytes` goes to node `gateway`: its tosys, or, with tosys
// 0, the node list after its header.
bool for_gateway(const net_header_rec& h, std::string_view bytes, std::uint16_t gateway) {
  if (h.tosys == gateway) return true;
  if (h.tosys != 0) return false;
  for (std::size_t i = 0; i < h.list_len; ++i) {
    const std::size_t at = kHeaderSize + 2 * i;
    const auto node = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
    if (node == gateway) return true;
  }
  return false;
}

// The value of header `name` in the mail `bytes`, or empty.
std::string header_value(const std::string& bytes, const std::string& name) {
  const std::string head = "\n" + bytes.substr(0, bytes.find("\n\n"));
  const auto at = head.find("\n" + name + ": ");
  if (at == std::string::npos) return {};
  const auto start = at + name.size() + 3;
  return head.substr(start, head.find('\n', start) - start);
}

}  // namespace

Tally& Tally::operator+=(const Tally& t) {
  sent += t.sent;
  not_sent += t.not_sent;
  kept += t.kept;
  foreign += t.foreign;
  elsewhere += t.elsewhere;
  return *this;
}

void summary(const Tally& t, outcome::Report& r, bool checking) {
  if (t.sent + t.not_sent + t.kept + t.foreign + t.elsewhere == 0) return;
  std::string line = (checking ? "a run would count: " : "") + std::to_string(t.sent) + " sent, " +
                     std::to_string(t.not_sent) + " not sent (the users told), " + std::to_string(t.kept) +
                     " of other types kept, " + std::to_string(t.foreign) + " not from this board's users kept";
  if (t.elsewhere != 0) line += ", " + std::to_string(t.elsewhere) + " for other nodes kept";
  r.lines.push_back(line);
}

Pass::AfterPacket Pass::keep(std::string_view bytes, const std::string& what) {
  const std::string where = name_of(d_.files.keep);
  if (checking()) {
    r_.lines.push_back("would keep " + what + " in " + where);
    return AfterPacket::mark;
  }
  if (const dos::Status a = append_whole(d_.files.keep, bytes); !a) {
    r_.problem(dos::no_room(a) ? kTryLater : kIoError, "cannot keep " + what + " in " + where + ": " + a.reason());
    return AfterPacket::stop;
  }
  r_.lines.push_back("kept " + what + " in " + where);
  return AfterPacket::mark;
}

Pass::AfterPacket Pass::tell(const NotSent& n) {
  ++t_.not_sent;
  const std::string what = "the mail of user " + std::to_string(n.unum) + " to " + without_controls(n.to);
  if (checking()) {
    r_.lines.push_back("would not send " + what + ": " + n.reason);
    r_.raise(kDataError);
    return AfterPacket::mark;
  }
  const dos::Result<Told> told = tell_user(s_.config, n, std::time(nullptr));
  if (!told || !told->number) {
    const std::string why = !told ? told.status().reason() : "no message number below the maximum search is free";
    r_.problem(!told && !dos::no_room(told.status()) ? kIoError : kTryLater,
               "cannot tell user " + std::to_string(n.unum) + " that " + what + " was not sent: " + why);
    return AfterPacket::stop;
  }
  const std::string message = std::to_string(*told->number) + ".MSG";
  r_.problem(kDataError, "did not send " + what + ": " + n.reason + "; the user is told in " + message);
  // Named, so delivered: not to be told again, but not safe on the disk.
  if (!told->finished)
    r_.problem(kIoError, "warning: message " + message + " was delivered, but " + told->finished.reason());
  return AfterPacket::mark;
}

// A mail the board forwarded for a user (its last line names them): it
// carries its writer's number, and would go out in the writer's name, so it
// is kept, and the user who forwarded it is told.
Pass::AfterPacket Pass::forwarded(const Packet& p, std::string_view bytes, const EmailText& text,
                                  const NamedUser& forwarder) {
  const net_header_rec& h = p.header;
  const dos::Result<std::optional<Sender>> user = sender(s_.config, forwarder.unum, s_.domain);  // checked in USER.LST
  if (!user) {
    r_.problem(kTryLater, "cannot read the board's USER.LST: " + user.status().reason());
    return AfterPacket::stop;
  }
  const std::string what = "the mail of " + who(h.fromuser, h.fromsys) + " forwarded by " + as_written(forwarder);
  const bool here = !forwarder.node || *forwarder.node == board_.node;
  if (!here || !*user || !names_alias(forwarder, (*user)->name)) {
    ++t_.foreign;
    r_.problem(kDataError, "a mail of " + who(h.fromuser, h.fromsys) + " says it was forwarded by " +
                               as_written(forwarder) + ", who is no user of this board: it is not sent");
    return keep(bytes, what);
  }
  r_.problem(kDataError, "a mail of " + who(h.fromuser, h.fromsys) + " forwarded by user " +
                             std::to_string(forwarder.unum) + " is not sent: it would go out in its writer's name");
  if (keep(bytes, what) == AfterPacket::stop) return AfterPacket::stop;
  return tell({forwarder.unum, text.to_address, text.title,
               "it is a mail user " + std::to_string(h.fromuser) +
                   " wrote that you forwarded, and forwarded mail is not sent to the Internet, where it would go out in "
                   "its writer's name; write a mail of your own with it instead",
               {}});
}

Pass::AfterPacket Pass::hand_over(const Packet& p, const std::string& from, const std::string& to,
                                  const std::string& bytes, const std::string& typed, const std::string& title,
                                  const std::string& id) {
  const net_header_rec& h = p.header;
  const dos::Result<dos::ProgramEnd> end = dos::run_program(
      {o_.sendmail, "-oi", "-f", from, "--", to}, bytes, std::chrono::seconds(o_.sendmail_timeout));
  if (!end) {
    r_.problem(kTryLater, "cannot run " + o_.sendmail + ": " + end.status().reason() + "; it and the rest wait for the next run");
    return AfterPacket::stop;
  }
  const SendmailAnswer a = answer_of(*end, o_.sendmail_timeout);
  if (a.verdict == SendmailAnswer::Verdict::later) {
    r_.problem(kTryLater, "the mail of user " + std::to_string(h.fromuser) + " to " + to + " is not handed over: " +
                              o_.sendmail + " " + a.why + "; it and the rest wait for the next run");
    return AfterPacket::stop;
  }
  if (a.verdict == SendmailAnswer::Verdict::refused) return tell({h.fromuser, typed, title, a.why, end->said});
  ++t_.sent;
  r_.lines.push_back("sent the mail of user " + std::to_string(h.fromuser) + " from " + from + " to " + to +
                     ", Message-ID <" + id + ">");
  return AfterPacket::mark;
}

Pass::AfterPacket Pass::packet(const Packet& p, std::string_view bytes) {
  const net_header_rec& h = p.header;
  if (!for_gateway(h, bytes, board_.gateway)) {
    // Routed here by mistake: never sent, and its writer not told.
    ++t_.elsewhere;
    r_.problem(kDataError, "a packet of type " + std::to_string(h.main_type) + " from " + who(h.fromuser, h.fromsys) +
                               " is for node " + std::to_string(h.tosys) + ", not the gateway's to send");
    return keep(bytes, "a packet for node " + std::to_string(h.tosys));
  }
  if (h.main_type != kEmailByAddress) {
    ++t_.kept;
    r_.problem(kDataError, "a packet of type " + std::to_string(h.main_type) + " from " + who(h.fromuser, h.fromsys) +
                               " is not mail to an address");
    return keep(bytes, "a packet of type " + std::to_string(h.main_type));
  }
  if (h.method != 0) {
    // Its text is encoded for another program (DEn.EXE) to decode.
    ++t_.kept;
    r_.problem(kDataError, "a mail from " + who(h.fromuser, h.fromsys) + " is encoded (method " +
                               std::to_string(h.method) + "), which this program does not read");
    return keep(bytes, "an encoded mail");
  }
  std::optional<Sender> from;
  if (h.fromsys == board_.node) {
    const dos::Result<std::optional<Sender>> found = sender(s_.config, h.fromuser, s_.domain);
    if (!found) {
      r_.problem(kTryLater, "cannot read the board's USER.LST: " + found.status().reason());
      return AfterPacket::stop;
    }
    from = *found;
  }
  if (!from) {
    ++t_.foreign;
    r_.problem(kDataError, "a mail from " + who(h.fromuser, h.fromsys) + " is not from a user of this board (node " +
                               std::to_string(board_.node) + "): it is not sent");
    return keep(bytes, "the mail from " + who(h.fromuser, h.fromsys));
  }
  const PacketMail pm = packet_mail(p, bytes, *from, board_, file_time_, remembered_);
  // Forwarded by its own writer, it is that user's mail like any other.
  if (const std::optional<NamedUser> f = forwarded_by(pm.text.last_line); f && f->unum != h.fromuser)
    return forwarded(p, bytes, pm.text, *f);
  if (!pm.addressed) return tell({h.fromuser, pm.text.to_address, pm.text.title, "the address is not one mailbox", {}});
  const std::string what = "the mail of user " + std::to_string(h.fromuser) + " to " + pm.mail.to;
  if (!pm.time_doubt.empty())
    r_.problem(kDataError, "warning: " + what + " goes out dated by its file's time: " + pm.time_doubt);
  if (checking()) {
    ++t_.sent;
    const std::string shown_from =
        pm.mail.from_name.empty() ? pm.mail.from_address : pm.mail.from_name + " <" + pm.mail.from_address + ">";
    r_.lines.push_back("would send " + what + ": From: " + shown_from + ", To: " + pm.mail.to +
                       ", Date: " + header_value(pm.bytes, "Date"));
    return AfterPacket::mark;
  }
  return hand_over(p, pm.mail.from_address, pm.mail.to, pm.bytes, pm.text.to_address, pm.text.title, pm.mail.message_id);
}

bool Pass::packets(const std::string& host, std::string_view file, std::size_t end) {
  const Scan scanned = scan(file.substr(0, end));
  for (const Packet& p : scanned.packets) {
    if (p.header.main_type == kProcessed) continue;
    if (packet(p, file.substr(p.offset, p.size)) == AfterPacket::stop) return false;
    if (checking()) continue;
    if (const dos::Status m = dos::write_at(host, p.offset + kMainTypeOffset, kMarked); !m) {
      r_.problem(kIoError, "cannot mark a packet processed in " + host + ": " + m.reason());
      return false;
    }
  }
  return true;
}

}  // namespace send
