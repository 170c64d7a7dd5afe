// SPDX-License-Identifier: Apache-2.0
#include "receive/delivery.h"

#include <cerrno>
#include <ctime>

#include "common/board_here.h"
#include "common/cfg_refusal.h"
#include "common/decimal.h"
#include "common/delivery_record.h"
#include "common/names_list.h"
#include "common/ptk_cfg.h"
#include "common/record_length.h"
#include "platform/dos_path.h"
#include "platform/posix/standard_input.h"
#include "receive/addressee.h"
#include "receive/compose.h"
#include "receive/drop.h"
#include "receive/mail_reader.h"

namespace receive {
namespace {

Outcome fail(int status, std::string why, std::vector<std::string> notes = {}) {
  return Outcome{status, std::move(notes), std::move(why)};
}

// A directory of PTK.CFG as the sysop wrote it and as the host path it
// names from the board directory `here`: "NETMAIL\ (/srv/bbs/NETMAIL)".
std::string dir_text(const char* dos_dir, const std::string& here) {
  const dos::Result<std::string> host = dos::host_path(dos_dir);
  if (!host) return dos_dir;
  std::string path = host->starts_with("/") ? *host : here + "/" + *host;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return std::string(dos_dir) + " (" + path + ")";
}

// A user a recipient names, with the first recipient that named them.
struct Addressed {
  std::int16_t unum;
  std::string recipient;
};

struct Lookup {
  std::vector<Addressed> known;
  std::vector<std::string> unknown;  // why each other recipient gets nothing
  dos::Status failed;                // USER.LST could not be read
  std::string waits;                 // why the mail must wait, for a recipient by name
};

// Whether the local part `local` names a user by name, not by number.
bool by_name(const std::string& local) { return !local.empty() && decimal::to_int16(local.c_str()) == 0; }

Lookup look_up(const cfg::Config& c, const std::vector<std::string>& recipients, const users::RecordLength& length,
               const std::string& here) {
  Lookup l;
  for (const std::string& r : recipients) {
    const std::string local = local_part(r);
    if (local.empty()) {
      l.unknown.push_back("no user in the address " + r);
      continue;
    }
    const dos::Result<std::int16_t> unum = addressee(c, local);
    if (!unum) {
      l.failed = unum.status();
      return l;
    }
    // Nobody where the board's own files say the list is read wrong may be
    // a user the search does not reach, or a record the wrong length puts
    // past the end: no bounce for that.
    if (*unum == 0 && length.maxusers_below) {
      l.waits = "no user " + local + " among users 1 to " + std::to_string(c.MAXUSERS - 1) + ": " +
                users::maxusers_text(c, length);
      return l;
    }
    if (*unum == 0 && length.wrong != users::RecordLength::Wrong::no) {
      l.waits = "no user " + local + " in USER.LST read at that length: " + users::wrong_text(length);
      return l;
    }
    if (*unum != 0 && by_name(local)) {
      // The record the name is in must be that user's by the board's own index.
      const dos::Result<users::Vouched> vouched = users::vouch_for(c, *unum);
      if (!vouched) {
        l.waits = "cannot ask NAMES.LST in " + dir_text(c.data_dir, here) + " about user " + std::to_string(*unum) +
                  ": " + vouched.status().reason();
        return l;
      }
      if (!vouched->vouches()) {
        l.waits = local + " is " + users::unvouched_reason(*vouched, *unum) + ": the mail waits";
        return l;
      }
    }
    if (*unum == 0) {
      l.unknown.push_back("no user " + local + " on this board");
    } else if (!record::carries(*unum)) {
      l.unknown.push_back("user number " + std::to_string(*unum) + " cannot be reached: INTERNET.DAT carries users " +
                          std::to_string(record::kFirstUser) + " to " + std::to_string(record::kLastUser) + " only");
    } else {
      bool again = false;  // one message for each user, however often named
      for (const Addressed& a : l.known) again = again || a.unum == *unum;
      if (!again) l.known.push_back({*unum, r});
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
          ") is taken in " + dir_text(c.netmail_dir, here) + ": the mail waits until PTK has tossed them";
  } else {
    why = std::string("cannot write ") + (count == 1 ? "the message" : "the messages") + " into " +
          dir_text(c.netmail_dir, here) + ": " + d.failed.reason();
    if (d.failed.code() == EFBIG)
      why += ": it is larger than the file-size limit this program runs under; raise the limit or lower --max-text";
  }
  if (!d.stranded.empty())
    why += "; " + message_names(d.stranded) + " could not be taken back and will come again";
  return why;
}

}  // namespace

Outcome deliver(const Options& o) {
  if (!o.board.empty()) {
    if (const dos::Status s = dos::enter_directory(o.board.c_str()); !s)
      return fail(kTryLater, "cannot enter the board directory " + o.board + ": " + s.reason());
  }
  const std::string here = cli::board_here(o.board);
  dos::Result<cfg::Config> c = cfg::load_config();
  if (!c) return fail(kTryLater, "cannot read PTK.CFG in " + here + ": " + c.status().reason());
  if (const std::string why = cfg::refusal(*c); !why.empty()) return fail(kTryLater, "PTK.CFG in " + here + ": " + why);

  const dos::Result<int> input = dos::spool_standard_input();
  if (!input)
    return fail(kTryLater, "cannot keep the mail in " + dos::temporary_directory() + ": " + input.status().reason());
  const dos::Result<std::optional<Mail>> mail = read_mail_from(*input);
  if (!mail) return fail(kTryLater, mail.status().reason());
  if (!*mail) return fail(kNotMail, "the input is no mail: it has no header fields");

  // A wrong record length would find a name in another user's record: mail
  // by name waits until it is mended; mail to a user number goes through.
  const users::RecordLength length = users::weigh_record_length(*c);
  if (length.wrong != users::RecordLength::Wrong::no) {
    for (const std::string& r : o.recipients)
      if (by_name(local_part(r))) return fail(kTryLater, users::wrong_text(length));
  }
  const Lookup users = look_up(*c, o.recipients, length, here);
  if (!users.failed)
    return fail(kTryLater, "cannot read USER.LST in " + dir_text(c->data_dir, here) + ": " + users.failed.reason());
  if (!users.waits.empty()) return fail(kTryLater, users.waits);
  if (users.known.empty()) return fail(kNoUser, joined(users.unknown, "; "));

  const std::time_t now = std::time(nullptr);
  std::vector<std::string> messages;
  for (const Addressed& a : users.known)
    messages.push_back(compose_netmail(compose(**mail, a.unum, a.recipient, o.sender, o.max_text, now)));
  Dropped dropped = drop(*c, messages);
  if (dropped.numbers.empty()) return fail(kTryLater, drop_failure(*c, dropped, messages.size(), here), users.unknown);

  Outcome delivered{kDelivered, users.unknown, {}};
  if (const dos::Status finished = finish(dropped); !finished)
    delivered.notes.push_back(std::string("warning: ") + (dropped.numbers.size() == 1 ? "message " : "messages ") +
                              message_names(dropped.numbers) +
                              (dropped.numbers.size() == 1 ? " was" : " were") + " delivered, but " +
                              finished.reason());
  return delivered;
}

}  // namespace receive
