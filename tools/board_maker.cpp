// SPDX-License-Identifier: Apache-2.0
#include "tools/board_maker.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace board {
namespace {

// Builds a board's files as byte strings in memory and writes them out whole. Records and headers
// start as NUL bytes, and put() lays texts over them at fixed offsets, so what a text does not
// fill stays NUL. lived_in_user_lst() adds to what user_lst() made, and message() sets its header
// before a text that usually comes from gateway_text(). make_sample() joins these into one board,
// making the directories before the files in them.
constexpr std::size_t kHeaderSize = 190;
constexpr std::size_t kFromAt = 0, kToAt = 36, kSubjectAt = 72, kDateAt = 144;
constexpr std::size_t kFromLen = 36, kToLen = 36, kSubjectLen = 72, kDateLen = 20;
constexpr std::size_t kAliasAt = 0, kAliasLen = 31, kRealAt = 31, kRealLen = 21;
constexpr std::size_t kAttributeAt = 186;
constexpr std::uint16_t kPrivateLocal = 0x0101;

// Replaces as many bytes as it writes, so the string keeps its length and later offsets stay
// right. That holds only while at + n lies within `bytes`.
void put(std::string& bytes, std::size_t at, const std::string& text, std::size_t width) {
  const std::size_t n = text.size() < width ? text.size() : width;
  bytes.replace(at, n, text, 0, n);
}

}  // namespace

std::string user_lst(const std::vector<User>& users, std::size_t reclen) {
  // One record more than there are users, for record 0: two users at 1024 bytes give 3072 bytes,
  // with the second user at 2048.
  std::string bytes(reclen * (users.size() + 1), '\0');
  for (std::size_t k = 0; k < users.size(); ++k) {
    const std::size_t at = (k + 1) * reclen;
    // One byte less than the field, so that even a cut name keeps its ending NUL: 30 of 31 here,
    // 20 of 21 below.
    put(bytes, at + kAliasAt, users[k].alias, kAliasLen - 1);
    put(bytes, at + kRealAt, users[k].realname, kRealLen - 1);
  }
  return bytes;
}

std::string lived_in_user_lst(const std::vector<User>& users, std::size_t reclen) {
  std::string bytes = user_lst(users, reclen);
  for (std::size_t k = 0; k < users.size(); ++k) {
    if (users[k].alias.empty()) continue;
    const std::size_t at = (k + 1) * reclen;
    const std::string n = std::to_string(k + 1);
    const auto field = [&](std::size_t offset, const std::string& text) {
      // A field that would reach the record's end or pass it is left out whole, so it cannot spill
      // into the next user. At 1024 bytes, the fields from offset 1040 on are skipped.
      if (offset + text.size() < reclen) put(bytes, at + offset, text, text.size());
    };
    field(52, "N" + n + "ABC");
    // The zero keeps the number's length the same for users 1 to 99: user 2 gets 503-555-0102,
    // user 12 gets 503-555-0112.
    field(59, "503-555-01" + std::string(n.size() < 2 ? "0" : "") + n);
    field(72, "503-555-0199");
    field(85, "Likes ANSI art and door games");
    // Only the first digit of the user's number goes in, so the date stays 8 characters long: user
    // 12 gets 12/21/26.
    field(126, "12/2" + n.substr(0, 1) + "/26");
    field(135, "03/15/93");
    // Counters and flags: security levels, calls, posts, a time bank.
    field(144, std::string("\x1e\x0a\x00\x03\xff\x7f\x10\x00\x27\x00", 10));
    // The length is given because the bytes include NULs, at which a string made from the bare
    // literal would end.
    field(160, std::string("\x05\x00\x00\x00\xc8\x00\x01\x00\xff\xff\xff\xff", 12));
    field(200, "Hello from " + users[k].alias + ", see you on the board!");
    field(281, "Greetings^MPress any key...");
    field(362, "/R/N/G");
    field(443, std::string("\x01\x00\x80\x02", 4));
    field(600, std::string(24, '\xff'));  // the new-scan pointers, all set
    field(700, "Last door: Trade Wars 2002");
    field(1040, "Mod: extended profile v2");
    field(1100, "Favourite colour: blue");
    field(1500, std::string(40, '\x01'));
  }
  return bytes;
}

