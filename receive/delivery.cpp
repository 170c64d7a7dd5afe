// SPDX-License-Identifier: Apache-2.0
#include "receive/delivery.h"

#include <cerrno>
#include <ctime>

#include "common/board_dir.h"
#include "common/cfg_refusal.h"
#include "common/delivery_record.h"
#include "common/dir_text.h"
#include "common/ptk_cfg.h"
#include "common/thread_file.h"
#include "common/user_list_shape.h"
#include "platform/dos_path.h"
#include "platform/posix/standard_input.h"
#include "receive/addressee.h"
#include "receive/compose.h"
#include "receive/drop.h"
#include "receive/mail_reader.h"

namespace receive {
namespace {

outcome::Report fail(int status, std::string why, const std::vector<std::string>& notes = {}) {
  outcome::Report r;
  for (const std::string& note : notes) r.note(note);
  r.problem(status, std::move(why));
  return r;
}

// A user a recipient names, with the first recipient that named them.
struct Addressed {
  std::int16_t unum;
  std::string recipient;
};

// "4 and 9", "4, 9 and 12".
std::string numbers_text(const std::vector<std::int16_t>& numbers) {
  std::string s;
  for (std::size_t i = 0; i < numbers.size(); ++i)
    s += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[i]);
  return s;
}

struct Lookup {
  std::vector<Addressed> known;
  std::vector<std::string> unknown;  // why each other recipient gets nothing
  dos::Status failed;                // USER.LST could not be read
};

Lookup look_up(const cfg::Config& c, const std::vector<std::string>& recipients) {
  Lookup l;
  for (const std::string& r : recipients) {
    const std::string local = local_part(r);
    if (local.empty()) {
      l.unknown.push_back("no user in the address " + r);
      continue;
    }
    const dos::Result<std::vector<std::int16_t>> named = addressees(c, local);
    if (!named) {
      l.failed = named.status();
      return l;
    }
    if (named->size() > 1) {
      l.unknown.push_back("more than one user " + local + " on this board (users " + numbers_text(*named) + ")");
      continue;
    }
    const std::int16_t unum = named->empty() ? std::int16_t{0} : named->front();
    if (unum == 0) {
      l.unknown.push_back("no user " + local + " on this board");
    } else if (!record::carries(unum)) {
      l.unknown.push_back("user number " + std::to_string(unum) + " cannot be reached: INTERNET.DAT carries users " +
                          std::to_string(record::kFirstUser) + " to " + std::to_string(record::kLastUser) + " only");
    } else {
      bool again = false;  // one message for each user, however often named
      for (const Addressed& a : l.known) again = again || a.unum == unum;
      if (!again) l.known.push_back({unum, r});
    }
  }
  return l;
}

std::string joined(const std::vector<std::string>& parts, const char* between) {
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : between) + p;
  return s;
}

std::string message_names(const std::vector<int>& numbers) {
  std::vector<std::string> names;
  for (const int x : numbers) names.push_back(std::to_string(x) + ".MSG");
  return joined(names, ", ");
}

// Why the messages could not be put, with what the sysop can do.
std::string drop_failure(const cfg::Config& c, const Dropped& d, std::size_t count, const std::string& here) {
  std::string why;
  if (d.numbers_taken) {
    why = "every message number below the maximum search threshold (" + std::to_string(c.MAX_SEARCH) +
          ") is taken in " + cfg::with_host_path(c.netmail_dir, here) + ": the mail waits until PTK has tossed them";
  } else {
    why = std::string("cannot write ") + (count == 1 ? "the message" : "the messages") + " into " +
          cfg::with_host_path(c.netmail_dir, here) + ": " + d.failed.reason();
    if (d.failed.code() == EFBIG)
      why += ": it is larger than the file-size limit this program runs under; raise the limit or lower --max-text";
  }
  if (!d.stranded.empty())
    why += "; " + message_names(d.stranded) + " could not be taken back and will come again";
  return why;
}

// `address` in lower case when it is plain ASCII with an '@', the only
// kind an answer goes to; else empty.
std::string plain_address(const std::string& address) {
  if (address.find('@') == std::string::npos) return {};
  std::string a;
  for (const char ch : address) {
    if (static_cast<unsigned char>(ch) <= 0x20 || static_cast<unsigned char>(ch) >= 0x7F) return {};
    a += ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  }
  return a;
}

