// SPDX-License-Identifier: Apache-2.0
#include "send/run.h"

#include <ctime>
#include <optional>
#include <vector>

#include "common/thread_file.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/posix/in_place.h"
#include "platform/posix/new_file.h"
#include "platform/run_lock.h"
#include "send/claim.h"
#include "send/pass.h"
#include "send/settings.h"
#include "send/whole_file.h"

namespace send {
namespace {

// Puts what cannot be read aside in S<node>.BAD: the whole of a compressed
// file, or the packet cut short and what follows it.  Returns where the
// readable part ends, or nothing when the run is to stop.
std::optional<std::size_t> put_aside(const NetDir& d, const Claimed& c, bool checking, outcome::Report& r) {
  const Scan sc = scan(c.bytes);
  const std::size_t end = sc.compressed ? 0 : sc.cut_at;
  if (end == c.bytes.size()) return end;
  const std::string what = sc.compressed ? "a compressed file of " + std::to_string(c.bytes.size()) + " bytes"
                                         : std::to_string(c.bytes.size() - end) + " bytes of a packet cut short at byte " +
                                               std::to_string(end);
  const std::string bad = name_of(d.files.bad);
  if (checking) {
    r.problem(kDataError, "would keep " + what + " in " + bad);
    return end;
  }
  if (const dos::Status a = append_whole(d.files.bad, std::string_view(c.bytes).substr(end)); !a) {
    r.problem(dos::no_room(a) ? kTryLater : kIoError, "cannot keep " + what + " in " + bad + ": " + a.reason());
    return std::nullopt;
  }
  if (const dos::Status t = dos::cut_to(c.host, end); !t) {
    r.problem(kIoError, "cannot shorten " + c.host + ": " + t.reason());
    return std::nullopt;
  }
  r.problem(kDataError, "kept " + what + " in " + bad + "; it is not sent");
  return end;
}

// The line of a run or a look that found no outbound file anywhere, with
// where it looked.
std::string nowhere(const Settings& s) {
  std::string line = "no S" + std::to_string(s.gateway) + ".NET in any network directory; looked in";
  for (std::size_t i = 0; i < s.dirs.size(); ++i) {
    line += (i == 0 ? " " : ", ") + s.dirs[i].label();
    if (!s.dirs[i].usable) line += ", which cannot be used: " + s.dirs[i].usable.reason();
  }
  return line;
}

// Whether network directory `d` is to be worked through: usable, with the
// work file or the outbound file there.  A file there in a network whose
// node is not known is told, and left.
bool holds_mail(const NetDir& d, outcome::Report& r) {
  if (!d.usable) return false;
  const dos::Result<bool> there = holds_outbound(d.files);
  if (!there) {
    r.problem(kIoError, "cannot look for " + name_of(d.files.outbound) + " in " + d.dir + ": " + there.status().reason());
    return false;
  }
  if (*there && !d.node) {
    r.problem(kConfig, name_of(d.files.outbound) + " in " + d.label() +
                           " is not sent: NETWORKS.DAT gives no node of this board in that network; give --board-node N");
    return false;
  }
  return *there;
}

// The mails ptk-receive remembered, which answers thread with: read once a
// run, when the first outbound file is worked through.  None, and a line,
// when THREADS.PTK cannot be read: the mail still goes.
class Remembered {
 public:
  const std::vector<threads::Delivered>& mails(const Settings& s, outcome::Report& r) {
    if (mails_) return *mails_;
    dos::Result<std::vector<threads::Delivered>> read = threads::remembered(s.config, std::time(nullptr));
    if (read) return mails_.emplace(std::move(*read));
    r.problem(kIoError, std::string("cannot read ") + threads::kFileName + " in the data directory " + s.config.data_dir +
                            ": " + read.status().reason() + "; answers go without the mail they answer");
    return mails_.emplace();
  }

