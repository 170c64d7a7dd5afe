// SPDX-License-Identifier: Apache-2.0
#include "ptk/check.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/dos_stdout.h"
#include "common/dir_text.h"
#include "common/netmail_layout.h"
#include "common/user_list_shape.h"
#include "ptk/accept_config.h"
#include "ptk/cfg_mistakes.h"
#include "common/path_text.h"
#include "ptk/scan.h"
#include "ptk/stopped_run.h"
#include "ptk/torn_record.h"
#include "ptk/user_ok.h"
#include "ptk/verdict.h"

namespace ptk {
namespace {

using dos::out_printf;

// A value as PTK.CFG holds it, its line end shown as nothing.
std::string shown(const char* value) {
  // Works on a copy, so the configuration keeps its line ends for the checks that come later.
  std::string s(value);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Where a directory of PTK.CFG is on the host, and whether it can be used.
void tell_directory(const char* what, const char* dir) {
  std::string line = std::string(what) + " " + cfg::shown_dir(dir);
  if (const char letter = dos::drive_of(dir)) {
    const std::string source = dos::drive_source(letter);
    line += std::string(" (drive ") + letter + ": " + (source.empty() ? "not mapped" : "mapped by " + source) + ")";
  }
  const dos::Result<std::string> host = dos::host_path(dir);
  if (host) line += " is " + (host->empty() ? std::string(".") : *host);
  const dos::Status usable = dos::usable_directory(dir);
  line += usable ? ": usable" : ": cannot be used: " + usable.reason();
  out_printf("%s\n", line.c_str());
}

// A userrec's text field, up to its first NUL.
std::string text_of(const std::uint8_t* field, std::size_t width) {
  // The width bounds the search: a field filled to its last byte has no NUL to stop at.
  std::size_t n = 0;
  while (n < width && field[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(field), n);
}

// "1 whole record", "3 whole records".
std::string whole_records(unsigned long long n) {
  return std::to_string(n) + (n == 1 ? " whole record" : " whole records");
}

// What the list shows of its record length.
void tell_shape(const users::Shape& s) {
  // Without a sample of the list there are no counts to tell.
  if (!s.read) return;
  out_printf("  record starts at %d bytes: %u of the first %u hold an alias and a real name as the board writes them\n",
             s.configured, s.at_configured.aliases, s.at_configured.sampled);
  // A second line appears only when another length looks likelier than the configured one. The
  // test for 0 must come first, since the size is divided by `likely` below.
  if (s.likely != 0 && s.likely != s.configured)
    out_printf("  record starts at %d bytes (its size is %s of them): %u of the first %u do\n", s.likely,
               whole_records(s.size / static_cast<std::uint64_t>(s.likely)).c_str(), s.at_likely.aliases,
               s.at_likely.sampled);
  out_printf("  record 0 %s\n", s.record0_empty ? "is empty, as the board keeps it" : "holds data");
  if (s.misfit) out_printf("  warning: %s\n", users::misfit_text(s).c_str());
}

// Divides by USER_REC_LEN, which must not be 0 here; check() calls this only after accept_config
// has passed the configuration.
void tell_user_list(const cfg::Config& c, const users::Shape& shape) {
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, "USER.LST");
  dos::Result<dos::File> list = dos::open_read(path, dos::Mode::binary);
  if (!list) {
    // The host's name for the file is preferred, as that is where the owner has to look; the DOS
    // path stands in when it cannot be formed.
    const dos::Result<std::string> host = dos::host_path(path);
    out_printf("USER.LST %s: cannot be opened: %s; messages by name wait\n", host ? host->c_str() : path,
               list.status().reason().c_str());
    return;
  }
  const dos::Result<std::uint64_t> size = list->size();
  if (!size) {
    out_printf("USER.LST %s: %s\n", list->host().c_str(), size.status().reason().c_str());
    return;
  }
  // Made as wide as the file's size, so that the division and the remainder below are both done in
  // 64 bits.
  const auto reclen = static_cast<std::uint64_t>(c.USER_REC_LEN);
  const std::uint64_t records = *size / reclen;
  // Record 0 is no user, so 5 whole records are record 0 and users 1 to 4. A file shorter than one
  // record has not even that.
  const std::string users_in = records == 0 ? "not even record 0"
                               : records == 1 ? "record 0 only"
                                              : "record 0 and users 1 to " + std::to_string(records - 1);
  out_printf("USER.LST %s: %llu bytes, %s of %d bytes (%s)\n", list->host().c_str(),
             static_cast<unsigned long long>(*size), whole_records(records).c_str(), c.USER_REC_LEN, users_in.c_str());
  // MAXUSERS is itself out of reach: with MAXUSERS 500 and 600 records, 599 is above 499 and users
  // 1 to 499 are told. The test for 0 records keeps the unsigned subtraction from wrapping round.
  if (records > 0 && records - 1 > static_cast<std::uint64_t>(c.MAXUSERS - 1))
    out_printf("  a run looks at users 1 to %d only (MAXUSERS %d)\n", c.MAXUSERS - 1, c.MAXUSERS);
  else
    out_printf("  a run looks at every user in it (MAXUSERS %d)\n", c.MAXUSERS);
  // Bytes left over mean either a wrong record length or a list cut short, so this is asked as a
  // question and refuses nothing.
  if (*size % reclen != 0)
    out_printf("  warning: its size is not a multiple of USER_REC_LEN %d: is the record length right?\n",
               c.USER_REC_LEN);
  tell_shape(shape);
}

// Whether the gateway's way would show a reader the kludges of the open
// message `in` (see gateway_shows_kludges).
bool gateway_shows(const dos::File& in) {
  // Every failure here answers false: the result only decides whether check() adds its hint about
  // --text=fido, and the message's own fate is told by judge.
  const dos::Result<std::uint64_t> size = in.size();
  // A file no longer than the header has no text, and the subtraction below would wrap round for a
  // shorter one.
  if (!size || *size <= netmail::kHeaderSize) return false;
  std::string text(static_cast<std::size_t>(*size - netmail::kHeaderSize), '\0');
  if (!in.read_at(netmail::kHeaderSize, text.data(), text.size())) return false;
  return gateway_shows_kludges(text);
}

void tell_delivery_file(const cfg::Config& c) {
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, "INTERNET.DAT");
  // Asked before the file is opened, because each of the three outcomes below ends its line with
  // the answer, also when the file is not there yet.
  const dos::Status append = dos::may_append(path);
  const std::string may = append ? "may be appended to" : "may not be appended to: " + append.reason();
  dos::Result<dos::File> f = dos::open_read(path, dos::Mode::binary);
  if (!f) {
    const dos::Result<std::string> host = dos::host_path(path);
    out_printf("INTERNET.DAT %s: %s; %s\n", host ? host->c_str() : path,
               dos::absent(f.status()) ? "not there yet" : ("cannot be read: " + f.status().reason()).c_str(),
               may.c_str());
    return;
  }
  const dos::Result<std::uint64_t> size = f->size();
  // When the size is not known its failure is passed on in `whole`, so the one test below covers
  // both steps.
  const dos::Result<std::uint64_t> whole = size ? whole_length(*f, *size) : size;
  if (!whole) {
    out_printf("INTERNET.DAT %s: cannot be read: %s; %s\n", f->host().c_str(), whole.status().reason().c_str(),
               may.c_str());
    return;
  }
  // Records end in their only NUL: count them up to where the whole ones end.
  unsigned long records = 0;
  std::string chunk;
  for (std::uint64_t at = 0; at < *whole;) {
    // Pieces of at most 65536 bytes keep the memory small however long the file has grown: 150000
    // bytes are read as 65536, 65536 and 18928.
    chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(*whole - at, 1 << 16)));
    if (!f->read_at(at, chunk.data(), chunk.size())) break;
    // Each comparison adds 1 for a NUL and 0 for any other byte.
    for (const char b : chunk) records += b == '\0';
    at += chunk.size();
  }
  out_printf("INTERNET.DAT %s: %llu bytes, %s; %s\n", f->host().c_str(), static_cast<unsigned long long>(*size),
             whole_records(records).c_str(), may.c_str());
  // Only the whole records were counted above; the difference is the tail. Of 1000 bytes with 940
  // in whole records, 60 are told.
  if (*whole < *size)
    out_printf("  it ends in %llu bytes of a record from a run that was stopped: the next run cuts them off\n",
               static_cast<unsigned long long>(*size - *whole));
}

