// SPDX-License-Identifier: Apache-2.0
// setup on a real terminal: an 80x25 tmux pane, typed into with send-keys and
// read back with capture-pane.
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "tests/test_programs.h"
#include "tmux_pane.h"

namespace setup_test {
namespace {

using Clock = std::chrono::steady_clock;

const char kNotice[] = "Configuration file NOT found...Please Wait...";

// The shell paints a blue background before setup starts, so the tests can
// see which colours setup changes and which it keeps.
const char kBlueBackground[] = "printf '\\033[44m'";

const std::string kOld = "C:\\FD\\NETMAIL\\\nC:\\WWIV\\DATA\\\n300\nMy Board\n1024\n500\n";

class Terminal : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  }
  // A case of a table begins afresh: the old PTK.CFG and no files of the
  // pane's last case.
  void fresh_case() {
    std::remove(path("go").c_str());
    std::remove(path("status").c_str());
    write_file("PTK.CFG", kOld);
  }
  // Starts setup in `pane`, gives `first` as the first answer and waits at
  // the second.
  static void to_second_answer(TmuxPane& pane, const std::string& first) {
    pane.go();
    ASSERT_TRUE(pane.wait_for_answer(3));
    pane.type(first);
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for_answer(6));
  }
};

// The colour of a cell as the SGR sequences of an attribute capture set it:
// the foreground and background codes (0 for the terminal's default) and
// blink.
struct Colour {
  int fg = 0, bg = 0;
  bool blink = false;
  bool operator==(const Colour&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Colour& c) {
  return os << "fg " << c.fg << " bg " << c.bg << (c.blink ? " blink" : "");
}

// The colour where `text` begins on `row`; capture-pane carries the colour
// on from row to row, so every row above counts.
Colour colour_at(const std::vector<std::string>& rows, int row, const std::string& text) {
  std::string before;
  for (int r = 0; r < row; ++r) before += rows[r];
  before += rows[row].substr(0, rows[row].find(text));
  Colour c;
  for (std::size_t at = before.find("\x1b["); at != std::string::npos; at = before.find("\x1b[", at + 2)) {
    const std::size_t end = before.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || before[end] != 'm') continue;
    std::stringstream list(before.substr(at + 2, end - at - 2));
    std::string one;
    bool any = false;
    while (std::getline(list, one, ';')) {
      any = true;
      const int p = one.empty() ? 0 : std::stoi(one);
      if (p == 0) c = Colour{};
      else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) c.fg = p;
      else if (p == 39) c.fg = 0;
      else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) c.bg = p;
      else if (p == 49) c.bg = 0;
      else if (p == 5) c.blink = true;
      else if (p == 25) c.blink = false;
    }
    if (!any) c = Colour{};
  }
  return c;
}

const Colour kBrightWhiteOnBlue{97, 44, false};
const Colour kDefaultOnBlue{0, 44, false};

long ms_since(Clock::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

TEST_F(Terminal, Setup_NoCfgShowsNoticeInBrightWhiteThenTheDefaultForm) {
  TmuxPane pane(dir_.path, test::kSetup, "", kBlueBackground);
  const auto start = Clock::now();
  pane.go();

  // The banner from row 2, the notice one row below where it left the
  // cursor, the cursor at column 1 of the row after the notice.
  std::vector<std::string> rows;
  ASSERT_TRUE(TmuxPane::wait_for([&] { return (rows = pane.rows())[4] == kNotice; }, 5000));
  EXPECT_EQ(rows[1], "Internet -> WWIV Electronic Mail conversion utility for v4.23 WWIV");
  EXPECT_EQ(rows[2], "[SETUP]  by the PTK developers");
  EXPECT_EQ(rows[3], "");
  EXPECT_EQ(pane.cursor(), (Cell{1, 6}));
  const std::vector<std::string> coloured = pane.rows(true);
  EXPECT_EQ(colour_at(coloured, 4, kNotice), kBrightWhiteOnBlue);  // background kept, no blink
  EXPECT_EQ(colour_at(coloured, 1, "Internet"), kDefaultOnBlue);   // the banner came before it
  EXPECT_TRUE(pane.bell());

  const char* const defaults[6] = {"C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", "You're BBS name HERE", "300", "500", "1024"};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(pane.wait_for_answer(3 * k + 3));
    // Both waits passed before the form came.
    if (k == 0) {
      EXPECT_GE(ms_since(start), 1500);
    }
    rows = pane.rows();
    EXPECT_EQ(rows[3 * k], kHeadings[k]);
    EXPECT_EQ(rows[3 * k + 1], std::string("    ") + defaults[k]);
    pane.key("Enter");
  }
  ASSERT_EQ(pane.wait_for_exit(), 0);
  EXPECT_EQ(pane.cursor(), (Cell{1, 19}));
  rows = pane.rows();
  for (int k = 0; k < 6; ++k) EXPECT_EQ(rows[3 * k + 2], "") << "answer row " << 3 * k + 3;
  // The cleared screen and the whole form are in the colour the notice set.
  EXPECT_EQ(colour_at(pane.rows(true), 0, kHeadings[0]), kBrightWhiteOnBlue);
  EXPECT_EQ(read_file("PTK.CFG"), kDefaultCfg);
}

