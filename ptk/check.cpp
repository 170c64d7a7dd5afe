// SPDX-License-Identifier: Apache-2.0
#include "ptk/check.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/dos_stdout.h"
#include "ptk/config_check.h"
#include "common/path_text.h"
#include "ptk/run.h"
#include "ptk/stopped_run.h"
#include "ptk/torn_record.h"
#include "ptk/user_ok.h"
#include "ptk/verdict.h"

namespace ptk {
namespace {

using dos::out_printf;

// A value as PTK.CFG holds it, its line end shown as nothing.
std::string shown(const char* value) {
  std::string s(value);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Where a directory of PTK.CFG is on the host, and whether it can be used.
void tell_directory(const char* what, const char* dir) {
  std::string line = std::string(what) + " " + (*dir != '\0' ? dir : "(the current directory)");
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
  std::size_t n = 0;
  while (n < width && field[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(field), n);
}

void tell_user_list(const cfg::Config& c) {
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, "USER.LST");
  dos::Result<dos::File> list = dos::open_read(path, dos::Mode::binary);
  if (!list) {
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
  const auto reclen = static_cast<std::uint64_t>(c.USER_REC_LEN);
  const std::uint64_t records = *size / reclen;
  out_printf("USER.LST %s: %llu bytes, %llu whole records of %d bytes (record 0 and users 1 to %lld)\n",
             list->host().c_str(), static_cast<unsigned long long>(*size), static_cast<unsigned long long>(records),
             c.USER_REC_LEN, static_cast<long long>(records) - 1);
  if (records > 0 && records - 1 > static_cast<std::uint64_t>(c.MAXUSERS - 1))
    out_printf("  a run looks at users 1 to %d only (MAXUSERS %d)\n", c.MAXUSERS - 1, c.MAXUSERS);
  else
    out_printf("  a run looks at every user in it (MAXUSERS %d)\n", c.MAXUSERS);
  if (*size % reclen != 0)
    out_printf("  warning: its size is not a multiple of USER_REC_LEN %d: is the record length right?\n",
               c.USER_REC_LEN);
}

void tell_delivery_file(const cfg::Config& c) {
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, "INTERNET.DAT");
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
    chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(*whole - at, 1 << 16)));
    if (!f->read_at(at, chunk.data(), chunk.size())) break;
    for (const char b : chunk) records += b == '\0';
    at += chunk.size();
  }
  out_printf("INTERNET.DAT %s: %llu bytes, %lu whole records; %s\n", f->host().c_str(),
             static_cast<unsigned long long>(*size), records, may.c_str());
  if (*whole < *size)
    out_printf("  it ends in %llu bytes of a record from a run that was stopped: the next run cuts them off\n",
               static_cast<unsigned long long>(*size - *whole));
}

// A message that a stopped run delivered and did not delete, if the note it
// left still holds (ptk/stopped_run.h): its number, or 0.
std::int16_t tell_stopped_run(const cfg::Config& c) {
  const dos::Result<dos::Identity> directory = dos::identity_of(c.netmail_dir);
  if (!directory) return 0;
  const std::optional<Pending> p = pending_note(c, *directory);
  if (!p) return 0;
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, "INTERNET.DAT");
  const dos::Result<dos::File> dat = dos::open_read(path, dos::Mode::binary);
  if (!dat || !came_true(c, p->intent, *dat)) return 0;
  out_printf("%d.MSG: delivered by a run that was stopped; the next run deletes it\n", p->intent.message);
  return p->intent.message;
}

}  // namespace

int check(cfg::Config c, TextMode text) {
  out_printf("PTK.CFG as read:\n");
  out_printf("  netmail directory   %s\n", shown(c.netmail_dir).c_str());
  out_printf("  data directory      %s\n", shown(c.data_dir).c_str());
  out_printf("  maximum search      %d\n", c.MAX_SEARCH);
  out_printf("  BBS name            %s\n", shown(c.BBS_NAME).c_str());
  out_printf("  user record length  %d\n", c.USER_REC_LEN);
  out_printf("  maximum users       %d\n", c.MAXUSERS);

  cfg::Config cut = c;
  cfg::cut_line_end(cut.netmail_dir);
  cfg::cut_line_end(cut.data_dir);
  tell_directory("Netmail directory", cut.netmail_dir);
  tell_directory("Data directory", cut.data_dir);
  if (!accept_config(c)) {
    out_printf("\nA run would refuse this configuration.\n");
    return 1;
  }
  tell_user_list(c);
  tell_delivery_file(c);
  const std::int16_t stopped = tell_stopped_run(c);

  unsigned long delivered = 0, staying = 0;
  bool told_leases = false;
  bool tossers = false;  // a message whose text begins with a kludge
  for (std::int16_t x = 1; x < c.MAX_SEARCH; ++x) {
    char fn[cfg::kValueSize];
    message_path(c, x, fn);
    dos::Result<dos::File> in = dos::open_regular(fn, dos::Mode::binary);
    if (!in && dos::absent(in.status())) continue;
    if (x == stopped) continue;  // told already, and the next run deletes it
    if (!in) {
      ++staying;
      out_printf("%d.MSG stays: %s\n", x,
                 dos::not_regular(in.status()) ? "not a regular file" : ("cannot be read: " + in.status().reason()).c_str());
      continue;
    }
    // A run leaves a message that a program has open for writing.  The
    // lease only asks: it is given up at once, so no writer waits on us.
    dos::Result<dos::Lease> lease = in->lease();
    if (lease) (void)lease->release();
    if (!lease && dos::being_written(lease.status())) {
      ++staying;
      out_printf("%d.MSG stays for now: it is being written (a run leaves it for the next)\n", x);
      continue;
    }
    if (!lease && !told_leases) {
      told_leases = true;
      out_printf("Leases cannot be had on the messages (%s): a run cannot tell one still being written\n",
                 lease.status().reason().c_str());
    }
    const dos::Result<Verdict> v = judge(c, 0, *in);
    if (!v) {
      ++staying;
      out_printf("%d.MSG stays: cannot be read: %s\n", x, v.status().reason().c_str());
      continue;
    }
    tossers = tossers || in->get_byte() == 0x01;  // byte 190
    std::string fate;
    switch (v->kind) {
      case Verdict::Kind::deliver: {
        ++delivered;
        fate = "delivered to user " + std::to_string(v->unum);
        if (const dos::Result<userrec> u = users::read_userrec(c, v->unum))
          fate += " (alias " + text_of(u->name, users::kNameLen) + ", real name " + text_of(u->realname, users::kRealNameLen) + ")";
        else
          fate += " (not in USER.LST)";
        break;
      }
      case Verdict::Kind::nobody:
        ++staying;
        fate = "stays: nobody of that name";
        break;
      case Verdict::Kind::cannot_carry:
        ++staying;
        fate = "stays: user number " + std::to_string(v->unum) + ", which INTERNET.DAT cannot carry";
        break;
    }
    out_printf("%d.MSG from %s to %s: %s\n", x, v->from, v->buffer, fate.c_str());
  }
  if (const long past = messages_from(c.netmail_dir, c.MAX_SEARCH); past > 0)
    out_printf("%ld message(s) numbered %d or above, past the maximum search threshold, are never tried\n", past,
               c.MAX_SEARCH);
  if (tossers && text == TextMode::gateway)
    out_printf("these look like a FidoNet tosser's netmail: run PTK with --text=fido\n");
  out_printf("\nA run would accept this configuration: %lu message(s) delivered, %lu left in place.\n", delivered,
             staying);
  return 0;
}

}  // namespace ptk
