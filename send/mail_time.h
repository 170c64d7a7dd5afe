// SPDX-License-Identifier: Apache-2.0
// When a board user wrote a mail, as its Date: the board's own clock, in
// the board's time zone, checked against the time its packet file was
// written.
//
// The packet's text holds the board's clock as the board showed it, in its
// date line (C's asctime, "Tue Dec 24 00:26:40 2024").  Its header's daten
// is the same clock turned into Unix seconds by the DOS program's C runtime
// through the DOS side's TZ variable, which few boards set: unset, the
// Borland runtime WWIV 4.x was built with takes the clock for US Eastern
// time, so daten is hours off.  So the date line is read, in the board's
// zone (the host's local zone by default: DOSBox's clock is the host's);
// daten only where the text has no date line, read back as that runtime
// wrote it.  The file's modification time bounds it: a mail is never
// written after its file, and never waits there for years.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace send {

// Whether `zone` names a time zone of this machine: a name of the time zone
// database ("Europe/Berlin", "UTC") or a POSIX TZ text ("CET-1CEST");
// empty is the host's local zone.
bool known_zone(const std::string& zone);

struct MailTime {
  std::int64_t when = 0;  // Unix seconds
  int offset = 0;         // the board's zone then, seconds east of UTC
  std::string doubt;      // empty, or why the file's time was taken instead, a sentence
};

// The time of a mail whose text has `date_line` (the line after the sender
// line) and whose header has `daten`, in the board's `zone`, its file last
// written at `file_time` (Unix seconds; 0 when not known).  Where the mail
// carries no time, or one later than the file's by more than 15 minutes
// (the two clocks may differ that much) or earlier by more than 400 days,
// it is the file's time, with the doubt told.
MailTime mail_time(std::string_view date_line, std::uint32_t daten, std::int64_t file_time, const std::string& zone);

}  // namespace send