TEST_F(Terminal, Setup_ExistingCfgShowsValuesAndTakesAnswersAtColumnFive) {
  write_file("PTK.CFG", kOld);
  TmuxPane pane(dir_.path, test::kSetup, "", kBlueBackground);
  const auto start = Clock::now();
  pane.go();

  // In the form's order; the fifth runs past the right edge.
  const std::string long_answer(79, 'u');
  const std::string answers[6] = {"D:\\NET\\", "7", "Star BBS", "07", long_answer, ""};
  const int answer_rows[6] = {3, 6, 9, 12, 15, 18};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(pane.wait_for_answer(answer_rows[k]));
    if (k == 0) {
      EXPECT_GE(ms_since(start), 500);
    }
    if (!answers[k].empty()) pane.type(answers[k]);
    pane.key("Enter");
  }
  // Letters for the maximum number of users: PTK would refuse the file,
  // and that is told below the form, which stays as it was.
  ASSERT_EQ(pane.wait_for_exit(), 1);
  const std::string told =
      "PTK.CFG is saved, but PTK would refuse it: Please read the documentation for proper .CFG setup.";
  EXPECT_EQ(pane.cursor(), (Cell{1, 22}));

  const std::vector<std::string> expected = {
      kHeadings[0], "    C:\\FD\\NETMAIL\\", "    D:\\NET\\",
      kHeadings[1], "    C:\\WWIV\\DATA\\", "    7",
      kHeadings[2], "    My Board", "    Star BBS",
      kHeadings[3], "    300", "    07",
      kHeadings[4], "    500", "    " + long_answer.substr(0, 76),
      // The answer's end on the next row pushes the last prompt one row
      // down; its answer row stays row 18, where the value now stands.
      long_answer.substr(76), kHeadings[5], "    1024",
      "", told.substr(0, 80), told.substr(80), "", "", "", "",
  };
  EXPECT_EQ(pane.rows(), expected);
  // Nothing set a colour: the form shows in the colour found at the start.
  EXPECT_EQ(colour_at(pane.rows(true), 0, kHeadings[0]), kDefaultOnBlue);
  EXPECT_FALSE(pane.bell());
  EXPECT_EQ(read_file("PTK.CFG"), "D:\\NET\\\r\nC:\\WWIV\\DATA\\\r\n07\r\nStar BBS\r\n1024\r\n" + long_answer + "\r\n");
}

TEST_F(Terminal, Setup_CtrlZOrCtrlDEndsTheInputAndTheSaveFollows) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // typed as the first thing of the second answer
    const char* echo;               // what the answer row then shows
  };
  const Case cases[] = {{"ctrl_z", {"C-z", "Enter"}, "    ^Z"}, {"ctrl_d", {"C-d"}, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_case();
    TmuxPane pane(dir_.path, test::kSetup);
    const termios before = pane.tty_settings();
    ASSERT_NO_FATAL_FAILURE(to_second_answer(pane, "AB/"));
    for (const std::string& k : c.keys) pane.key(k);

    // Not stopped: the remaining prompts go by without waiting, and it saves.
    ASSERT_EQ(pane.wait_for_exit(), 0);
    const std::vector<std::string> rows = pane.rows();
    EXPECT_EQ(rows[5].substr(0, std::strlen(c.echo)), c.echo);
    bool last_prompt_shown = false;
    for (const std::string& row : rows) last_prompt_shown |= row.find(kHeadings[5]) != std::string::npos;
    EXPECT_TRUE(last_prompt_shown);
    EXPECT_EQ(read_file("PTK.CFG"), "AB/\r\nC:\\WWIV\\DATA\\\r\n300\r\nMy Board\r\n1024\r\n500\r\n");

    // The suspend key is back for the shell.
    const termios after = pane.tty_settings();
    EXPECT_EQ(after.c_cc[VSUSP], before.c_cc[VSUSP]);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
  }
}

