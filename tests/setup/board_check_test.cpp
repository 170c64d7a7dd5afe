// SPDX-License-Identifier: Apache-2.0
// setup after the form: what was saved against the board's own CONFIG.DAT
// (its data directory, record length and most users), told as what PTK
// would refuse is told; the file stays as saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_dir.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tests/wwiv/wwiv_board.h"

namespace setup_test {
namespace {

class BoardCheck : public TempDirTest {
 protected:
  test::Outcome run(const std::string& answers) {
    write_file("answers", answers);
    test::Child c{dir_.path};
    c.stdin_path = path("answers");
    return test::run_program(test::kSetup, c);
  }
};

const std::string kOld = "NETMAIL\\\nDATA\\\n300\nBoard\n1024\n500\n";

TEST_F(BoardCheck, Setup_DisagreementsWithConfigDatAreTold) {
  const std::string length = "PTK.CFG is saved, but its user record length 512 is not the board's: its CONFIG.DAT "
                             "says 1024, and PTK delivers nothing by name until they agree.";
  const std::string most = "PTK.CFG is saved, but its maximum number of users 100 is below the board's: its "
                           "CONFIG.DAT says 500, and users 100 and above are never found by name.";
  struct Case {
    const char* what;
    std::string config_dat;
    std::string answers;  // in the form's order: netmail, data, BBS name, search, users, record length
    std::vector<std::string> told;
  } cases[] = {
      {"agreeing", wwiv_board::config_dat("DATA\\", 1024, 500), "\n\n\n\n\n\n", {}},
      {"the board's DATA in other case", wwiv_board::config_dat("data/", 1024, 500), "\n\n\n\n\n\n", {}},
      {"more users than the board's", wwiv_board::config_dat("DATA\\", 1024, 500), "\n\n\n\n900\n\n", {}},
      {"another record length", wwiv_board::config_dat("DATA\\", 1024, 500), "\n\n\n\n\n512\n", {length}},
      {"fewer users", wwiv_board::config_dat("DATA\\", 1024, 500), "\n\n\n\n100\n\n", {most}},
      {"both", wwiv_board::config_dat("DATA\\", 1024, 500), "\n\n\n\n100\n512\n", {length, most}},
      {"another data directory", wwiv_board::config_dat("C:\\WWIV\\DATA\\", 512, 500), "\nOTHER\\\n\n\n\n\n",
       {"PTK.CFG is saved, but its data directory OTHER\\ is not the board's: its CONFIG.DAT says C:\\WWIV\\DATA\\."}},
      {"a file of another layout", std::string(6000, '\x07'), "\n\n\n\n100\n512\n", {}},
      {"a file too short", wwiv_board::config_dat("DATA\\", 1024, 500).substr(0, 5000), "\n\n\n\n100\n512\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("PTK.CFG", kOld);
    write_file("CONFIG.DAT", c.config_dat);
    const test::Outcome r = run(c.answers);
    EXPECT_EQ(r.status, c.told.empty() ? 0 : 1) << r.err;
    std::string err, out;
    for (const std::string& t : c.told) {
      err += "setup: " + t + "\n";
      out += "\r\n\r" + t + "\r\n\r";
    }
    EXPECT_EQ(r.err, err);
    EXPECT_TRUE(r.out.ends_with(out)) << test::show(r.out);
  }
  // The file is as answered all the same.
  EXPECT_EQ(read_file("PTK.CFG"), "NETMAIL\\\r\nDATA\\\r\n300\r\nBoard\r\n512\r\n100\r\n");
}

}  // namespace
}  // namespace setup_test
