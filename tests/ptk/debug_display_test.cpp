// SPDX-License-Identifier: Apache-2.0
// The record lines of debug level 2, "\rALIAS: %s  REALN: %s USERN: %d",
// byte for byte for records of every shape, into a pipe, into a file and
// onto a terminal, with the cursor moves where they belong.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/ptk/board_fixture.h"

namespace {

using test::Board;
using test::show;

constexpr std::size_t kRecLen = 60;
constexpr char kCursor[] = "\x1b[1G\x1b[K";  // column 1, then the row cleared

struct Userrec {
  std::string alias;     // the 31 bytes of the field, or fewer, NUL-padded
  std::string realname;  // the 21 bytes, or fewer
};

// Records of every shape, then plain ones up to five-digit user numbers.
std::vector<Userrec> every_shape() {
  std::vector<Userrec> list = {
      {"SYSOP", "PAT OPERATOR"},
      {"", ""},
      {std::string(31, 'A'), std::string(21, 'R')},  // no NUL: the whole width
      {std::string(30, 'B') + '\0', "CUT\0HIDDEN"},   // bytes behind the NUL do not show
      {"LINE\nFEED", "ENDS IN LF\n"},                // LF goes out as CR LF
      {"\n", std::string(21, '\n')},
      {"Caf\x82 \xE9t\xE9", "\x90MILE \xFF\x01\x7F"},
      {"TAB\tAND\rCR", "ESC\x1b[2J"},
  };
  for (int k = static_cast<int>(list.size()) + 1; k <= 10050; ++k)
    list.push_back({"U" + std::to_string(k), k % 3 ? "REAL " + std::to_string(k * 7) : ""});
  return list;
}

std::string user_lst(const std::vector<Userrec>& list) {
  std::string bytes(kRecLen * (list.size() + 1), '\0');
  for (std::size_t k = 0; k < list.size(); ++k) {
    bytes.replace((k + 1) * kRecLen, list[k].alias.size(), list[k].alias);
    bytes.replace((k + 1) * kRecLen + 31, list[k].realname.size(), list[k].realname);
  }
  return bytes;
}

// The text of a field as printf's %s takes it: up to the NUL, at most the width.
std::string text(const std::string& field, std::size_t width) {
  return field.substr(0, std::min(field.find('\0'), width));
}

std::string dos_text(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The record lines as printf writes them, in DOS text mode, each after
// `before` (the cursor moves, when they reach the same terminal).
std::string lines(const std::vector<Userrec>& list, const std::string& before = "") {
  std::string out;
  for (std::size_t k = 0; k < list.size(); ++k) {
    char line[128];
    const int n = std::snprintf(line, sizeof line, "\rALIAS: %s  REALN: %s USERN: %d", text(list[k].alias, 31).c_str(),
                                text(list[k].realname, 21).c_str(), static_cast<int>(k + 1));
    out += before + dos_text(std::string(line, static_cast<std::size_t>(n)));
  }
  return out;
}

class DebugDisplay : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    config("2", "32767", "NETMAIL\\", "DATA\\", std::to_string(kRecLen));
    test::spit(dir_ / "DATA/USER.LST", user_lst(list_));
    msg(1, "nobody.at.all", "Gateway");  // every record is examined and shown
  }
  // What a run at level 2 prints up to the record lines.
  std::string opening() const {
    return "\r\n\rDebugging information activated.  Level 2\r\n\r.\r\n\rSUBJECT:Subj\r\n\rTOUSER:nobody.at.all\r\n\r"
           "FROMUSER:Gateway\r\n\rTIME:Date\r\n\r" +
           test::kSearching;
  }
  const std::vector<Userrec> list_ = every_shape();
};

TEST_F(DebugDisplay, EveryRecordLineAsPrintfWritesIt) {
  const test::Outcome o = run({"/D2"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(test::same_bytes(o.out, opening() + lines(list_)));
}

// A run of PTK whose controlling terminal is a pseudo-terminal in raw mode:
// its standard output goes to that terminal, or to the file `out_file`.
// Outcome::out is every byte that reached the terminal.
test::Outcome run_at_terminal(const std::string& cwd, const std::vector<std::string>& args,
                              const std::string& out_file) {
  test::Child c{cwd, args};
  c.on_terminal = true;
  c.stdout_path = out_file;
  return test::run_ptk(c);
}

TEST_F(DebugDisplay, OnTheTerminalEachLineFollowsItsCursorMoves) {
  const test::Outcome t = run_at_terminal(dir_.path, {"/D2"}, "");
  EXPECT_EQ(t.status, 0);
  EXPECT_TRUE(test::same_bytes(t.out, opening() + lines(list_, kCursor)));
}

TEST_F(DebugDisplay, OutputToAFileAtATerminalMovesTheCursorOnce) {
  // The screen shows none of the lines, so moving to column 1 and clearing
  // the row again for each of them would change nothing on it.
  const test::Outcome t = run_at_terminal(dir_.path, {"/D2"}, dir_ / "log");
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(show(t.out), show(kCursor));
  EXPECT_TRUE(test::same_bytes(test::slurp(dir_ / "log"), opening() + lines(list_)));
}

}  // namespace
