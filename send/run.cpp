// SPDX-License-Identifier: Apache-2.0
#include "send/run.h"

#include <ctime>

#include "common/thread_file.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/posix/in_place.h"
#include "platform/posix/new_file.h"
#include "platform/posix/run_program.h"
#include "platform/run_lock.h"
#include "send/bounce.h"
#include "send/claim.h"
#include "send/settings.h"
#include "send/whole_file.h"

namespace send {
namespace {

constexpr char kMarked[] = "\xFF\xFF";  // main_type 65535, low byte first
static_assert(sizeof kMarked - 1 == 2 && kProcessed == 0xFFFF, "the mark is one word");

std::string first_line(const std::string& said) {
  std::string line = said.substr(0, said.find('\n'));
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) c = '?';
  return line.empty() ? "it said nothing" : line;
}

struct Tally {
  int sent = 0, not_sent = 0, kept = 0, foreign = 0;
};

// What became of one packet: done with (to be marked), or the run stops
// here and the packet waits for the next.
enum class Next { mark, stop };

// The work through one claimed file, or the look at one.
class Pass {
 public:
  Pass(const Settings& s, const Options& o, const std::vector<threads::Delivered>& remembered, Report& r)
      : s_(s), o_(o), remembered_(remembered), r_(r) {}

  // Each packet of `file` (the work file at `host`) sent, kept or told;
  // false when the run is to stop.
  bool packets(const std::string& host, std::string_view file, std::size_t end);
  const Tally& tally() const { return t_; }

 private:
  Next packet(const Packet& p, std::string_view bytes);
  Next keep(std::string_view bytes, const std::string& what);
  Next tell(const NotSent& n);

