// SPDX-License-Identifier: Apache-2.0
#include "receive/delivery.h"

#include <cerrno>
#include <ctime>

#include "common/cfg_refusal.h"
#include "common/ptk_cfg.h"
#include "common/user_list.h"
#include "platform/dos_path.h"
#include "platform/posix/new_file.h"
#include "platform/posix/standard_input.h"
#include "receive/addressee.h"
#include "receive/compose.h"
#include "receive/drop.h"
#include "receive/mail_reader.h"

namespace receive {
namespace {

Outcome fail(int status, std::string message) { return Outcome{status, std::move(message)}; }

// What a failed write of the message tells the mail server: no room waits
// for room; a directory the program may not write in, or a message larger
// than the file size the program may write (which no retry changes), is a
// file that cannot be made; anything else an I/O error.
int write_status(const dos::Status& why) {
  if (dos::no_room(why)) return kTryLater;
  switch (why.code()) {
    case EFBIG:
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
      return kCannotCreate;
    default:
      return kIoError;
  }
}

}  // namespace

Outcome deliver(const Options& o) {
  if (!o.board.empty()) {
    if (const dos::Status s = dos::enter_directory(o.board.c_str()); !s)
      return fail(kConfig, "cannot enter the board directory " + o.board + ": " + s.reason());
  }
  dos::Result<cfg::Config> c = cfg::load_config();
  if (!c) return fail(kConfig, std::string("cannot read PTK.CFG: ") + c.status().reason());
  if (const std::string why = cfg::refusal(*c); !why.empty()) return fail(kConfig, "PTK.CFG: " + why);

  const dos::Result<int> input = dos::spool_standard_input();
  if (!input) return fail(dos::no_room(input.status()) ? kTryLater : kIoError, input.status().reason());
  const std::optional<Mail> mail = read_mail_from(*input);
  if (!mail) return fail(kNotMail, "the input is no mail: it has no header fields");

  const std::string local = local_part(o.recipient);
  if (local.empty()) return fail(kNoUser, "no user in the address " + o.recipient);
  const dos::Result<std::int16_t> unum = addressee(*c, local);
  if (!unum) return fail(kTryLater, "cannot read the board's USER.LST: " + unum.status().reason());
  if (*unum == 0) return fail(kNoUser, "no user " + local + " on this board");
  if (*unum < 1 || *unum > 255)
    return fail(kNoUser, "user number " + std::to_string(*unum) +
                             " cannot be reached: INTERNET.DAT carries users 1 to 255 only");
  // A number names a user only when USER.LST holds that user.
  if (*unum >= c->MAXUSERS || !users::read_userrec(*c, *unum))
    return fail(kNoUser, "no user " + local + " on this board");

  const Netmail message = compose(*mail, *unum, o.recipient, o.sender, o.max_text, std::time(nullptr));
  const dos::Result<Dropped> dropped = drop(*c, compose_netmail(message));
  if (!dropped)
    return fail(write_status(dropped.status()),
                std::string("cannot write the message into ") + c->netmail_dir + ": " + dropped.status().reason() +
                    (dropped.status().code() == EFBIG
                         ? ": it is larger than the file-size limit this program runs under; raise the limit or "
                           "lower --max-text"
                         : ""));
  if (dropped->number == 0)
    return fail(kTryLater, "every message number below the maximum search threshold (" +
                               std::to_string(c->MAX_SEARCH) + ") is taken in " + c->netmail_dir +
                               ": the mail waits until PTK has tossed them");
  if (!dropped->afterwards)
    return fail(kDelivered, "warning: message " + std::to_string(dropped->number) + ".MSG was delivered, but " +
                                dropped->afterwards.reason());
  return {};
}

}  // namespace receive