std::string message(const std::string& from, const std::string& to, const std::string& subject,
                    const std::string& date, const std::string& text) {
  std::string bytes(kHeaderSize, '\0');
  // Here the full width may be used, so a text of 36 characters or more leaves its name field
  // without an ending NUL.
  put(bytes, kFromAt, from, kFromLen);
  put(bytes, kToAt, to, kToLen);
  put(bytes, kSubjectAt, subject, kSubjectLen);
  put(bytes, kDateAt, date, kDateLen);
  // The low byte goes first, at 186, the high byte at 187.
  bytes[kAttributeAt] = static_cast<char>(kPrivateLocal & 0xFF);
  bytes[kAttributeAt + 1] = static_cast<char>(kPrivateLocal >> 8);
  return bytes + text;
}

std::string gateway_text(const std::vector<std::string>& lines) {
  std::string text = "\x01" "INTL 1:1/0 1:1/1\r\x01" "MSGID: 1 \r";
  // Fixes the opening at 28 bytes whatever the literal's length. It has 29, so its last CR is
  // dropped and the first line begins at offset 28.
  text.resize(28, ' ');
  for (const std::string& line : lines) text += line + '\r';
  text += '\0';
  return text;
}

std::string cfg(const std::string& netmail, const std::string& data, const std::string& maxsearch,
                const std::string& bbsname, const std::string& urlen, const std::string& maxusers) {
  std::string text;
  // The lines carry no names, so the order of this list is the file's format.
  for (const std::string* v : {&netmail, &data, &maxsearch, &bbsname, &urlen, &maxusers})
    text += *v + "\r\n";
  return text;
}

void write_file(const std::string& path, const std::string& bytes) {
  // Binary mode keeps Windows from turning each LF into CR LF, which would shift every offset
  // after it.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the check after it also catches a write that fails
  // only then.
  f.close();
  if (!f) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

void make_dir(const std::string& path) {
  std::string part;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || (path[i] == '/' && i > 0)) {
      part = path.substr(0, i);
      std::error_code ec;
      if (!std::filesystem::create_directory(part, ec) && ec && ec != std::errc::file_exists)
        throw std::runtime_error("cannot make " + part + ": " + ec.message());
    }
  }
}

void make_sample(const std::string& dir) {
  make_dir(dir + "/NETMAIL");
  make_dir(dir + "/DATA");
  write_file(dir + "/PTK.CFG", cfg("NETMAIL\\", "DATA\\", "10", "The Sample Board", "1024", "500"));
  // Users are numbered by their place in this list, from 1, so the message to "4" is for NIGHT OWL
  // and "Dark Star" is user 2.
  write_file(dir + "/DATA/USER.LST", user_lst({{"SYSOP", "PAT OPERATOR"},
                                               {"DARK STAR", "ROBIN HOOD"},
                                               {"QUIET ONE", "JOHN SMITH"},
                                               {"NIGHT OWL", "MARY JONES"}},
                                              1024));
  const std::string date = "22 Dec 26  18:00:00";
  write_file(dir + "/NETMAIL/1.MSG",
             message("UUCP Gateway", "4", "By number", date,
                     gateway_text({"To user 4, by number.", "Bye"})));
  write_file(dir + "/NETMAIL/2.MSG",
             message("alice@example.org", "Dark Star", "By alias", date,
                     gateway_text({"Hello Dark Star.", "Bye"})));
  write_file(dir + "/NETMAIL/3.MSG",
             message("bob@example.net", "john.smith", "By real name", date,
                     gateway_text({"Hello John.", "Bye"})));
  // There is no 4.MSG: the sample's message numbers have a gap.
  write_file(dir + "/NETMAIL/5.MSG",
             message("carol@example.com", "nobody.here", "To nobody", date,
                     gateway_text({"Nobody reads this one.", "Bye"})));
}

}  // namespace board