// A message that a stopped run delivered and did not delete, if the note it
// left still holds (ptk/stopped_run.h): its number.
std::optional<std::int16_t> tell_stopped_run(const cfg::Config& c) {
  // The note is looked up for this very directory, by its identity on the host. Whatever fails
  // from here on gives no number, and the message is then listed like the others.
  const dos::Result<dos::Identity> directory = dos::identity_of(c.netmail_dir);
  if (!directory) return std::nullopt;
  const std::optional<Pending> p = pending_note(c, *directory);
  if (!p) return std::nullopt;
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, "INTERNET.DAT");
  const dos::Result<dos::File> dat = dos::open_read(path, dos::Mode::binary);
  // The note tells only what the stopped run meant to do. INTERNET.DAT has to bear it out before
  // the message is told as delivered.
  if (!dat || !came_true(c, p->intent, *dat)) return std::nullopt;
  out_printf("%d.MSG: delivered by a run that was stopped; the next run deletes it\n", p->intent.message);
  return p->intent.message;
}

// Each message's fate, as a run would decide it now.
class Listing : public Visitor {
 public:
  // Keeps a reference to `c`, which must outlive the listing. scan() calls unopened() or opened()
  // for the numbers it tries, and both answer scan_on whatever they find, so that one bad message
  // does not hide those after it.
  Listing(const cfg::Config& c, bool misfit, std::optional<std::int16_t> stopped) : c_(c), misfit_(misfit), stopped_(stopped) {}