  const Settings& s_;
  const Options& o_;
  const std::vector<threads::Delivered>& remembered_;
  Report& r_;
  Tally t_;
  bool checking() const { return o_.action == Options::Action::check; }
};

Next Pass::keep(std::string_view bytes, const std::string& what) {
  if (checking()) {
    r_.lines.push_back("would keep " + what + " in " + name_of(s_.files.keep));
    return Next::mark;
  }
  if (const dos::Status a = append_whole(s_.files.keep, bytes); !a) {
    r_.problem(dos::no_room(a) ? kTryLater : kIoError, "cannot keep " + what + " in " + name_of(s_.files.keep) + ": " + a.reason());
    return Next::stop;
  }
  r_.lines.push_back("kept " + what + " in " + name_of(s_.files.keep));
  return Next::mark;
}

Next Pass::tell(const NotSent& n) {
  ++t_.not_sent;
  const std::string what = "the mail of user " + std::to_string(n.unum) + " to " + without_controls(n.to);
  if (checking()) {
    r_.lines.push_back("would not send " + what + ": " + n.reason);
    return Next::mark;
  }
  const dos::Result<Told> told = tell_user(s_.config, n, std::time(nullptr));
  if (!told || !told->number) {
    const std::string why = !told ? told.status().reason() : "no message number below the maximum search is free";
    r_.problem(!told && !dos::no_room(told.status()) ? kIoError : kTryLater,
               "cannot tell user " + std::to_string(n.unum) + " that " + what + " was not sent: " + why);
    return Next::stop;
  }
  const std::string message = std::to_string(*told->number) + ".MSG";
  r_.problem(kDataError, "did not send " + what + ": " + n.reason + "; the user is told in " + message);
  // Named, so delivered: not to be told again, but not safe on the disk.
  if (!told->finished)
    r_.problem(kIoError, "warning: message " + message + " was delivered, but " + told->finished.reason());
  return Next::mark;
}

Next Pass::packet(const Packet& p, std::string_view bytes) {
  const net_header_rec& h = p.header;
  if (h.main_type != kEmailByAddress) {
    ++t_.kept;
    r_.problem(kDataError, "a packet of type " + std::to_string(h.main_type) + " from user " +
                               std::to_string(h.fromuser) + " @" + std::to_string(h.fromsys) + " is not mail to an address");
    return keep(bytes, "a packet of type " + std::to_string(h.main_type));
  }
  if (h.method != 0) {
    // Its text is encoded for another program (DEn.EXE) to decode.
    ++t_.kept;
    r_.problem(kDataError, "a mail from user " + std::to_string(h.fromuser) + " @" + std::to_string(h.fromsys) +
                               " is encoded (method " + std::to_string(h.method) + "), which this program does not read");
    return keep(bytes, "an encoded mail");
  }
  std::optional<Sender> from;
  if (h.fromsys == s_.board.node) {
    const dos::Result<std::optional<Sender>> found = sender(s_.config, h.fromuser, s_.board.domain);
    if (!found) {
      r_.problem(kTryLater, "cannot read the board's USER.LST: " + found.status().reason());
      return Next::stop;
    }
    from = *found;
  }
  if (!from) {
    ++t_.foreign;
    const std::string who = "user " + std::to_string(h.fromuser) + " @" + std::to_string(h.fromsys);
    r_.problem(kDataError, "a mail from " + who + " is not from a user of this board (node " +
                               std::to_string(s_.board.node) + "): it is not sent");
    return keep(bytes, "the mail from " + who);
  }
  const PacketMail pm = packet_mail(p, bytes, *from, s_.board, remembered_);
  if (!pm.addressed)
    return tell({h.fromuser, pm.text.to_address, pm.text.title, "the address is not one mailbox", {}});
  if (checking()) {
    ++t_.sent;
    r_.lines.push_back("would send the mail of user " + std::to_string(h.fromuser) + " from " + pm.mail.from_address +
                       " to " + pm.mail.to);
    return Next::mark;
  }
  const dos::Result<dos::ProgramEnd> end =
      dos::run_program({o_.sendmail, "-oi", "-f", pm.mail.from_address, "--", pm.mail.to}, pm.bytes);
  if (!end) {
    r_.problem(kTryLater, "cannot run " + o_.sendmail + ": " + end.status().reason() + "; the mail waits for the next run");
    return Next::stop;
  }
  if (end->status == kTryLater) {
    r_.problem(kTryLater, "the mail server asks to try again later (" + first_line(end->said) + ")");
    return Next::stop;
  }
  if (end->status != 0)
    return tell({h.fromuser, pm.text.to_address, pm.text.title,
                 "the mail server refused it (exit status " + std::to_string(end->status) + ")", end->said});
  ++t_.sent;
  r_.lines.push_back("sent the mail of user " + std::to_string(h.fromuser) + " from " + pm.mail.from_address + " to " +
                     pm.mail.to + ", Message-ID <" + pm.mail.message_id + ">");
  return Next::mark;
}

bool Pass::packets(const std::string& host, std::string_view file, std::size_t end) {
  const Scan scanned = scan(file.substr(0, end));
  for (const Packet& p : scanned.packets) {
    if (p.header.main_type == kProcessed) continue;
    if (packet(p, file.substr(p.offset, p.size)) == Next::stop) return false;
    if (checking()) continue;
    if (const dos::Status m = dos::write_at(host, p.offset + kMainTypeOffset, kMarked); !m) {
      r_.problem(kIoError, "cannot mark a packet processed in " + host + ": " + m.reason());
      return false;
    }
  }
  return true;
}

// Puts what cannot be read aside in S<node>.BAD: the whole of a compressed
// file, or the packet cut short and what follows it.  Returns where the
// readable part ends, or nothing when the run is to stop.
std::optional<std::size_t> put_aside(const Settings& s, const Claimed& c, bool checking, Report& r) {
  const Scan sc = scan(c.bytes);
  const std::size_t end = sc.compressed ? 0 : sc.cut_at;
  if (end == c.bytes.size()) return end;
  const std::string what = sc.compressed ? "a compressed file of " + std::to_string(c.bytes.size()) + " bytes"
                                         : std::to_string(c.bytes.size() - end) + " bytes of a packet cut short at byte " +
                                               std::to_string(end);
  if (checking) {
    r.problem(kDataError, "would keep " + what + " in " + name_of(s.files.bad));
    return end;
  }
  if (const dos::Status a = append_whole(s.files.bad, std::string_view(c.bytes).substr(end)); !a) {
    r.problem(dos::no_room(a) ? kTryLater : kIoError, "cannot keep " + what + " in " + name_of(s.files.bad) + ": " + a.reason());
    return std::nullopt;
  }
  if (const dos::Status t = dos::cut_to(c.host, end); !t) {
    r.problem(kIoError, "cannot shorten " + c.host + ": " + t.reason());
    return std::nullopt;
  }
  r.problem(kDataError, "kept " + what + " in " + name_of(s.files.bad) + "; it is not sent");
  return end;
}

// The tally, when there was anything to count: a run that found nothing
// says nothing, so that cron mails only what needs saying.
void summary(const Tally& t, Report& r) {
  if (t.sent + t.not_sent + t.kept + t.foreign == 0) return;
  r.lines.push_back(std::to_string(t.sent) + " sent, " + std::to_string(t.not_sent) + " not sent (the users told), " +
                    std::to_string(t.kept) + " of other types kept, " + std::to_string(t.foreign) +
                    " not from this board's users kept");
}

void check(const Settings& s, const Options& o, const std::vector<threads::Delivered>& remembered, Report& r) {
  const dos::Result<std::vector<Looked>> files = look(s.files);
  if (!files) {
    r.problem(kIoError, "cannot read " + name_of(s.files.outbound) + ": " + files.status().reason());
    return;
  }
  Pass pass(s, o, remembered, r);
  for (const Looked& f : *files) {
    r.lines.push_back(f.name + ": " + std::to_string(f.bytes.size()) + " bytes");
    const std::optional<std::size_t> end = put_aside(s, Claimed{Claimed::State::claimed, {}, f.bytes}, true, r);
    pass.packets({}, f.bytes, *end);
  }
  summary(pass.tally(), r);
}

// One claim of the outbound file, worked through; false when the run
// stops (or nothing was there to claim).
bool send_once(const Settings& s, const Options& o, const std::vector<threads::Delivered>& remembered, Report& r,
               Tally& total) {
  const dos::Result<Claimed> c = claim(s.files);
  if (!c) {
    r.problem(dos::no_room(c.status()) ? kTryLater : kIoError,
              "cannot claim " + name_of(s.files.outbound) + ": " + c.status().reason());
    return false;
  }
  if (c->state == Claimed::State::nothing) return false;
  if (c->state == Claimed::State::being_written) {
    r.lines.push_back(name_of(c->host) + " is being written; it is sent on the next run");
    return false;
  }
  const std::optional<std::size_t> end = put_aside(s, *c, false, r);
  if (!end) return false;
  Pass pass(s, o, remembered, r);
  const bool whole = pass.packets(c->host, c->bytes, *end);
  total.sent += pass.tally().sent;
  total.not_sent += pass.tally().not_sent;
  total.kept += pass.tally().kept;
  total.foreign += pass.tally().foreign;
  if (!whole) return false;
  // Every packet is done: the work file goes, unless it has grown since.
  dos::Result<dos::File> again = dos::open_regular(s.files.work.c_str(), dos::Mode::binary);
  dos::Result<std::uint64_t> size = again ? again->size() : dos::Result<std::uint64_t>(again.status());
  if (size && *size != *end) {
    r.lines.push_back(name_of(c->host) + " has grown while it was sent; the rest goes on the next run");
    return false;
  }
  if (const dos::Status rm = dos::remove_host(c->host); !rm) {
    r.problem(kIoError, "cannot remove " + c->host + " after sending it: " + rm.reason());
    return false;
  }
  return true;
}

// The mails ptk-receive remembered, which answers thread with; none,
// and a line, when THREADS.PTK cannot be read: the mail still goes.
std::vector<threads::Delivered> remembered_mails(const Settings& s, Report& r) {
  dos::Result<std::vector<threads::Delivered>> mails = threads::remembered(s.config, std::time(nullptr));
  if (mails) return std::move(*mails);
  r.problem(kIoError, std::string("cannot read ") + threads::kFileName + " in the data directory " + s.config.data_dir +
                          ": " + mails.status().reason() + "; answers go without the mail they answer");
  return {};
}

}  // namespace

Report run(const Options& o) {
  Report r;
  const std::optional<Settings> s = settings(o, r);
  if (!s) return r;
  if (o.action == Options::Action::check) {
    check(*s, o, remembered_mails(*s, r), r);
    return r;
  }
  const dos::Result<dos::Lock> lock = dos::lock_directory_of(s->files.work.c_str());
  if (!lock && dos::held_elsewhere(lock.status())) {
    r.lines.push_back("another ptk-send is at work in " + s->net_dir + "; this run leaves it to that one");
    return r;
  }
  if (!lock) {
    r.problem(kIoError, "cannot lock the network directory " + s->net_dir + ": " + lock.status().reason());
    return r;
  }
  const std::vector<threads::Delivered> remembered = remembered_mails(*s, r);
  // A work file a killed run left, then the outbound file written since.
  Tally total;
  for (int pass = 0; pass < 2 && send_once(*s, o, remembered, r, total); ++pass) {
  }
  summary(total, r);
  return r;
}

}  // namespace send
