// SPDX-License-Identifier: Apache-2.0
#include "ptk/run.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/netmail_layout.h"
#include "common/path_text.h"
#include "common/user_list.h"
#include "common/user_list_shape.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/dos_stdout.h"
#include "platform/run_lock.h"
#include "platform/text_mode.h"
#include "ptk/blake2b.h"
#include "ptk/intent_note.h"
#include "ptk/put_record.h"
#include "ptk/report.h"
#include "ptk/stopped_run.h"
#include "ptk/verdict.h"

namespace ptk {
namespace {

enum class Next { scan_on, stop };

void report_unreadable(std::int16_t x, const dos::Status& why) {
  report("\n\rNETMAIL %d.MSG could not be read (%s): left in place.\n\r", x, why.reason().c_str());
}

Next stop_writing() {
  report("\n\n\rError Writing INTERNET.DAT!!!\n\r");
  return Next::stop;
}

// A message another program is still writing waits for the next run; that
// is no failure.
Next still_being_written(std::int16_t debug, std::int16_t x) {
  if (debug >= 1) dos::out_printf("\n\rNETMAIL %d.MSG is still being written: left for the next run.\n\r", x);
  return Next::scan_on;
}

// Message `x`, open in `in`: header, lookup and, for a user, delivery.
// Without `by_name` only messages to a user number are delivered.
Next toss_message(const cfg::Config& c, std::int16_t debug, TextMode text, std::int16_t x, dos::File in,
                  IntentNote& note, bool by_name) {
  // The message is read under a read lease, which no writer holds it open
  // against and which a writer that opens it meanwhile breaks.  Where leases
  // cannot be had, it is read without.
  dos::Result<dos::Lease> lease = in.lease();
  if (!lease && dos::being_written(lease.status())) return still_being_written(debug, x);
  const dos::Result<Verdict> v = judge(c, debug, in, Search{.by_name = by_name});
  if (!v) {
    report_unreadable(x, v.status());
    return Next::scan_on;
  }
  if (v->kind == Verdict::Kind::nobody) return Next::scan_on;
  if (v->kind == Verdict::Kind::cannot_carry && !users::has_user(c, v->unum)) {
    report("\n\rNETMAIL %d.MSG is for WWIV user number %d, whom USER.LST does not have (nor could INTERNET.DAT "
           "carry that number): left in place.\n\r",
           x, v->unum);
    return Next::scan_on;
  }
  if (v->kind == Verdict::Kind::cannot_carry) {
    report("\n\rNETMAIL %d.MSG is for WWIV user number %d, which INTERNET.DAT cannot carry: left in place.\n\r", x,
           v->unum);
    return Next::scan_on;
  }
  if (debug >= 1) dos::out_printf("\n\rEXPORTING NETMAIL %d.MSG to WWIV user number %d\n\r", x, v->unum);

  char temp[cfg::kValueSize];
  cfg::form_path(temp, sizeof temp, c.data_dir, "INTERNET.DAT");
  dos::Result<dos::File> out = dos::open_append(temp);
  if (!out) {
    report("\n\n\rError Creating/Opening INTERNET.DAT!!!\n\r");
    report_reason("INTERNET.DAT", out.status());
    return Next::stop;
  }
  const dos::Result<std::string> rec = compose_record(in, v->unum, v->from, text);
  if (!rec) {
    report_unreadable(x, rec.status());
    return Next::scan_on;
  }
  if (lease && lease->broken()) return still_being_written(debug, x);
  const Digest digest = blake2b(*rec);
  // Before the record goes in, the note of which message it is of, so that
  // a run stopped before the message is gone never has it delivered twice.
  const auto noted = [&](std::uint64_t start) -> dos::Status {
    const dos::Result<dos::Identity> id = in.identity();
    if (!id) return id.status();
    return note.write(Intent{x, *id, start, rec->size(), digest});
  };
  // Runs that toss different netmail directories into one data directory
  // take turns at INTERNET.DAT, from the look at its end until the message
  // is gone or its record taken back.  Where the file system has no locks,
  // the run goes on without.
  const dos::Result<dos::Lock> turn = out->lock();
  const dos::Result<std::uint64_t> start = putRecord(*out, *rec, noted);
  if (!start) {
    (void)note.drop();
    return stop_writing();
  }
  if (lease && !lease->release()) {
    // A writer came while the record was made from what was there then.
    if (!take_back(*out, *start) || !note.drop()) return stop_writing();
    if (!out->close()) return stop_writing();
    return still_being_written(debug, x);
  }

  const std::string message = in.host();
  (void)in.close();
  if (const dos::Status gone = dos::remove_host(message); !gone) {
    // Left in place with its record, it would be delivered again by every
    // run: the record goes, and the message waits for the sysop.
    if (!take_back(*out, *start) || !note.drop()) return stop_writing();
    report("\n\rNETMAIL %d.MSG could not be deleted (%s): its record was taken back and the message left in place.\n\r",
           x, gone.reason().c_str());
  } else if (!note.drop()) {
    return stop_writing();
  }
  // The record reached the disk before the message went: a failure now
  // cannot take it back, only be told.
  if (!out->close()) return stop_writing();
  return Next::scan_on;
}

}  // namespace

void message_path(const cfg::Config& c, std::int16_t x, char (&fn)[cfg::kValueSize]) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%d", x);
  cfg::form_path(fn, sizeof fn, c.netmail_dir, buffer, ".MSG");
}