  AfterNumber unopened(std::int16_t x, const dos::Status& why) override {
    if (dos::absent(why) || x == stopped_) return AfterNumber::scan_on;
    ++staying;
    out_printf("%d.MSG stays: %s\n", x,
               dos::not_regular(why) ? "not a regular file" : ("cannot be read: " + why.reason()).c_str());
    return AfterNumber::scan_on;
  }

  AfterNumber opened(std::int16_t x, dos::File& in, dos::Result<dos::Lease>& lease) override {
    if (x == stopped_) return AfterNumber::scan_on;  // told already, and the next run deletes it
    // A run leaves a message that a program has open for writing.  The
    // lease only asks: it is given up at once, so no writer waits on us.
    if (lease) (void)lease->release();
    if (!lease && dos::being_written(lease.status())) {
      ++staying;
      out_printf("%d.MSG stays for now: it is being written (a run leaves it for the next)\n", x);
      return AfterNumber::scan_on;
    }
    if (!lease && !told_leases_) {
      told_leases_ = true;
      out_printf("Leases cannot be had on the messages (%s): a run cannot tell one still being written\n",
                 lease.status().reason().c_str());
    }
    // The listing tells of USER.LST once, above; what the lookup found of
    // it is not told again for each message.
    Shown quiet;
    const dos::Result<Verdict> v = judge(c_, in, !misfit_, quiet);
    if (!v) {
      ++staying;
      out_printf("%d.MSG stays: cannot be read: %s\n", x, v.status().reason().c_str());
      return AfterNumber::scan_on;
    }
    tossers = tossers || gateway_shows(in);
    ++(v->kind == Verdict::Kind::deliver ? delivered : staying);
    out_printf("%d.MSG from %s to %s: %s\n", x, v->from, v->addressee, fate(*v).c_str());
    return AfterNumber::scan_on;
  }

  // For check() to read once scan() has returned. Gaps in the numbers and the message of a stopped
  // run are in neither.
  unsigned long delivered = 0, staying = 0;
  bool tossers = false;  // a message whose kludges a run would deliver