TEST_F(Terminal, Setup_EndedBySignalLeavesFileAndTerminalAsTheyWere) {
  struct Case {
    const char* name;
    bool by_key;  // Ctrl-C typed, else SIGTERM sent
    int shell_status;
  };
  const Case cases[] = {{"ctrl_c", true, 128 + SIGINT}, {"sigterm", false, 128 + SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_case();
    TmuxPane pane(dir_.path, test::kSetup);
    const termios before = pane.tty_settings();
    ASSERT_NO_FATAL_FAILURE(to_second_answer(pane, "XY"));
    if (c.by_key) {
      pane.key("C-c");
    } else {
      const int group = pane.shell_pid();
      ASSERT_GT(group, 0);
      ASSERT_EQ(kill(-group, SIGTERM), 0);  // the pane's shell ignores it
    }
    ASSERT_EQ(pane.wait_for_exit(), c.shell_status);
    EXPECT_EQ(read_file("PTK.CFG"), kOld);
    const termios after = pane.tty_settings();
    EXPECT_EQ(after.c_cc[VSUSP], before.c_cc[VSUSP]);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
  }
}

TEST_F(Terminal, Setup_RedirectedAtATerminalKeepsTheNoticeOnTheScreen) {
  write_file("answers", "n1/\n\n\n\n\n\n");
  TmuxPane pane(dir_.path, test::kSetup, "< answers > log");
  pane.go();
  // The banner went to the log, so the notice is one row below row 1.
  ASSERT_TRUE(TmuxPane::wait_for([&] { return pane.rows()[1] == kNotice; }, 5000));
  EXPECT_TRUE(pane.bell());
  ASSERT_EQ(pane.wait_for_exit(), 0);

  const std::string log = read_file("log");
  EXPECT_EQ(log.rfind("\r\n\rInternet -> WWIV Electronic Mail conversion utility for v4.23 WWIV\r\n\r", 0), 0u);
  EXPECT_NE(log.find("\r\n\r    You're BBS name HERE"), std::string::npos);
  EXPECT_EQ(log.find('\x1b'), std::string::npos);
  EXPECT_EQ(log.find(kNotice), std::string::npos);
  EXPECT_EQ(read_file("PTK.CFG"), "n1/\r\n" + kDefaultCfg.substr(16));
}

// The screen of a block of the manual page that follows `after`: its
// lines between .EX and .EE, the page's escapes taken as man shows them.
std::vector<std::string> page_screen(const std::string& page, const std::string& after) {
  const std::size_t at = page.find(after);
  const std::size_t ex = page.find("\n.EX\n", at);
  const std::size_t ee = page.find("\n.EE\n", ex + 1);
  if (at == std::string::npos || ex == std::string::npos || ee == std::string::npos) {
    ADD_FAILURE() << "man/ptk-setup.1 has no screen after \"" << after << "\"";
    return {};
  }
  std::vector<std::string> rows;
  std::istringstream lines(page.substr(ex + 5, ee - ex - 4));
  for (std::string line; std::getline(lines, line);) {
    std::string shown;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        const char e = line[++i];
        if (e == 'e') shown += '\\';
        else if (e == '-') shown += '-';
        else if (e != '%') shown += std::string("\\") + e;
      } else {
        shown += line[i];
      }
    }
    rows.push_back(shown);
  }
  return rows;
}

// The screens man ptk-setup shows for a first run are the screens a
// terminal shows: on the program's own terminal, and run without one
// (setsid here), where the cursor is never placed and each answer follows
// the value shown.
TEST_F(Terminal, Setup_TheManualPagesScreensAreTheTerminals) {
  const std::string page = test::slurp(std::string(PTK_SOURCE_DIR) + "/man/ptk-setup.1");
  const std::string answers[6] = {"D:\\FD\\NETMAIL\\", "", "Starlight BBS", "", "250", ""};
  struct Case {
    const char* what;
    std::string program, redirect, after;
  } cases[] = {
      {"on its own terminal", test::kSetup, "", "An 80x25 terminal after a run with no"},
      {"without a terminal of its own", "/usr/bin/setsid", std::string("-w ") + test::kSetup,
       "The same run then leaves:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path("PTK.CFG").c_str());
    std::remove(path("go").c_str());
    std::remove(path("status").c_str());
    TmuxPane pane(dir_.path, c.program, c.redirect);
    pane.go();
    for (int k = 0; k < 6; ++k) {
      // Its heading shown, and the form in its read.
      ASSERT_TRUE(TmuxPane::wait_for(
          [&] {
            const std::vector<std::string> rows = pane.rows();
            return std::find(rows.begin(), rows.end(), kHeadings[k]) != rows.end() &&
                   pane.tty_settings().c_cc[VSUSP] == _POSIX_VDISABLE;
          },
          8000))
          << "field " << k;
      if (!answers[k].empty()) pane.type(answers[k]);
      pane.key("Enter");
    }
    ASSERT_EQ(pane.wait_for_exit(), 0);
    std::vector<std::string> expected = page_screen(page, c.after);
    ASSERT_FALSE(expected.empty());
    expected.resize(25);
    EXPECT_EQ(pane.rows(), expected);
  }
}

}  // namespace
}  // namespace setup_test
