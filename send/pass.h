// SPDX-License-Identifier: Apache-2.0
// The work through the packets of one claimed outbound file, or the look
// at one: each packet sent, kept, or its writer told, and marked
// processed once it is done with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.h"
#include "common/thread_file.h"
#include "send/bounce.h"
#include "send/email_text.h"
#include "send/packet.h"
#include "send/settings.h"
#include "send/user_name.h"

namespace send {

struct Tally {
  int sent = 0, not_sent = 0, kept = 0, foreign = 0, elsewhere = 0;
  Tally& operator+=(const Tally& t);
};

// The line of the tally, when there was anything to count: a run that
// found nothing says nothing of it, so that cron mails only what needs
// saying.  `checking`: what a run would count.
void summary(const Tally& t, outcome::Report& r, bool checking = false);

class Pass {
 public:
  // Through the packets of network directory `d`'s file, written last at
  // `file_time` (Unix seconds, 0 when not known); an answer threads with
  // the mail of `remembered` it answers.
  Pass(const Settings& s, const NetDir& d, const Options& o, const std::vector<threads::Delivered>& remembered,
       outcome::Report& r, std::int64_t file_time)
      : s_(s), d_(d), o_(o), remembered_(remembered), r_(r), board_(s.board_in(d)), file_time_(file_time) {}

  // Each packet of `file` (the work file at `host`) up to `end` sent, kept
  // or told; false when the run is to stop.
  bool packets(const std::string& host, std::string_view file, std::size_t end);
  const Tally& tally() const { return t_; }

 private:
  // What became of one packet: done with (to be marked), or the run stops
  // here and the packet waits for the next.
  enum class AfterPacket { mark, stop };

  AfterPacket packet(const Packet& p, std::string_view bytes);
  AfterPacket forwarded(const Packet& p, std::string_view bytes, const EmailText& text, const NamedUser& forwarder);
  AfterPacket hand_over(const Packet& p, const std::string& from, const std::string& to, const std::string& bytes,
                        const std::string& typed, const std::string& title, const std::string& id);
  AfterPacket keep(std::string_view bytes, const std::string& what);
  AfterPacket tell(const NotSent& n);
  bool checking() const { return o_.action == Options::Action::check; }

  const Settings& s_;
  const NetDir& d_;
  const Options& o_;
  const std::vector<threads::Delivered>& remembered_;
  outcome::Report& r_;
  const Board board_;
  const std::int64_t file_time_;
  Tally t_;
};

}  // namespace send
