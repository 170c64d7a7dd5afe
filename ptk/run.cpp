#include "ptk/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/decimal.h"
#include "platform/dos_stdout.h"
#include "platform/run_lock.h"
#include "ptk/msg_header.h"
#include "ptk/path_text.h"
#include "ptk/put_record.h"
#include "ptk/user_ok.h"

namespace ptk {
namespace {

constexpr int kEnd = 0;
constexpr int kFailed = 1;

enum class Next { scan_on, stop };

void report_unreadable(const Run& r, int err) {
  dos::out_printf("\n\rNETMAIL %d.MSG could not be read (%s): left in place.\n\r", r.x, std::strerror(err));
}

// An open that fails because there is no such message passes in silence;
// any other failure (no permission, too many files) is the sysop's to know.
bool absent(int err) { return err == ENOENT || err == ENOTDIR; }

// One open message file in `in`: header, lookup and, for a user, delivery.
Next toss_message(Run& r) {
  getHeader(r);
  if (r.in->error) {
    report_unreadable(r, r.in->err);
    dos::close(r.in);
    return Next::scan_on;
  }
  field_text(r.from, r.header.fromUser, kFromUserLen);
  field_text(r.buffer, r.header.toUser, kToUserLen);
  field_text(r.subject, r.header.subject, kSubjectLen);
  field_text(r.time_day, r.header.dateTime, kDateTimeLen);
  if (r.debug >= 2)
    dos::out_printf("\n\rSUBJECT:%s\n\rTOUSER:%s\n\rFROMUSER:%s\n\rTIME:%s\n\r", r.subject, r.buffer,
                    r.from, r.time_day);

  const std::int16_t user = user_ok(r, r.buffer);
  if (user == 0) {
    dos::close(r.in);
    return Next::scan_on;
  }
  std::snprintf(r.buffer, sizeof r.buffer, "%d", user);
  // The record carries the user in one byte: anyone else would reach the
  // wrong mailbox (-3 would land with user 253), so the message waits.
  if (user < 1 || user > 255) {
    dos::out_printf(
        "\n\rNETMAIL %d.MSG is for WWIV user number %s, which INTERNET.DAT cannot carry: left in "
        "place.\n\r",
        r.x, r.buffer);
    dos::close(r.in);
    return Next::scan_on;
  }
  if (r.debug >= 1) dos::out_printf("\n\rEXPORTING NETMAIL %d.MSG to WWIV user number %s\n\r", r.x, r.buffer);

  form_path(r.temp, sizeof r.temp, r.data_dir, "INTERNET.DAT");
  r.out = dos::open_append(r.temp);
  if (!r.out) {
    dos::out_printf("\n\n\rError Creating/Opening INTERNET.DAT!!!\n\r");
    return Next::stop;
  }
  switch (putRecord(r)) {
    case PutResult::written:
      break;
    case PutResult::read_failed:
      report_unreadable(r, r.in->err);
      dos::close(r.in);
      dos::close(r.out);
      return Next::scan_on;
    case PutResult::write_failed:
      dos::out_printf("\n\n\rError Writing INTERNET.DAT!!!\n\r");
      return Next::stop;
  }
  const std::string message = r.in->host;
  const std::string delivery = r.out->host;
  dos::close(r.in);
  if (!dos::close(r.out)) {
    undo_record(r, delivery);
    dos::out_printf("\n\n\rError Writing INTERNET.DAT!!!\n\r");
    return Next::stop;
  }
  dos::remove_host(message);  // a failure leaves the message for the next run
  return Next::scan_on;
}

}  // namespace

std::int16_t debug_level(int argc, const char* const* argv) {
  if (argc < 2 || argv[1][0] == '\0' || argv[1][1] == '\0') return 0;
  const auto* arg = reinterpret_cast<const unsigned char*>(argv[1]);
  unsigned char second = arg[1];
  if (second >= 'a' && second <= 'z') second = static_cast<unsigned char>(second - ('a' - 'A'));
  if (second != 'D') return 0;
  const std::int16_t level = static_cast<std::int16_t>(arg[2] - '0');
  return level <= 0 ? 1 : level;
}

bool load_config(Run& r) {
  r.in = cfg::open_cfg();
  if (!r.in) return false;
  dos::File& f = *r.in;
  cfg::read_value(f, r.netmail_dir);
  cfg::read_value(f, r.data_dir);
  cfg::read_value(f, r.temp);
  r.MAX_SEARCH = cfg::to_int16(r.temp);
  cfg::read_value(f, r.BBS_NAME);
  cfg::read_value(f, r.temp);
  r.USER_REC_LEN = cfg::to_int16(r.temp);
  cfg::read_value(f, r.temp);
  r.MAXUSERS = cfg::to_int16(r.temp);
  dos::close(r.in);
  return true;
}

int run(Run& r, int argc, const char* const* argv) {
  r.debug = debug_level(argc, argv);
  if (r.debug != 0) dos::out_printf("\n\rDebugging information activated.  Level %d\n\r", r.debug);

  if (!load_config(r)) {
    dos::out_printf("\n\rYou must have PTK.CFG in the current directory.\n\n\r");
    return kFailed;
  }
  if (r.MAX_SEARCH <= 1 || r.MAXUSERS <= 1 || r.USER_REC_LEN <= 1) {
    dos::out_printf("\n\n\r Please read the documentation for proper .CFG setup!\a\n\r");
    return kFailed;
  }
  cfg::cut_line_end(r.netmail_dir);
  cfg::cut_line_end(r.data_dir);
  if (std::strlen(r.netmail_dir) > kMaxNetmailDir) {
    dos::out_printf("\n\n\r The netmail directory in PTK.CFG is longer than 70 characters!\a\n\r");
    return kFailed;
  }
  if (std::strlen(r.data_dir) > kMaxDataDir) {
    dos::out_printf("\n\n\r The data directory in PTK.CFG is longer than 67 characters!\a\n\r");
    return kFailed;
  }

  // Only one run at a time may toss a netmail directory.
  form_path(r.fn, sizeof r.fn, r.netmail_dir, "1.MSG");
  if (dos::lock_directory_of(r.fn) == dos::LockResult::busy) {
    dos::out_printf("\n\rAnother PTK run is tossing this netmail directory: this run ends.\n\r");
    return kFailed;
  }

  r.x = 1;
  do {
    std::snprintf(r.buffer, sizeof r.buffer, "%d", r.x);
    form_path(r.fn, sizeof r.fn, r.netmail_dir, r.buffer, ".MSG");
    if (r.debug >= 1) dos::out_write(".", 1);
    r.in = dos::open_read(r.fn, dos::Mode::binary);
    r.ok = r.in ? 1 : 0;
    if (!r.ok && !absent(errno)) report_unreadable(r, errno);
    if (r.ok && toss_message(r) == Next::stop) return kFailed;
    ++r.x;
  } while (r.x < r.MAX_SEARCH);
  return kEnd;
}

}  // namespace ptk