 private:
  std::optional<std::vector<threads::Delivered>> mails_;
};

void check(const Settings& s, const Options& o, outcome::Report& r) {
  Remembered remembered;
  r.lines.push_back("the mail domain: " + s.domain + "; the board's clock in " +
                    (s.zone.empty() ? std::string("the host's local zone") : s.zone));
  Tally total;
  bool found = false;
  for (const NetDir& d : s.dirs) {
    if (!d.usable) {
      r.lines.push_back(d.label() + ": cannot be used: " + d.usable.reason());
      continue;
    }
    const dos::Result<std::vector<Looked>> files = look(d.files);
    if (!files) {
      r.problem(kIoError, "cannot read " + name_of(d.files.outbound) + " in " + d.dir + ": " + files.status().reason());
      continue;
    }
    if (files->empty()) {
      r.lines.push_back(d.label() + ": no " + name_of(d.files.outbound));
      continue;
    }
    found = true;
    if (!holds_mail(d, r)) continue;
    for (const Looked& f : *files) {
      r.lines.push_back(d.label() + ": " + f.name + ", " + std::to_string(f.bytes.size()) + " bytes");
      const std::optional<std::size_t> end = put_aside(d, Claimed{Claimed::State::claimed, {}, f.bytes, f.written}, true, r);
      Pass pass(s, d, o, remembered.mails(s, r), r, f.written);
      pass.packets({}, f.bytes, *end);
      total += pass.tally();
    }
  }
  if (!found) r.lines.push_back(nowhere(s));
  summary(total, r, true);
  r.lines.push_back("a run would exit with status " + std::to_string(r.status));
}

// What one claim of a network directory's outbound file came to.
enum class Claim { done, again, stop };

// One claim of the outbound file of `d`, worked through: again when it was
// sent whole and removed (the next claim takes what was written since).
Claim send_once(const Settings& s, const NetDir& d, const Options& o, Remembered& remembered, outcome::Report& r,
                Tally& total) {
  const dos::Result<Claimed> c = claim(d.files);
  if (!c) {
    r.problem(dos::no_room(c.status()) ? kTryLater : kIoError,
              "cannot claim " + name_of(d.files.outbound) + " in " + d.dir + ": " + c.status().reason());
    return Claim::stop;
  }
  if (c->state == Claimed::State::nothing) return Claim::done;
  if (c->state == Claimed::State::being_written) {
    r.lines.push_back(name_of(c->host) + " in " + d.dir + " is being written; it is sent on the next run");
    return Claim::done;
  }
  const std::optional<std::size_t> end = put_aside(d, *c, false, r);
  if (!end) return Claim::stop;
  Pass pass(s, d, o, remembered.mails(s, r), r, c->written);
  const bool whole = pass.packets(c->host, c->bytes, *end);
  total += pass.tally();
  if (!whole) return Claim::stop;
  // Every packet is done: the work file goes, unless it has grown since.
  dos::Result<dos::File> again = dos::open_regular(d.files.work.c_str(), dos::Mode::binary);
  dos::Result<std::uint64_t> size = again ? again->size() : dos::Result<std::uint64_t>(again.status());
  if (size && *size != *end) {
    r.lines.push_back(name_of(c->host) + " in " + d.dir + " has grown while it was sent; the rest goes on the next run");
    return Claim::done;
  }
  if (const dos::Status rm = dos::remove_host(c->host); !rm) {
    r.problem(kIoError, "cannot remove " + c->host + " after sending it: " + rm.reason());
    return Claim::stop;
  }
  return Claim::again;
}

// The work through network directory `d` under its lock; false when the
// run is to stop.
bool send_from(const Settings& s, const NetDir& d, const Options& o, Remembered& remembered, outcome::Report& r,
               Tally& total) {
  const dos::Result<dos::Lock> lock = dos::lock_directory_of(d.files.work.c_str());
  if (!lock && dos::held_elsewhere(lock.status())) {
    r.lines.push_back("another ptk-send is at work in " + d.dir + "; this run leaves it to that one");
    return true;
  }
  if (!lock) {
    r.problem(kIoError, "cannot lock the network directory " + d.dir + ": " + lock.status().reason());
    return true;
  }
  // A work file a killed run left, then the outbound file written since.
  for (int pass = 0; pass < 2; ++pass) {
    const Claim c = send_once(s, d, o, remembered, r, total);
    if (c == Claim::stop) return false;
    if (c == Claim::done) break;
  }
  return true;
}

}  // namespace

outcome::Report run(const Options& o) {
  outcome::Report r;
  const std::optional<Settings> s = settings(o, r);
  if (!s) return r;
  if (o.action == Options::Action::check) {
    check(*s, o, r);
    return r;
  }
  Remembered remembered;
  Tally total;
  bool found = false;
  for (const NetDir& d : s->dirs) {
    if (!holds_mail(d, r)) continue;
    found = true;
    // A mail server that is to be tried later is so for every network.
    if (!send_from(*s, d, o, remembered, r, total)) break;
  }
  if (!found && r.problems.empty()) r.lines.push_back(nowhere(*s));
  summary(total, r);
  return r;
}

}  // namespace send
