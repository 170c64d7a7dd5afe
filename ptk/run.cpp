// SPDX-License-Identifier: Apache-2.0
#include "ptk/run.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dir_text.h"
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
#include "ptk/scan.h"
#include "ptk/stopped_run.h"
#include "ptk/user_line.h"
#include "ptk/verdict.h"

namespace ptk {
namespace {

// What a run shows of a message while it is judged: at level 2 its header,
// at level 1 that the search begins, at level 2 every record it examines.
class Display : public Shown {
 public:
  explicit Display(std::int16_t debug) : debug_(debug) {}
  void header(const Verdict& v) override {
    if (debug_ >= 2)
      dos::out_printf("\n\rSUBJECT:%s\n\rTOUSER:%s\n\rFROMUSER:%s\n\rTIME:%s\n\r", v.subject, v.addressee, v.from,
                      v.time_day);
  }
  void searching() override {
    if (debug_ >= 1) dos::out_printf("\n\rSearching the user record for a match...\n\r");
  }
  bool wants_records() const override { return debug_ >= 2; }
  void examined(const userrec& u, std::int16_t unum) override { show_userrec(u, unum); }

 private:
  std::int16_t debug_;
};

void report_unreadable(std::int16_t x, const dos::Status& why) {
  report("\n\rNETMAIL %d.MSG could not be read (%s): left in place.\n\r", x, why.reason().c_str());
}

// A write that failed stops the run; the line after it names the file that
// failed (INTERNET.DAT, or the note in INTENT.PTK) and the system's reason.
AfterNumber stop_writing(const char* file, const dos::Status& why) {
  report("\n\n\rError Writing INTERNET.DAT!!!\n\r");
  report_reason(file, why);
  return AfterNumber::stop;
}

// Takes the record at `start` back out of INTERNET.DAT, then drops its
// note; told (and false) when either fails.
bool take_back_told(dos::File& out, std::uint64_t start, IntentNote& note) {
  if (const dos::Status back = take_back(out, start); !back) {
    (void)stop_writing("INTERNET.DAT", back);
    return false;
  }
  if (const dos::Status dropped = note.drop(); !dropped) {
    (void)stop_writing(kNoteFile, dropped);
    return false;
  }
  return true;
}

// A message another program is still writing waits for the next run; that
// is no failure.
AfterNumber still_being_written(std::int16_t debug, std::int16_t x) {
  if (debug >= 1) dos::out_printf("\n\rNETMAIL %d.MSG is still being written: left for the next run.\n\r", x);
  return AfterNumber::scan_on;
}

// A USER.LST the lookup could not search: the message then waits for
// nothing the sysop can see, so the sysop must hear of it.
void tell_list(const cfg::Config& c, const Verdict& v) {
  if (v.list == Lookup::List::searched) return;
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, "USER.LST");
  if (v.list == Lookup::List::not_opened) {
    report("\n\r%s (WWIV User File) could NOT be found.\n\r", path);
    report_reason("USER.LST", v.list_failure);
  } else {
    report("\n\r%s (WWIV User File) could not be read (%s).\n\r", path, v.list_failure.reason().c_str());
  }
}

// What a run does with message `x`, open in `in` under the read lease
// asked for in `lease`: header, lookup and, for a user, delivery.  Without
// `by_name` only messages to a user number are delivered.
class Toss : public Visitor {
 public:
  Toss(const cfg::Config& c, std::int16_t debug, TextMode text, IntentNote& note, bool by_name)
      : c_(c), debug_(debug), text_(text), note_(note), by_name_(by_name), shown_(debug) {}

  AfterNumber unopened(std::int16_t x, const dos::Status& why) override {
    tick();
    // An open that fails because there is no such message passes in
    // silence; anything else is the sysop's to know.
    if (dos::not_regular(why))
      report("\n\rNETMAIL %d.MSG is not a regular file: left in place.\n\r", x);
    else if (!dos::absent(why))
      report_unreadable(x, why);
    return AfterNumber::scan_on;
  }