 private:
  // Turns a verdict into the end of the message's line. It reads USER.LST again for names and
  // numbers, but only to word the sentence: the verdict is settled by then.
  std::string fate(const Verdict& v) const {
    switch (v.kind) {
      case Verdict::Kind::deliver: {
        std::string fate = "delivered to user " + std::to_string(v.unum);
        // Both names are shown so that the owner can see whether the number belongs to the person
        // meant. Without the record the message still counts as delivered.
        if (const dos::Result<userrec> u = users::read_userrec(c_, v.unum))
          fate += " (alias " + text_of(u->name, users::kNameLen) + ", real name " +
                  text_of(u->realname, users::kRealNameLen) + ")";
        else
          fate += " (not in USER.LST)";
        return fate;
      }
      case Verdict::Kind::nobody:
        // Comes before the test of the list: with a misfit the name was not sought, so neither the
        // list's state nor "nobody" would be the true reason.
        if (misfit_) return "stays: nothing goes by name while USER_REC_LEN does not fit USER.LST";
        // Not searched is not nobody: the message waits for the list.
        if (v.list != Lookup::List::searched)
          return std::string("stays: USER.LST cannot be ") +
                 (v.list == Lookup::List::not_opened ? "opened" : "read") + ": " + v.list_failure.reason();
        return "stays: nobody of that name";
      case Verdict::Kind::cannot_carry:
        break;
    }
    // Only a definite no from the list gives the second sentence. When the lookup itself fails,
    // the existence of the user is left open and just the number is blamed.
    const dos::Result<bool> held = users::holds_user(c_, v.unum);
    return !held || *held ? "stays: user number " + std::to_string(v.unum) + ", which INTERNET.DAT cannot carry"
                          : "stays: USER.LST has no user number " + std::to_string(v.unum) +
                                " (nor could INTERNET.DAT carry that number)";
  }

  const cfg::Config& c_;
  bool misfit_;
  std::optional<std::int16_t> stopped_;  // the message a stopped run delivered, told already
  bool told_leases_ = false;
};

}  // namespace

// Takes `c` by value, so the line ends that accept_config cuts are cut in this copy and not in the
// caller's.
int check(cfg::Config c, TextMode text) {
  // The values are told before they are judged, so that a refused configuration can still be seen
  // as it was read.
  out_printf("PTK.CFG as read:\n");
  out_printf("  netmail directory   %s\n", shown(c.netmail_dir).c_str());
  out_printf("  data directory      %s\n", shown(c.data_dir).c_str());
  out_printf("  maximum search      %d\n", c.MAX_SEARCH);
  out_printf("  BBS name            %s\n", shown(c.BBS_NAME).c_str());
  out_printf("  user record length  %d\n", c.USER_REC_LEN);
  out_printf("  maximum users       %d\n", c.MAXUSERS);
  for (const std::string& mistake : cfg_mistakes()) out_printf("  %s\n", mistake.c_str());

  // The directories need their line ends cut to be looked up, yet accept_config expects `c` as
  // read; so the cutting is done on a second copy.
  cfg::Config cut = c;
  cfg::cut_line_end(cut.netmail_dir);
  cfg::cut_line_end(cut.data_dir);
  tell_directory("Netmail directory", cut.netmail_dir);
  tell_directory("Data directory", cut.data_dir);
  // Nothing below may run before this: the paths to USER.LST and INTERNET.DAT are formed from the
  // directories whose line ends it cuts.
  if (!accept_config(c)) {
    out_printf("\nA run would refuse this configuration.\n");
    return 1;
  }
  // Looked at once and used twice: tell_user_list shows the shape, and its misfit decides whether
  // the listing goes by name.
  const users::Shape shape = users::look_at_list(c);
  tell_user_list(c, shape);
  tell_delivery_file(c);
  // Must come before the listing is made, which needs the number in order to leave that message
  // out.
  const std::optional<std::int16_t> stopped = tell_stopped_run(c);

  Listing listing(c, shape.misfit, stopped);
  (void)scan(c, listing);
  // As in a run, a directory that cannot be listed has nothing counted.
  if (const dos::Result<long> past = messages_from(c.netmail_dir, c.MAX_SEARCH); past && *past > 0)
    out_printf("%ld message(s) numbered %d or above, past the maximum search threshold, are never tried\n", *past,
               c.MAX_SEARCH);
  // Only when the run would carry the text the gateway's way; in the other mode the advice has
  // been followed already.
  if (listing.tossers && text == TextMode::gateway)
    out_printf("these look like a FidoNet tosser's netmail: run PTK with --text=fido\n");
  out_printf("\nA run would accept this configuration: %lu message(s) delivered, %lu left in place.\n",
             listing.delivered, listing.staying);
  // Messages that stay do not change the result; only a refused configuration gives 1.
  return 0;
}

}  // namespace ptk
