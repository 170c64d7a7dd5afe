// SPDX-License-Identifier: Apache-2.0
#include "tests/wwiv/wwiv_board.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace wwiv_board {
namespace {

// Bytes appended field by field, little-endian as the board's x86 wrote
// them.
class Fields {
 public:
  // A char[width] holding `text` and NULs after it.
  void text(const std::string& text, std::size_t width) {
    if (text.size() >= width) throw std::logic_error("\"" + text + "\" does not fit a field of " + std::to_string(width));
    bytes_ += text;
    bytes_.append(width - text.size(), '\0');
  }
  void zeros(std::size_t n) { bytes_.append(n, '\0'); }
  void u8(std::uint8_t v) { bytes_ += static_cast<char>(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v & 0xFF));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v & 0xFFFF));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  void f32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
  }
  // The bytes, which must be those of a struct of `size` bytes.
  std::string done(std::size_t size, const char* what) const {
    if (bytes_.size() != size)
      throw std::logic_error(std::string(what) + " came out at " + std::to_string(bytes_.size()) + " bytes, not " +
                             std::to_string(size));
    return bytes_;
  }

 private:
  std::string bytes_;
};

template <class T>
const T& pick(std::mt19937& random, const std::vector<T>& from) {
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
}

bool chance(std::mt19937& random, double p) { return std::bernoulli_distribution(p)(random); }

int number(std::mt19937& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

std::string digits(std::mt19937& random, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + number(random, 0, 9));
  return s;
}

