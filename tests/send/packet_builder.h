// SPDX-License-Identifier: Apache-2.0
// The board's network packets and NETWORKS.DAT as WWIV's own writer lays
// them out (WWIV 5's sdk/net/legacy_net.h net_header_rec and
// net_networks_rec_disk, bbs/email.cpp sendout_email, bbs/inmsg.cpp,
// bbs/readmail.cpp), for the tests.
//
// A packet is its header, 24 bytes packed, words and longs low byte first:
//   tosys touser fromsys fromuser main_type minor_type list_len (2 each)
//   daten length (4 each) method (2)
// then list_len node numbers of 2 bytes (tosys is 0 when there is a list),
// then `length` bytes of text.  Packets lie end to end in a file.
//
// Email to a name or an address (main_type 7, touser 0, minor_type 0,
// list_len 0, method 0) has the text
//   TO NUL TITLE NUL then the stored message,
// the stored message being the sender line ("Night Owl #2 @1": the alias
// with each word capitalised, the user's number and the board's node), the
// date line (asctime of the DOS clock, "Tue Dec 24 00:26:40 2024"), the
// hidden ^D0 lines (a quote's ^D0U lines, a reply's ^D0RReferences:), for
// a reply "RE: <title answered>" and an empty line, then the lines the user
// wrote, every line ending in CR LF.  The stored message's closing ^Z is
// not part of it (readfile stops before it), and the text is cut to 32,760
// bytes.  daten is time() of the DOS program: the Borland runtime WWIV 4.x
// was built with reads the DOS clock, with TZ unset, as US Eastern time.
// A mail a user forwards (readmail's F) gets the line
//   CR LF "Forwarded to ADDRESS from NAME #N @NODE." CR LF
// appended, and keeps its writer in fromuser and fromsys.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace send_test {

// The DOS clock of the board at a moment, as the board shows it.
struct BoardClock {
  int year = 2024, month = 12, day = 24, hour = 0, minute = 26, second = 40;
};

// The clock as seconds since 1970 when it is read as UTC.
inline std::int64_t clock_as_utc(const BoardClock& c) {
  std::tm t{};
  t.tm_year = c.year - 1900;
  t.tm_mon = c.month - 1;
  t.tm_mday = c.day;
  t.tm_hour = c.hour;
  t.tm_min = c.minute;
  t.tm_sec = c.second;
  return ::timegm(&t);
}

// asctime's text for the clock, without its newline.
inline std::string asctime_line(const BoardClock& c) {
  const std::time_t as_utc = static_cast<std::time_t>(clock_as_utc(c));
  std::tm shown{};
  ::gmtime_r(&as_utc, &shown);  // for the weekday
  char line[32];
  std::strftime(line, sizeof line, "%a %b %e %H:%M:%S %Y", &shown);
  return line;
}

// The clock of a board in UTC at `utc` (seconds since 1970).
inline BoardClock clock_at(std::int64_t utc) {
  const std::time_t t = static_cast<std::time_t>(utc);
  std::tm u{};
  ::gmtime_r(&t, &u);
  return {u.tm_year + 1900, u.tm_mon + 1, u.tm_mday, u.tm_hour, u.tm_min, u.tm_sec};
}

// The day of the month of the `nth` Sunday (0: the last) of a month.
inline int sunday_of(int year, int month, int nth) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = 1;
  std::time_t first = ::timegm(&t);
  std::tm f{};
  ::gmtime_r(&first, &f);
  const int first_sunday = 1 + (7 - f.tm_wday) % 7;
  if (nth > 0) return first_sunday + 7 * (nth - 1);
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int days = kDays[month - 1];
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) days = 29;
  int last = first_sunday;
  while (last + 7 <= days) last += 7;
  return last;
}

// time() of a DOS program built with Borland's C runtime, TZ unset, when
// the DOS clock shows `c`: the clock read as US Eastern time, EST5EDT, with
// the summer time of that runtime (from 2:00 on the first Sunday of April
// to 2:00 on the last Sunday of October).
inline std::uint32_t dos_time(const BoardClock& c) {
  const int april = sunday_of(c.year, 4, 1), october = sunday_of(c.year, 10, 0);
  const long at = ((c.month * 100 + c.day) * 100L + c.hour);
  const bool summer = at >= (400 + april) * 100L + 2 && at < (1000 + october) * 100L + 2;
  return static_cast<std::uint32_t>(clock_as_utc(c) + (summer ? 4 : 5) * 3600);
}

