// SPDX-License-Identifier: Apache-2.0
#include "bench/big_board.h"

#include <stdexcept>
#include <vector>

#include "tests/wwiv/wwiv_board.h"

namespace bench {
namespace {

// 40 syllables: three of them tell 64,000 users apart.
constexpr const char* kSyllables[40] = {
    "AR", "BEN", "COR", "DA",  "EL",  "FIN", "GAR", "HAL", "IS",  "JO",
    "KAR", "LIN", "MOR", "NA", "OS",  "PER", "QUI", "RAN", "SEL", "TOR",
    "UL", "VAN", "WYN", "XA",  "YOR", "ZEL", "BRI", "CAS", "DRU", "EM",
    "FAL", "GRE", "HOB", "IV", "JAS", "KEL", "LOR", "MIR", "NED", "OR"};
// Forty again, so that one base-40 digit of the real-name code picks the first name and the two
// digits left pick the surname.
constexpr const char* kFirstNames[40] = {
    "JOHN", "MARY", "ROBIN", "PAT",   "ALEX",  "SAM",   "CHRIS", "DANA",  "LEE",   "KIM",
    "JAMIE", "TERRY", "JESSE", "CASEY", "DREW",  "FRAN",  "GLEN",  "HOLLY", "IVAN",  "JUNE",
    "KARL", "LYNN", "MAX",   "NORA",  "OTTO",  "PAUL",  "QUINN", "ROSE",  "SEAN",  "TESS",
    "URSULA", "VERA", "WADE", "XENIA", "YVES",  "ZOE",   "ANNE",  "BRUCE", "CARL",  "DIRK"};
// Also the exclusive limit on user numbers: from 64,000 on, the codes would repeat those of k -
// 64,000.
constexpr int kCodes = 40 * 40 * 40;

// Spreads neighbouring user numbers over unlike names: multiplication by a
// number prime to 64,000 is a permutation of 0..63,999.
int scramble(int k, int factor) { return static_cast<int>((static_cast<long>(k) * factor) % kCodes); }

// Takes base-40 digits from the low end: 7919 is 39, 37, 4 and gives "ORMIREL".
std::string syllables(int code, int count) {
  std::string s;
  for (int i = 0; i < count; ++i, code /= 40) s += kSyllables[code % 40];
  return s;
}

std::string lower_case(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return s;
}

}  // namespace

board::User big_user(int k) {
  if (k < 1 || k >= kCodes) throw std::invalid_argument("user number out of range for a big board");
  const int alias = scramble(k, 7919);
  // The reduced factor, 40729, ends in 9, so it stays prime to 64,000. User 1 gets digits 9, 18
  // and 25: "KIM SELZEL".
  const int real = scramble(k, 104729 % kCodes);
  return {syllables(alias, 3), std::string(kFirstNames[real % 40]) + " " + syllables(real / 40, 2)};
}

// User 1 becomes "kim.selzel" and user 2 "Nedkeljo", so a match has to ignore case and, for odd k,
// take a dot for a space.
std::string addressee_for(int k) {
  const board::User u = big_user(k);
  if (k % 2 == 0) {
    std::string alias = lower_case(u.alias);
    alias[0] = u.alias[0];  // "Korvandel"
    return alias;
  }
  std::string real = lower_case(u.realname);
  for (char& c : real)
    if (c == ' ') c = '.';
  return real;  // "john.korvan"
}

// Starts with a letter, so it reads as number 0 and is looked up by name.
std::string nobody(int i) { return "no.such.user" + std::to_string(i % 10); }

void write_user_lst(const std::string& path, int count, std::size_t reclen) {
  std::vector<board::User> users;
  users.reserve(static_cast<std::size_t>(count));
  // A count above 63,999 throws here, before the file is touched.
  for (int k = 1; k <= count; ++k) users.push_back(big_user(k));
  board::write_file(path, board::user_lst(users, reclen));
}

void write_names_lst(const std::string& path, int count) {
  std::vector<wwiv_board::User> users(static_cast<std::size_t>(count));
  for (int k = 1; k <= count; ++k) users[static_cast<std::size_t>(k - 1)].name = big_user(k).alias;
  board::write_file(path, wwiv_board::names_lst(users));
}

std::string text_of_size(std::size_t file_size) {
  constexpr std::size_t kHeader = 190;
  std::vector<std::string> lines;
  std::string text = board::gateway_text(lines);  // the opening and the NUL
  const std::string line = "The quick brown fox jumps over the lazy dog, and the board delivers it.";
  // Each line costs its 71 characters plus one for its ending. The text is rebuilt every time so
  // that its real size is measured.
  while (kHeader + text.size() + line.size() + 1 <= file_size) {
    lines.push_back(line);
    text = board::gateway_text(lines);
  }
  // One filler line closes the gap, a character short to leave room for its ending: a gap of 30
  // takes 29 x's.
  if (kHeader + text.size() < file_size) {
    lines.push_back(std::string(file_size - kHeader - text.size() - 1, 'x'));
    text = board::gateway_text(lines);
  }
  return text;
}

}  // namespace bench