  AfterNumber opened(std::int16_t x, dos::File& in, dos::Result<dos::Lease>& lease) override {
    tick();
    return toss_message(x, in, lease);
  }

 private:
  void tick() {
    if (debug_ >= 1) dos::out_write(".", 1);
  }
  AfterNumber toss_message(std::int16_t x, dos::File& in, dos::Result<dos::Lease>& lease);

  const cfg::Config& c_;
  std::int16_t debug_;
  TextMode text_;
  IntentNote& note_;
  bool by_name_;
  Display shown_;
};

AfterNumber Toss::toss_message(std::int16_t x, dos::File& in, dos::Result<dos::Lease>& lease) {
  // The message is read under a read lease, which no writer holds it open
  // against and which a writer that opens it meanwhile breaks.  Where leases
  // cannot be had, it is read without.
  if (!lease && dos::being_written(lease.status())) return still_being_written(debug_, x);
  const dos::Result<Verdict> v = judge(c_, in, by_name_, shown_);
  if (!v) {
    report_unreadable(x, v.status());
    return AfterNumber::scan_on;
  }
  tell_list(c_, *v);
  if (v->kind == Verdict::Kind::nobody) return AfterNumber::scan_on;
  if (v->kind == Verdict::Kind::cannot_carry) {
    // Nobody with that number is told as that; a list that cannot be read
    // says nothing of who is in it, so only the reach of the record is.
    const dos::Result<bool> held = users::holds_user(c_, v->unum);
    if (held && !*held)
      report("\n\rNETMAIL %d.MSG is for WWIV user number %d, whom USER.LST does not have (nor could INTERNET.DAT "
             "carry that number): left in place.\n\r",
             x, v->unum);
    else
      report("\n\rNETMAIL %d.MSG is for WWIV user number %d, which INTERNET.DAT cannot carry: left in place.\n\r",
             x, v->unum);
    return AfterNumber::scan_on;
  }
  if (debug_ >= 1) dos::out_printf("\n\rEXPORTING NETMAIL %d.MSG to WWIV user number %d\n\r", x, v->unum);

  char temp[cfg::kValueSize];
  cfg::form_path(temp, sizeof temp, c_.data_dir, "INTERNET.DAT");
  dos::Result<dos::File> out = dos::open_append(temp);
  if (!out) {
    report("\n\n\rError Creating/Opening INTERNET.DAT!!!\n\r");
    report_reason("INTERNET.DAT", out.status());
    return AfterNumber::stop;
  }
  const dos::Result<std::string> rec = compose_record(in, v->unum, v->from, text_);
  if (!rec) {
    report_unreadable(x, rec.status());
    return AfterNumber::scan_on;
  }
  if (lease && lease->broken()) return still_being_written(debug_, x);
  const Digest digest = blake2b(*rec);
  // Before the record goes in, the note of which message it is of, so that
  // a run stopped before the message is gone never has it delivered twice.
  const char* failed = "INTERNET.DAT";  // the file a failed append names
  const auto noted = [&](std::uint64_t start) -> dos::Status {
    const dos::Result<dos::Identity> id = in.identity();
    if (!id) return id.status();
    const dos::Status written = note_.write(Intent{x, *id, start, rec->size(), digest});
    if (!written) failed = kNoteFile;
    return written;
  };
  // Runs that toss different netmail directories into one data directory
  // take turns at INTERNET.DAT, from the look at its end until the message
  // is gone or its record taken back.  Where the file system has no locks,
  // the run goes on without.  The turn ends before the file is closed: a
  // lock let go on a closed descriptor, or handle, lets go of nothing.
  std::optional<dos::Result<dos::Lock>> turn(out->lock());
  const Appended put = putRecord(*out, *rec, noted);
  if (put.cut > 0)
    report("\n\rINTERNET.DAT ended in part of a record from a run that was stopped: %llu bytes cut off.\n\r",
           static_cast<unsigned long long>(put.cut));
  if (!put.start) {
    (void)note_.drop();
    return stop_writing(failed, put.start.status());
  }
  const std::uint64_t start = *put.start;
  if (lease && !lease->release()) {
    // A writer came while the record was made from what was there then.
    if (!take_back_told(*out, start, note_)) return AfterNumber::stop;
    turn.reset();
    if (const dos::Status closed = out->close(); !closed) return stop_writing("INTERNET.DAT", closed);
    return still_being_written(debug_, x);
  }

  const std::string message = in.host();
  (void)in.close();
  if (const dos::Status gone = dos::remove_host(message); !gone) {
    // Left in place with its record, it would be delivered again by every
    // run: the record goes, and the message waits for the sysop.
    if (!take_back_told(*out, start, note_)) return AfterNumber::stop;
    report("\n\rNETMAIL %d.MSG could not be deleted (%s): its record was taken back and the message left in place.\n\r",
           x, gone.reason().c_str());
  } else if (const dos::Status dropped = note_.drop(); !dropped) {
    return stop_writing(kNoteFile, dropped);
  }
  // The record reached the disk before the message went: a failure now
  // cannot take it back, only be told.
  turn.reset();
  if (const dos::Status closed = out->close(); !closed) return stop_writing("INTERNET.DAT", closed);
  return AfterNumber::scan_on;
}

}  // namespace

