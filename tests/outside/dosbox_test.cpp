// SPDX-License-Identifier: Apache-2.0
// A live board in DOSBox: DOS itself writes the netmail into C:\FD\NETMAIL,
// PTK tosses it on the host through --drive C=, and DOS then reads
// INTERNET.DAT and lists the netmail directory.  What DOS read must be what
// PTK wrote.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/ptk/board_fixture.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

// A batch file as DOS wants it: every line ended by CR LF.
std::string batch(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

bool wait_for(const std::string& path, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!test::exists(path)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Whether a DIR listing has a line for NAME.EXT (DIR shows them apart:
// "1        MSG      244 ...").
bool lists(const std::string& listing, const std::string& name, const std::string& ext) {
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first, second;
    if (words >> first >> second && first == name && second == ext) return true;
  }
  return false;
}

struct Case {
  const char* name;
  bool dat_before;  // INTERNET.DAT is there, with an earlier record, before DOSBox starts
  bool rescan_c;    // the batch rescans drive C: before it reads the mail
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DosboxBoard : public ::testing::TestWithParam<Case> {};

TEST_P(DosboxBoard, DosReadsWhatPtkWrote) {
  const std::string dosbox = test::find_program("dosbox");
  if (dosbox.empty()) GTEST_SKIP() << "dosbox is not installed here (apt-get install dosbox); CI installs it";
  const Case& c = GetParam();

  test::TempDir home;  // DOSBox writes its own configuration under $HOME
  test::TempDir flags; // drive D:, the flag files between DOS and the host
  test::TempDir drive; // drive C:
  for (const char* d : {"FD/NETMAIL", "WWIV/DATA", "SRC", "OUT"}) board::make_dir(drive / d);
  test::spit(drive / "WWIV/PTK.CFG",
             board::cfg("C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", "10", "Test BBS", "1024", "500"));
  test::spit(drive / "WWIV/DATA/USER.LST",
             board::user_lst({{"SYSOP", "Sam Sysop"}, {"JANE DOE", "Jane Doe"}, {"MARK TWAIN", "Samuel Clemens"}}, 1024));

  struct Msg {
    int n;
    const char* to;
    int user;  // 0: nobody on the board
    std::string text;
  };
  const std::vector<Msg> msgs = {
      {1, "3", 3, board::gateway_text({"By number", "second line"})},
      {2, "jane.doe", 2, board::gateway_text({"By name with dots", std::string("caf\xe9")})},
      {3, "Nobody Here", 0, board::gateway_text({"For nobody"})},
  };
  std::vector<std::string> script = {"@echo off"};
  // DOS's own COPY writes each message into the netmail directory.
  for (const Msg& m : msgs) {
    const std::string name = std::to_string(m.n) + ".MSG";
    test::spit(drive / ("SRC/" + name), board::message("Gateway", m.to, "Subj", "24 Dec 26  11:00:00", m.text));
    script.push_back("copy /B C:\\SRC\\" + name + " C:\\FD\\NETMAIL\\" + name + " > nul");
  }
  std::string expected;
  if (c.dat_before) {
    expected = test::delivery(1, "Earlier", board::gateway_text({"Before DOSBox"}));
    test::spit(drive / "WWIV/DATA/INTERNET.DAT", expected);
  }
  for (const Msg& m : msgs) {
    if (m.user != 0) expected += test::delivery(m.user, "Gateway", m.text);
  }
  // The board has looked at its data directory before the toss, as a board
  // does; the wait rescans drive D: only (RESCAN clears the current drive).
  script.insert(script.end(), {
      "dir C:\\WWIV\\DATA > C:\\OUT\\BEFORE.TXT",
      "echo ready > D:\\READY.FLG",
      "d:",
      ":wait",
      "rescan > nul",
      "if exist D:\\QUIT.FLG goto end",
      "if not exist D:\\GO.FLG goto wait",
      "c:",
  });
  if (c.rescan_c) script.push_back("rescan > nul");
  script.insert(script.end(), {
      "copy /B C:\\WWIV\\DATA\\INTERNET.DAT C:\\OUT\\GOT.DAT > nul",
      "dir C:\\FD\\NETMAIL > C:\\OUT\\DIR.TXT",
      ":end",
  });
  test::spit(drive / "TEST.BAT", batch(script));

  test::Child box;
  box.args = {"--kill-after=5", "60", dosbox, "-c", "mount c \"" + drive.path + "\"", "-c",
              "mount d \"" + flags.path + "\"", "-c", "c:", "-c", "call TEST.BAT", "-c", "exit"};
  box.env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + home.path};
  box.stdout_path = home / "dosbox.log";
  box.deadline_ms = 90000;
  test::Running running = test::start_program("timeout", box);  // killed when this goes, whatever happened

  ASSERT_TRUE(wait_for(flags / "READY.FLG", std::chrono::seconds(30))) << "DOSBox never got ready";
  for (const Msg& m : msgs) ASSERT_TRUE(test::exists(drive / ("FD/NETMAIL/" + std::to_string(m.n) + ".MSG")));

  const test::Outcome ptk = test::run_ptk({drive / "WWIV", {"--drive", "C=" + drive.path}});
  test::spit(flags / "GO.FLG", "go\r\n");
  if (ptk.status != 0 && ptk.status != 1) test::spit(flags / "QUIT.FLG", "quit\r\n");
  const test::Outcome done = running.finish();
  ASSERT_EQ(done.status, 0) << "DOSBox: " << test::slurp(home / "dosbox.log");
  ASSERT_TRUE(ptk.status == 0 || ptk.status == 1) << ptk.out << ptk.err;

  const std::string wrote = test::slurp(drive / "WWIV/DATA/INTERNET.DAT");
  EXPECT_TRUE(test::same_bytes(wrote, expected));
  ASSERT_TRUE(test::exists(drive / "OUT/GOT.DAT")) << "DOS did not find INTERNET.DAT";
  EXPECT_TRUE(test::same_bytes(test::slurp(drive / "OUT/GOT.DAT"), wrote));

  const std::string listing = test::slurp(drive / "OUT/DIR.TXT");
  for (const Msg& m : msgs) {
    const bool listed = lists(listing, std::to_string(m.n), "MSG");
    EXPECT_EQ(listed, m.user == 0) << m.n << ".MSG in what DOS listed:\n" << listing;
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, DosboxBoard,
                         ::testing::Values(Case{"InternetDatMadeByPtkRescanInTheBatch", false, true},
                                           Case{"InternetDatThereBeforeDosboxNoRescan", true, false}),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