std::string date(std::mt19937& random) {
  char d[9];
  std::snprintf(d, sizeof d, "%02d/%02d/%02d", number(random, 1, 12), number(random, 1, 28), number(random, 90, 99));
  return d;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Text of `least` to `most` characters from words.
std::string words(std::mt19937& random, std::size_t least, std::size_t most) {
  static const std::vector<std::string> kWords = {"the",  "board", "door", "games", "late",  "night", "ANSI",
                                                  "art",  "files", "mail", "sysop", "Trade", "Wars",  "2002",
                                                  "call", "back",  "LORD", "see",   "you",   "soon!", "^M"};
  const std::size_t target = least + static_cast<std::size_t>(number(random, 0, static_cast<int>(most - least)));
  std::string s;
  while (s.size() < target) s += (s.empty() ? "" : " ") + pick(random, kWords);
  s.resize(std::min(s.size(), most));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

User typical_user(int k, std::mt19937& random) {
  static const std::vector<std::string> kSyllables = {"DAR", "K",  "STA", "R",   "NI",  "GHT", "WOL", "F",
                                                      "ZE",  "RO", "CO",  "OL",  "BYT", "E",   "MAX", "ACE"};
  static const std::vector<std::string> kFirst = {"John", "Mary", "Pat", "Robin", "Chris", "Dana", "Eve", "Fred",
                                                  "Ann",  "Bob",  "Lee", "Kim",   "Sam",   "Jo"};
  static const std::vector<std::string> kLast = {"Smith", "Jones", "Lee", "Stone", "Doe", "Fox", "Adams", "Gray",
                                                 "Hood",  "Brown", "Ng",  "Young"};
  static const std::vector<std::string> kStreets = {"Elm Street", "Main St", "Oak Avenue", "Birch Rd",
                                                    "Lakeshore Boulevard"};
  static const std::vector<std::string> kCities = {"Portland", "Salem", "Eugene", "Bend", "Springfield",
                                                   "Klamath Falls"};
  User u;
  std::string alias;
  for (int n = number(random, 1, 3); n > 0; --n) alias += pick(random, kSyllables);
  if (chance(random, 0.3)) alias += " " + pick(random, kSyllables);
  alias += " " + std::to_string(k);  // unique on the board
  u.name = upper(alias.substr(0, std::min<std::size_t>(alias.size(), 30)));
  if (!chance(random, 0.1)) {
    u.realname = pick(random, kFirst) + " " + pick(random, kLast);
    u.realname.resize(std::min<std::size_t>(u.realname.size(), 20));
  }
  if (chance(random, 0.1)) u.callsign = "N" + digits(random, 1) + "ABC";
  u.phone = "503-555-" + digits(random, 4);
  u.dataphone = chance(random, 0.5) ? u.phone : "503-555-" + digits(random, 4);
  u.street = digits(random, number(random, 2, 5)) + " " + pick(random, kStreets);
  u.city = pick(random, kCities);
  u.state = "OR";
  u.country = "USA";
  u.zipcode = "97" + digits(random, 3) + (chance(random, 0.5) ? "-" + digits(random, 4) : "");
  u.pw = upper(words(random, 4, 8));
  for (char& c : u.pw)
    if (c == ' ') c = 'X';
  u.laston = date(random);
  u.firston = date(random);
  if (chance(random, 0.3)) u.note = words(random, 5, 60);
  for (std::string& m : u.macros)
    if (chance(random, 0.3)) m = words(random, 3, 80);
  u.sex = chance(random, 0.5) ? 'M' : 'F';
  if (chance(random, 0.5)) u.email = lower(u.realname.empty() ? "user" : u.realname) + "." + std::to_string(k) + "@example.com";
  for (char& c : u.email)
    if (c == ' ') c = '.';
  static const std::vector<std::uint8_t> kLevels = {10, 20, 30, 50, 80, 100, 255};
  u.sl = pick(random, kLevels);
  u.dsl = pick(random, kLevels);
  u.logons = static_cast<std::uint16_t>(number(random, 1, 3000));
  u.msgpost = static_cast<std::uint16_t>(number(random, 0, 500));
  u.emailsent = static_cast<std::uint16_t>(number(random, 0, 500));
  u.daten = static_cast<std::uint32_t>(number(random, 600000000, 900000000));
  u.timeon = static_cast<float>(number(random, 10, 90000));
  return u;
}

std::string userrec(const User& u) {
  if (u.gone == User::Gone::blank) return std::string(kUserrecSize, '\0');
  Fields f;
  const std::string name = u.gone == User::Gone::alias_cleared ? "" : u.name;
  // name, realname, callsign, phone, dataphone, street, city, state,
  // country, zipcode, pw, laston, firston, note, macros[3]
  const std::pair<const std::string*, std::size_t> texts[] = {
      {&name, 31},        {&u.realname, 21}, {&u.callsign, 7},  {&u.phone, 13},     {&u.dataphone, 13},
      {&u.street, 31},    {&u.city, 31},     {&u.state, 3},     {&u.country, 4},    {&u.zipcode, 11},
      {&u.pw, 9},         {&u.laston, 9},    {&u.firston, 9},   {&u.note, 61},      {&u.macros[0], 81},
      {&u.macros[1], 81}, {&u.macros[2], 81},
  };
  for (const auto& [text, width] : texts) f.text(*text, width);
  f.u8(static_cast<std::uint8_t>(u.sex));
  f.text(u.email, 65);
  f.zeros(13);                                     // res_char
  f.u8(0);                                         // unused_age
  f.u8(u.gone == User::Gone::no ? 0 : 1);          // inact: deleted
  f.u8(1);                                         // comp_type
  for (const std::uint8_t b : {2, 0, 80, 25, 0, 1}) f.u8(b);  // defprot, defed, screenchars, screenlines, num_extended, optional_val
  f.u8(u.sl);
  f.u8(u.dsl);
  f.u8(0);                                                                         // exempt
  for (const std::uint8_t c : {7, 11, 14, 5, 31, 2, 12, 9, 6, 3}) f.u8(c);         // colors
  for (const std::uint8_t c : {7, 15, 15, 15, 112, 15, 15, 7, 7, 7}) f.u8(c);      // bwcolors
  f.zeros(20);                                                                     // votes
  for (const std::uint8_t b : {0, 0, 1, 3, 15, 70, 0, 0}) f.u8(b);  // illegal, waiting, ontoday, month, day, year, language, cbv
  f.u32(0x0F);                                     // lp_options
  for (int i = 0; i < 32; ++i) f.u8(static_cast<std::uint8_t>(i % 16));  // lp_colors
  f.text("", 9);                                   // menu_set
  f.u8(1);                                         // hot_keys
  f.zeros(3);                                      // res_byte
  // homeuser, homesys, forwardusr, forwardsys, net_num, msgpost, emailsent,
  // feedbacksent, fsenttoday1, posttoday, etoday, ar, dar, restrict,
  // ass_pts, uploaded, downloaded, lastrate, logons, emailnet, postnet,
  // deletedposts, chainsrun, gfilesread, banktime, homenet, subconf, dirconf
  const std::uint16_t shorts[28] = {0, 0, 0, 0, 0, u.msgpost, u.emailsent, 2, 0, 0, 0, 0, 0, 0,
                                    0, 3, 12,  2400, u.logons, 0, 0, 0, 1, 4, 0, 0, 0, 0};
  for (const std::uint16_t v : shorts) f.u16(v);
  f.u16(1);                                        // subnum
  f.u16(0);                                        // dirnum
  f.zeros(40);                                     // res_short
  // msgread, uk, dk, daten, sysstatus, wwiv_regnum, filepoints,
  // registered, expires, datenscan, nameinfo
  for (const std::uint32_t v : {u.msgpost * 7u, 120u, 840u, u.daten, 0x0201u, 0u, 0u, 0u, 0u, u.daten, 0u}) f.u32(v);
  f.zeros(40);                                     // res_long
  for (const float v : {12.5f, 0.0f, u.timeon, 0.0f, 0.0f, 0.0f}) f.f32(v);  // timeontoday, extratime, timeon, accounts, gold
  f.zeros(16);                                     // res_float
  f.zeros(16);                                     // last_address (res_gp in 4.x)
  f.zeros(94);                                     // res_gp
  f.u16(0);                                        // qwk_max_msgs
  f.u16(0);                                        // qwk_max_msgs_per_sub
  f.u16(0);                                        // the qwk flags
  return f.done(kUserrecSize, "a userrec");
}

std::string user_lst(const std::vector<User>& users, std::size_t reclen) {
  std::string lst(reclen, '\0');  // record 0: nobody
  for (const User& u : users) {
    std::string rec = userrec(u);
    rec.resize(reclen, '\0');
    lst += rec;
  }
  return lst;
}

std::string names_lst(const std::vector<User>& users) {
  struct Name {
    std::string name;
    std::uint16_t number;
  };
  std::vector<Name> names;
  for (std::size_t k = 0; k < users.size(); ++k)
    if (users[k].gone == User::Gone::no && !users[k].name.empty())
      names.push_back({upper(users[k].name), static_cast<std::uint16_t>(k + 1)});
  std::sort(names.begin(), names.end(), [](const Name& a, const Name& b) {
    const int c = std::strcmp(a.name.c_str(), b.name.c_str());
    return c != 0 ? c < 0 : a.number < b.number;
  });
  std::string lst;
  for (const Name& n : names) {
    Fields f;
    f.text(n.name, 31);
    f.u16(n.number);
    lst += f.done(kSmalrecSize, "a smalrec");
  }
  return lst;
}

std::string config_dat(const std::string& datadir, int userreclen, int maxusers) {
  Fields f;
  f.text("", 21);                      // newuserpw
  f.text("SYSPASS", 21);               // systempw
  f.text("C:\\WWIV\\MSGS\\", 81);      // msgsdir
  f.text("C:\\WWIV\\GFILES\\", 81);    // gfilesdir
  f.text(datadir, 81);                 // datadir
  f.text("C:\\WWIV\\DLOADS\\", 81);    // dloadsdir
  f.u8(0);                             // ramdrive
  f.text("C:\\WWIV\\TEMP\\", 81);      // tempdir
  f.u8(0xFF);                          // xmark
  f.text("", 81);                      // regcode and modem configuration in 4.x
  f.text("", 81);                      // logdir
  f.zeros(161);                        // unused1
  f.text("Test BBS", 51);              // systemname
  f.text("503-555-0100", 13);          // systemphone
  f.text("The Sysop", 51);             // sysopname
  f.text("", 51);                      // the single event command
  for (const std::uint8_t b : {10, 10, 50}) f.u8(b);  // newusersl, newuserdsl, maxwaiting
  f.zeros(10);                         // unused3
  for (const std::uint8_t b : {1, 0, 0}) f.u8(b);     // primaryport, newuploads, closedsystem
  f.u16(1);                            // systemnumber
  f.zeros(20);                         // baud rates and com ports
  f.u16(static_cast<std::uint16_t>(maxusers));
  for (const std::uint16_t v : {0, 0x0004, 0, 0, 0}) f.u16(v);  // newuser_restrict, sysconfig, sysop times, executetime
  f.f32(0.0f);                         // req_ratio
  f.f32(0.0f);                         // newusergold
  for (int sl = 0; sl < 256; ++sl) {   // slrec: time per day and logon, messages read, emails, posts; abilities
    for (const int v : {sl * 2 + 20, sl + 10, sl * 20, sl / 2 + 5, sl / 2 + 5}) f.u16(static_cast<std::uint16_t>(v));
    f.u32(sl >= 100 ? 0x7u : 0u);
  }
  for (int v = 0; v < 10; ++v) {       // valrec: sl, dsl, ar, dar, restrict
    f.u8(static_cast<std::uint8_t>(10 + 10 * v));
    f.u8(static_cast<std::uint8_t>(10 + 10 * v));
    for (const std::uint16_t w : {0, 0, 0}) f.u16(w);
  }
  f.zeros(151);                        // unused5
  for (const char* ext : {"ZIP", "ARJ", "LZH", "ARC"}) {  // arcrec_424_t
    f.text(ext, 4);
    f.text(std::string("PK") + ext + " -a %1 %2", 32);
    f.text(std::string("PK") + ext + " -x %1 %2", 32);
    f.text(std::string("PK") + ext + " -v %1", 32);
  }
  f.zeros(102);                        // unused6
  f.u16(static_cast<std::uint16_t>(userreclen));
  f.u16(628);                          // waitingoffset: userrec.waiting
  f.u16(576);                          // inactoffset: userrec.inact
  f.zeros(51);                         // the new user event
  f.u32(0);                            // wwiv_reg_number
  f.text("", 21);                      // newuserpw
  f.f32(0.0f);                         // post_call_ratio
  f.zeros(222);                        // unused8
  f.u16(800);                          // sysstatusoffset: userrec.sysstatus
  f.u8(0);                             // network type
  for (const std::uint16_t v : {688, 690, 692}) f.u16(v);  // fuoffset, fsoffset, fnoffset
  f.u16(64);                           // max_subs
  f.u16(64);                           // max_dirs
  f.u16(4 * (1 + 64 + 2 + 1));         // qscn_len
  f.u8(0);                             // max_backups
  f.u16(0);                            // script_flags
  f.zeros(6);                          // unused9
  f.text("C:\\WWIV\\GFILES\\MENUS\\", 81);  // menudir
  f.zeros(502);                        // res
  return f.done(kConfigrecSize, "a configrec");
}

}  // namespace wwiv_board