int run(const cfg::Config& c, std::int16_t debug, TextMode text) {
  // Only one run at a time may toss a netmail directory; the lock is held
  // until the run ends.  Without it nothing would keep a second run from
  // delivering the same messages, so a run that cannot take it ends too.
  char fn[cfg::kValueSize];
  cfg::form_path(fn, sizeof fn, c.netmail_dir, "1.MSG");
  const dos::Result<dos::Lock> lock = dos::lock_directory_of(fn);
  if (!lock && dos::held_elsewhere(lock.status())) {
    dos::out_printf("\n\rAnother PTK run is tossing this netmail directory: this run ends.\n\r");
    return 1;
  }
  if (!lock) {
    report("\n\rThe netmail directory %s cannot be locked against another run (%s): this run ends.\n\r",
           cfg::with_host_path(c.netmail_dir).c_str(), lock.status().reason().c_str());
    return 1;
  }

  // What a run that was stopped left half done comes first.
  const dos::Result<dos::Identity> directory = dos::identity_of(c.netmail_dir);
  IntentNote note(c, directory);
  const Completed stopped = complete_stopped_run(c, directory, note);
  if (stopped.stuck) {
    report("\n\rNETMAIL %d.MSG was delivered by a run that was stopped, but could not be deleted (%s): left in "
           "place, not delivered again; this run ends.\n\r",
           *stopped.stuck, stopped.why.reason().c_str());
    return 1;
  }
  if (stopped.deleted && debug >= 1)
    dos::out_printf("\n\rNETMAIL %d.MSG was delivered by a run that was stopped: deleted now.\n\r", *stopped.deleted);

  // A record length that does not fit USER.LST would find a name in
  // another user's record: no mail goes by name until it is mended.
  const std::string misfit = users::misfit_of(c);
  if (!misfit.empty()) report("\n\r%s\n\r", misfit.c_str());

  Toss toss(c, debug, text, note, misfit.empty());
  if (scan(c, toss) == AfterNumber::stop) return 1;

  // A directory that cannot be listed now was searched all the same: the
  // messages it holds past the threshold are counted by the next run.
  if (const dos::Result<long> past = messages_from(c.netmail_dir, c.MAX_SEARCH); past && *past > 0)
    report("\n\rNETMAIL holds %ld message(s) numbered %d or above, past the maximum search threshold: raise it in "
           "PTK.CFG.\n\r",
           *past, c.MAX_SEARCH);
  return reported() ? 1 : 0;
}

}  // namespace ptk
