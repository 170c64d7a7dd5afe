// The load of PTK.CFG into the form's values and the save of the values.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/cfg_whole_lines.h"
#include "setup/setup.h"
#include "temp_dir.h"

namespace setup_test {
namespace {

class LoadSave : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    setup::info = {};
  }
  // The six values as their texts (up to the NUL), in file order.
  static std::vector<std::string> values() {
    std::vector<std::string> v;
    for (char* value : setup::file_order) v.emplace_back(value);
    return v;
  }
};

struct LoadCase {
  const char* name;
  std::string file;
  std::vector<std::string> expected;
};

const std::string k78(78, 'n');
const std::string k79(79, 'n');

const LoadCase kLoadCases[] = {
    {"crlf_lines", "A\r\nB\r\n300\r\nName\r\n1024\r\n500\r\n", {"A\n", "B\n", "300\n", "Name\n", "1024\n", "500\n"}},
    {"lf_only_lines", "A\nB\n300\nName\n1024\n500\n", {"A\n", "B\n", "300\n", "Name\n", "1024\n", "500\n"}},
    {"cr_anywhere_dropped", "A\rB\r\r\nC\n3\r00\n", {"AB\n", "C\n", "300\n", "", "", ""}},
    {"seventh_line_left_unread", "1\n2\n3\n4\n5\n6\n7\n", {"1\n", "2\n", "3\n", "4\n", "5\n", "6\n"}},
    {"short_file_leaves_rest_empty", "A\nB\n", {"A\n", "B\n", "", "", "", ""}},
    {"empty_file", "", {"", "", "", "", "", ""}},
    {"last_line_without_line_end", "1\n2\n3\n4\n5\n500", {"1\n", "2\n", "3\n", "4\n", "5\n", "500"}},
    {"ctrl_z_ends_the_file", "A\nB\x1a" "300\nName\n", {"A\n", "B", "", "", "", ""}},
    {"nul_ends_the_text_not_the_line", std::string("AB\0CD\nE\n", 8), {"AB", "E\n", "", "", "", ""}},
    {"line_of_78_keeps_its_lf", k78 + "\nB\n", {k78 + "\n", "B\n", "", "", "", ""}},
    {"line_of_79_loses_only_its_line_end", k79 + "\r\nB\r\n", {k79, "B\n", "", "", "", ""}},
    {"line_of_120_keeps_79_and_drops_the_rest", k79 + std::string(41, 'x') + "\nB\nC\n", {k79, "B\n", "C\n", "", "", ""}},
    {"over_long_last_line", "1\n2\n3\n4\n5\n" + k79 + "tail", {"1\n", "2\n", "3\n", "4\n", "5\n", k79}},
};

TEST_F(LoadSave, ReadCfgWholeLines_Table) {
  for (const LoadCase& c : kLoadCases) {
    SCOPED_TRACE(c.name);
    setup::info = {};
    write_file("PTK.CFG", c.file);
    std::string why;
    ASSERT_EQ(cfg::read_cfg_whole_lines(setup::file_order, why), cfg::Load::read);
    EXPECT_EQ(values(), c.expected);
  }
}

TEST_F(LoadSave, ReadCfgWholeLines_MissingFileTouchesNothing) {
  std::strcpy(setup::info.data, "kept");
  std::string why;
  EXPECT_EQ(cfg::read_cfg_whole_lines(setup::file_order, why), cfg::Load::missing);
  EXPECT_EQ(values(), (std::vector<std::string>{"", "kept", "", "", "", ""}));
}

TEST_F(LoadSave, ReadCfgWholeLines_FindsTheNameInAnyCase) {
  write_file("ptk.cfg", "lower\n");
  std::string why;
  ASSERT_EQ(cfg::read_cfg_whole_lines(setup::file_order, why), cfg::Load::read);
  EXPECT_STREQ(setup::info.netmail, "lower\n");
}

TEST_F(LoadSave, ReadCfgWholeLines_ReadErrorIsAFailureWithItsReason) {
  ASSERT_EQ(mkdir(path("PTK.CFG").c_str(), 0755), 0);
  std::string why;
  EXPECT_EQ(cfg::read_cfg_whole_lines(setup::file_order, why), cfg::Load::failed);
  EXPECT_EQ(why, std::strerror(EISDIR));
}

TEST_F(LoadSave, SaveInfo_DefaultsGiveThe69Bytes) {
  write_file("PTK.CFG", "old contents\n");
  setup::load_defaults();
  setup::save_info();
  EXPECT_FALSE(setup::info.save_failed);
  EXPECT_EQ(read_file("PTK.CFG"), kDefaultCfg);
  EXPECT_EQ(names(), (std::vector<std::string>{"PTK.CFG"}));
}

TEST_F(LoadSave, SaveInfo_CutsEachValueAtItsFirstLf) {
  std::strcpy(setup::info.netmail, "C:\\FD\\NETMAIL\\\n");
  std::strcpy(setup::info.data, "D:\\DATA\\");        // typed: no LF
  std::strcpy(setup::info.maxsearch, "300\nrest\n");  // only the first LF counts
  std::strcpy(setup::info.bbsname, "  \n");           // blanks are a value
  std::strcpy(setup::info.urlen, "\n");               // empty once cut
  std::strcpy(setup::info.maxusers, std::string(79, 'm').c_str());
  setup::save_info();
  EXPECT_EQ(read_file("PTK.CFG"), "C:\\FD\\NETMAIL\\\r\nD:\\DATA\\\r\n300\r\n  \r\n\r\n" + std::string(79, 'm') + "\r\n");
  // The cut is made in memory too.
  EXPECT_STREQ(setup::info.maxsearch, "300");
  EXPECT_STREQ(setup::info.netmail, "C:\\FD\\NETMAIL\\");
}

TEST_F(LoadSave, SaveInfo_RewritesTheFileUnderTheNameItHas) {
  write_file("ptk.cfg", "old\n");
  setup::load_defaults();
  setup::save_info();
  EXPECT_EQ(names(), (std::vector<std::string>{"ptk.cfg"}));
  EXPECT_EQ(read_file("ptk.cfg"), kDefaultCfg);
}

}  // namespace
}  // namespace setup_test
