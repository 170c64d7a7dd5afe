// SPDX-License-Identifier: Apache-2.0
#include "ptk/run.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/ptk_cfg.h"
#include "platform/dos_file.h"
#include "platform/dos_stdout.h"
#include "platform/run_lock.h"
#include "platform/text_mode.h"
#include "ptk/msg_header.h"
#include "ptk/path_text.h"
#include "ptk/put_record.h"
#include "ptk/user_ok.h"

namespace ptk {
namespace {

constexpr int kEnd = 0;
constexpr int kFailed = 1;

enum class Next { scan_on, stop };

void report_unreadable(std::int16_t x, const dos::Status& why) {
  dos::out_printf("\n\rNETMAIL %d.MSG could not be read (%s): left in place.\n\r", x, why.reason().c_str());
}

// Message `x`, open in `in`: header, lookup and, for a user, delivery.
Next toss_message(const cfg::Config& c, std::int16_t debug, std::int16_t x, dos::File in) {
  const msgheader header = getHeader(in);
  if (!in.status()) {
    report_unreadable(x, in.status());
    return Next::scan_on;
  }
  char from[kFromUserLen + 1], buffer[kToUserLen + 1], subject[kSubjectLen + 1], time_day[kDateTimeLen + 1];
  field_text(from, header.fromUser, kFromUserLen);
  field_text(buffer, header.toUser, kToUserLen);
  field_text(subject, header.subject, kSubjectLen);
  field_text(time_day, header.dateTime, kDateTimeLen);
  if (debug >= 2)
    dos::out_printf("\n\rSUBJECT:%s\n\rTOUSER:%s\n\rFROMUSER:%s\n\rTIME:%s\n\r", subject, buffer, from, time_day);

  const std::int16_t unum = user_ok(c, debug, buffer);
  if (unum == 0) return Next::scan_on;
  // The record carries the user in one byte: anyone else would reach the
  // wrong mailbox (-3 would land with user 253), so the message waits.
  if (unum < 1 || unum > 255) {
    dos::out_printf(
        "\n\rNETMAIL %d.MSG is for WWIV user number %d, which INTERNET.DAT cannot carry: left in "
        "place.\n\r",
        x, unum);
    return Next::scan_on;
  }
  if (debug >= 1) dos::out_printf("\n\rEXPORTING NETMAIL %d.MSG to WWIV user number %d\n\r", x, unum);

  char temp[cfg::kValueSize];
  form_path(temp, sizeof temp, c.data_dir, "INTERNET.DAT");
  dos::Result<dos::File> out = dos::open_append(temp);
  if (!out) {
    dos::out_printf("\n\n\rError Creating/Opening INTERNET.DAT!!!\n\r");
    return Next::stop;
  }
  const dos::Result<std::uint64_t> start = putRecord(in, *out, unum, from);
  if (!start && !in.status()) {
    report_unreadable(x, in.status());
    return Next::scan_on;
  }
  if (!start) {
    dos::out_printf("\n\n\rError Writing INTERNET.DAT!!!\n\r");
    return Next::stop;
  }
  const std::string message = in.host();
  (void)in.close();
  if (!out->close()) {
    (void)dos::truncate_host(out->host(), *start);
    dos::out_printf("\n\n\rError Writing INTERNET.DAT!!!\n\r");
    return Next::stop;
  }
  (void)dos::remove_host(message);  // a failure leaves the message for the next run
  return Next::scan_on;
}

}  // namespace

std::int16_t debug_level(int argc, const char* const* argv) {
  if (argc < 2 || argv[1][0] == '\0' || argv[1][1] == '\0') return 0;
  if (dos::to_upper(argv[1][1]) != 'D') return 0;
  const auto level = static_cast<std::int16_t>(static_cast<unsigned char>(argv[1][2]) - '0');
  return level <= 0 ? 1 : level;
}

int run(int argc, const char* const* argv) {
  const std::int16_t debug = debug_level(argc, argv);
  if (debug != 0) dos::out_printf("\n\rDebugging information activated.  Level %d\n\r", debug);

  dos::Result<cfg::Config> loaded = cfg::load_config();
  if (!loaded) {
    dos::out_printf("\n\rYou must have PTK.CFG in the current directory.\n\n\r");
    return kFailed;
  }
  cfg::Config& c = *loaded;
  if (c.MAX_SEARCH <= 1 || c.MAXUSERS <= 1 || c.USER_REC_LEN <= 1) {
    dos::out_printf("\n\n\r Please read the documentation for proper .CFG setup!\a\n\r");
    return kFailed;
  }
  cfg::cut_line_end(c.netmail_dir);
  cfg::cut_line_end(c.data_dir);
  if (std::strlen(c.netmail_dir) > kMaxNetmailDir) {
    dos::out_printf("\n\n\r The netmail directory in PTK.CFG is longer than 70 characters!\a\n\r");
    return kFailed;
  }
  if (std::strlen(c.data_dir) > kMaxDataDir) {
    dos::out_printf("\n\n\r The data directory in PTK.CFG is longer than 67 characters!\a\n\r");
    return kFailed;
  }

  // Only one run at a time may toss a netmail directory; the lock is held
  // until the run ends.
  char fn[cfg::kValueSize];
  form_path(fn, sizeof fn, c.netmail_dir, "1.MSG");
  const dos::Result<dos::Lock> lock = dos::lock_directory_of(fn);
  if (!lock && dos::held_elsewhere(lock.status())) {
    dos::out_printf("\n\rAnother PTK run is tossing this netmail directory: this run ends.\n\r");
    return kFailed;
  }

  std::int16_t x = 1;
  do {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%d", x);
    form_path(fn, sizeof fn, c.netmail_dir, buffer, ".MSG");
    if (debug >= 1) dos::out_write(".", 1);
    dos::Result<dos::File> in = dos::open_read(fn, dos::Mode::binary);
    // An open that fails because there is no such message passes in
    // silence; any other failure (no permission, too many files) is the
    // sysop's to know.
    if (!in && !dos::absent(in.status())) report_unreadable(x, in.status());
    if (in && toss_message(c, debug, x, std::move(*in)) == Next::stop) return kFailed;
    ++x;
  } while (x < c.MAX_SEARCH);
  return kEnd;
}

}  // namespace ptk