dos::Result<long> messages_from(const char* netmail_dir, std::int16_t from) {
  const dos::Result<std::vector<std::string>> names = dos::directory_names(netmail_dir);
  if (!names) return names.status();
  long count = 0;
  for (const std::string& name : *names)
    if (netmail::message_number(name) >= from) ++count;
  return count;
}

int run(const cfg::Config& c, std::int16_t debug, TextMode text) {
  // Only one run at a time may toss a netmail directory; the lock is held
  // until the run ends.
  char fn[cfg::kValueSize];
  cfg::form_path(fn, sizeof fn, c.netmail_dir, "1.MSG");
  const dos::Result<dos::Lock> lock = dos::lock_directory_of(fn);
  if (!lock && dos::held_elsewhere(lock.status())) {
    dos::out_printf("\n\rAnother PTK run is tossing this netmail directory: this run ends.\n\r");
    return 1;
  }

  // What a run that was stopped left half done comes first.
  const dos::Result<dos::Identity> directory = dos::identity_of(c.netmail_dir);
  IntentNote note(c, directory);
  if (!complete_stopped_run(c, debug, directory, note)) return 1;

  // A record length that does not fit USER.LST would find a name in
  // another user's record: no mail goes by name until it is mended.
  const std::string misfit = users::misfit_of(c);
  if (!misfit.empty()) report("\n\r%s\n\r", misfit.c_str());

  std::int16_t x = 1;
  do {
    message_path(c, x, fn);
    if (debug >= 1) dos::out_write(".", 1);
    dos::Result<dos::File> in = dos::open_regular(fn, dos::Mode::binary);
    // An open that fails because there is no such message passes in
    // silence; anything else is the sysop's to know.
    if (!in && dos::not_regular(in.status()))
      report("\n\rNETMAIL %d.MSG is not a regular file: left in place.\n\r", x);
    else if (!in && !dos::absent(in.status()))
      report_unreadable(x, in.status());
    if (in && toss_message(c, debug, text, x, std::move(*in), note, misfit.empty()) == Next::stop) return 1;
    ++x;
  } while (x < c.MAX_SEARCH);

  // A directory that cannot be listed now was searched all the same: the
  // messages it holds past the threshold are counted by the next run.
  if (const dos::Result<long> past = messages_from(c.netmail_dir, c.MAX_SEARCH); past && *past > 0)
    report("\n\rNETMAIL holds %ld message(s) numbered %d or above, past the maximum search threshold: raise it in "
           "PTK.CFG.\n\r",
           *past, c.MAX_SEARCH);
  return reported() ? 1 : 0;
}

}  // namespace ptk