struct PacketSpec {
  std::uint16_t tosys = 32767, touser = 0, fromsys = 1, fromuser = 2;
  std::uint16_t main_type = 7, minor_type = 0;
  std::vector<std::uint16_t> nodes;
  std::uint32_t daten = dos_time(BoardClock{});
  std::string text;
  std::uint16_t method = 0;
};

inline void put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
inline void put32(std::string& s, std::uint32_t v) {
  put16(s, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(s, static_cast<std::uint16_t>(v >> 16));
}

// The most text sendout_email puts into a packet.
constexpr std::size_t kMostText = 32760;

inline std::string packet(const PacketSpec& p) {
  std::string s;
  put16(s, p.tosys);
  put16(s, p.touser);
  put16(s, p.fromsys);
  put16(s, p.fromuser);
  put16(s, p.main_type);
  put16(s, p.minor_type);
  put16(s, static_cast<std::uint16_t>(p.nodes.size()));
  put32(s, p.daten);
  put32(s, static_cast<std::uint32_t>(p.text.size()));
  put16(s, p.method);
  for (const std::uint16_t n : p.nodes) put16(s, n);
  return s + p.text;
}

// A mail a user writes to an address, as the board stores and sends it.
struct Email {
  std::string to, title;
  std::string sender = "Night Owl #2 @1";
  BoardClock clock;
  std::vector<std::string> hidden;  // ^D0 lines after the date line, each without its CR LF
  std::string answered;             // for a reply, the title answered: the "RE:" line and an empty line
  std::string body;                 // the lines written, each ending in CR LF
  std::string forwarded;            // "Forwarded to ... from NAME #N @S." appended, or empty
};

inline std::string email_text(const Email& e) {
  std::string text = e.to + std::string(1, '\0') + e.title + std::string(1, '\0') + e.sender + "\r\n" +
                     asctime_line(e.clock) + "\r\n";
  for (const std::string& h : e.hidden) text += h + "\r\n";
  if (!e.answered.empty()) text += "RE: " + e.answered + "\r\n\r\n";
  text += e.body;
  if (!e.forwarded.empty()) text += "\r\n" + e.forwarded + "\r\n";
  return text.substr(0, kMostText);
}

// Its packet, from user `fromuser` of node `fromsys`.
inline std::string email_packet(const Email& e, std::uint16_t fromuser = 2, std::uint16_t fromsys = 1) {
  PacketSpec p;
  p.fromuser = fromuser;
  p.fromsys = fromsys;
  p.daten = dos_time(e.clock);
  p.text = email_text(e);
  return packet(p);
}

// The sender line of the sample board's users (tools/board_maker's
// USER.LST of the send tests): the alias as the board shows it.
inline std::string sender_of(std::uint16_t fromuser) {
  switch (fromuser) {
    case 1: return "Sysop #1 @1";
    case 2: return "Night Owl #2 @1";
    case 3: return "\x8erger #3 @1";
    case 4: return "A+b #4 @1";
    default: return "User #" + std::to_string(fromuser) + " @1";
  }
}

// The text of mail to `to`, titled `title`, with `body` (lines ending in
// CR LF, as the board writes them).
inline std::string email_text(const std::string& to, const std::string& title, const std::string& body,
                              const std::string& sender = "Night Owl #2 @1") {
  Email e;
  e.to = to;
  e.title = title;
  e.sender = sender;
  e.body = body;
  return email_text(e);
}

// A mail packet from user `fromuser` of node 1.
inline std::string email(const std::string& to, const std::string& title, const std::string& body,
                         std::uint16_t fromuser = 2) {
  Email e;
  e.to = to;
  e.title = title;
  e.sender = sender_of(fromuser);
  e.body = body;
  return email_packet(e, fromuser);
}

// A NETWORKS.DAT record as WWIV writes it (net_networks_rec_disk, packed):
// type (1 byte), name[16], dir[69], sysnum (16 bits, low byte first), 12
// bytes of padding.
inline std::string network_record(int type, const std::string& name, const std::string& dir, std::uint16_t node) {
  std::string r(100, '\0');
  r[0] = static_cast<char>(type);
  r.replace(1, name.size(), name);
  r.replace(17, dir.size(), dir);
  r[86] = static_cast<char>(node & 0xFF);
  r[87] = static_cast<char>(node >> 8);
  return r;
}

}  // namespace send_test