// What THREADS.PTK keeps of the mail delivered to user `unum`, whose
// message has the subject `subject`: nothing for a mail without a
// Message-ID or an address to answer.
std::optional<threads::Delivered> to_remember(const Mail& mail, std::int16_t unum, const std::string& subject,
                                              const std::optional<std::string>& envelope_sender, std::time_t now) {
  threads::Delivered d;
  d.when = now;
  d.unum = unum;
  d.from = plain_address(!mail.from_address.empty() ? mail.from_address : envelope_sender.value_or(""));
  d.reply_to = plain_address(mail.reply_to_address);
  d.message_id = mail.message_id;
  d.references = mail.answers;
  d.subject = subject;
  if (d.from.empty() || !threads::plain_id(d.message_id)) return std::nullopt;
  return d;
}

}  // namespace

outcome::Report deliver(const Options& o) {
  const std::string here = board_dir::here(o.board);
  dos::Result<cfg::Config> c = cfg::load_config();
  if (!c) return fail(kTryLater, "cannot read PTK.CFG in " + here + ": " + c.status().reason());
  if (const std::string why = cfg::refusal(*c); !why.empty()) return fail(kTryLater, "PTK.CFG in " + here + ": " + why);

  const dos::Result<int> input = dos::spool_standard_input();
  if (!input)
    return fail(kTryLater, "cannot keep the mail in " + dos::temporary_directory() + ": " + input.status().reason());
  const dos::Result<std::optional<Mail>> mail = read_mail_from(*input);
  if (!mail) return fail(kTryLater, mail.status().reason());
  if (!*mail) return fail(kNotMail, "the input is no mail: it has no header fields");

  // A record length that does not fit USER.LST would find a name in
  // another user's record: the mail waits until it is mended.
  if (const std::string misfit = users::misfit_of(*c); !misfit.empty()) return fail(kTryLater, misfit);
  const Lookup users = look_up(*c, o.recipients);
  if (!users.failed)
    return fail(kTryLater,
                "cannot read USER.LST in " + cfg::with_host_path(c->data_dir, here) + ": " + users.failed.reason());
  if (users.known.empty()) return fail(kNoUser, joined(users.unknown, "; "));

  const std::time_t now = std::time(nullptr);
  std::vector<std::string> messages;
  std::vector<threads::Delivered> remembered;
  for (const Addressed& a : users.known) {
    const Netmail m = compose(**mail, a.unum, a.recipient, o.sender, o.max_text, now);
    messages.push_back(compose_netmail(m));
    if (std::optional<threads::Delivered> d = to_remember(**mail, a.unum, m.subject, o.sender, now))
      remembered.push_back(std::move(*d));
  }
  Dropped dropped = drop(*c, messages);
  if (dropped.numbers.empty()) return fail(kTryLater, drop_failure(*c, dropped, messages.size(), here), users.unknown);

  outcome::Report delivered;
  for (const std::string& note : users.unknown) delivered.note(note);
  if (const std::size_t n = (*mail)->attachments; n > 0)
    delivered.note(n == 1 ? "delivered without its attachment, which the message names"
                          : "delivered without its " + std::to_string(n) + " attachments, which the message names");
  if (const dos::Status finished = finish(dropped); !finished)
    delivered.note(std::string("warning: ") + (dropped.numbers.size() == 1 ? "message " : "messages ") +
                   message_names(dropped.numbers) + (dropped.numbers.size() == 1 ? " was" : " were") +
                   " delivered, but " + finished.reason());
  // Delivered: what the mail's answer needs is kept, or the sysop hears
  // why not; the delivery stands either way.
  if (!remembered.empty()) {
    if (const dos::Status kept = threads::remember(*c, remembered, now); !kept)
      delivered.note(std::string("warning: the mail is delivered, but ") + threads::kFileName + " in " +
                     cfg::with_host_path(c->data_dir, here) +
                     " cannot keep it, so an answer will not thread with it: " + kept.reason());
  }
  return delivered;
}

}  // namespace receive
