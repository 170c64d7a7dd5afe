// SPDX-License-Identifier: Apache-2.0
// The load of PTK.CFG into the form's values and the save of the values.
#include <filesystem>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos_path.h"
#include "setup/setup.h"
#include "temp_dir.h"

namespace setup_test {
namespace {

// Fixture for the tests of load_info and save_info, which work on the global setup::info. The
// file_order pointers lead into that global, so the tests fill and read the values through them by
// line number.
class LoadSave : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The global outlives each test, so values left by the one before are cleared here.
    setup::info = {};
  }
  // The six values as their texts (up to the NUL), in file order.
  static std::vector<std::string> values() {
    std::vector<std::string> v;
    for (char* value : setup::file_order) v.emplace_back(value);
    return v;
  }
};

// One file's bytes and the six values they must load as. A value keeps its LF where there is room
// for it, which is why most expected texts end in one.
struct LoadCase {
  const char* name;
  std::string file;
  std::vector<std::string> expected;
};

// A value holds at most 79 characters, its LF included: 78 and the LF just fit, while after 79 the
// LF has no room and is dropped.
const std::string k78(78, 'n');
const std::string k79(79, 'n');

// Some literals need care. The NUL row gives its length of 8, since the text would otherwise stop
// at the NUL, and the Ctrl-Z row is split so that the digits of 300 are not read as part of the
// hex escape. In the CR row, "3\r00\n" loads as "300\n".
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

TEST_F(LoadSave, LoadInfo_Table) {
  for (const LoadCase& c : kLoadCases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, or a short file's missing lines would show the values of the row
    // before.
    setup::info = {};
    write_file("PTK.CFG", c.file);
    const dos::Result<bool> found = setup::load_info();
    // The first test rules out a read error, the second a missing file.
    ASSERT_TRUE(found && *found);
    EXPECT_EQ(values(), c.expected);
  }
}

TEST_F(LoadSave, LoadInfo_MissingFileTouchesNothing) {
  // A mark in one value shows that a missing file neither clears nor fills the values with
  // defaults.
  std::strcpy(setup::info.data, "kept");
  const dos::Result<bool> found = setup::load_info();
  // A missing file is a success holding false, not a failure; callers have to tell the two apart.
  ASSERT_TRUE(found);
  EXPECT_FALSE(*found);
  EXPECT_EQ(values(), (std::vector<std::string>{"", "kept", "", "", "", ""}));
}

TEST_F(LoadSave, LoadInfo_FindsTheNameInAnyCase) {
  write_file("ptk.cfg", "lower\n");
  const dos::Result<bool> found = setup::load_info();
  ASSERT_TRUE(found && *found);
  EXPECT_STREQ(setup::info.netmail, "lower\n");
}

TEST_F(LoadSave, LoadInfo_ReadErrorIsAFailureWithItsReason) {
  // A directory under the file's name fails to read with EISDIR even for root, whom a mode without
  // read permission would not stop.
  ASSERT_TRUE(std::filesystem::create_directory(path("PTK.CFG")));
  const dos::Result<bool> found = setup::load_info();
  ASSERT_FALSE(found);
  EXPECT_EQ(found.status().reason(), std::strerror(EISDIR));
}

// The save: the six values as they stand in memory, the file that was
// there before, and the one file left afterwards.
struct SaveCase {
  const char* name;
  std::string old_name, old_bytes;  // no file before when old_name is empty
  std::vector<std::string> values;  // in file order
  std::string new_name, new_bytes;
  std::vector<std::string> after;  // the values in memory after the save
};

// Each row saves from a known directory and known values, then checks the file's name, its bytes
// and the values left in memory.
TEST_F(LoadSave, SaveInfo_Table) {
  const std::vector<std::string> kDefaults = {"C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", "300",
                                              "You're BBS name HERE", "1024", "500"};

  // Built here: kDefaultCfg is another file's, made when the tests start.
  const SaveCase kSaveCases[] = {
      {"defaults_over_an_old_file", "PTK.CFG", "old contents\n", kDefaults, "PTK.CFG", kDefaultCfg, kDefaults},
      {"defaults_with_no_file_yet", "", "", kDefaults, "PTK.CFG", kDefaultCfg, kDefaults},
      {"lower_case_name_kept", "ptk.cfg", "old\n", kDefaults, "ptk.cfg", kDefaultCfg, kDefaults},
      {"each_value_cut_at_its_first_lf",
       "",
       "",
       {"C:\\FD\\NETMAIL\\\n", "D:\\DATA\\", "300\nrest\n", "  \n", "\n", std::string(79, 'm')},
       "PTK.CFG",
       "C:\\FD\\NETMAIL\\\r\nD:\\DATA\\\r\n300\r\n  \r\n\r\n" + std::string(79, 'm') + "\r\n",
       {"C:\\FD\\NETMAIL\\", "D:\\DATA\\", "300", "  ", "", std::string(79, 'm')}},
      {"empty_value_and_cut_under_a_lower_case_name",
       "ptk.cfg",
       "old\r\n",
       {"NET\\\nrest", "DATA\\", "300\n", "", "1024", "9"},
       "ptk.cfg",
       "NET\\\r\nDATA\\\r\n300\r\n\r\n1024\r\n9\r\n",
       {"NET\\", "DATA\\", "300", "", "1024", "9"}},
  };
  for (const SaveCase& c : kSaveCases) {
    SCOPED_TRACE(c.name);
    // Empties the directory, so that the list of names after the save shows this row's files
    // alone.
    for (const std::string& name : names()) std::remove(path(name).c_str());
    // The files were removed with std::remove and not through dos, so listings it holds from the
    // last row would be out of date.
    dos::forget_listings();
    if (!c.old_name.empty()) write_file(c.old_name, c.old_bytes);
    setup::info = {};
    // strcpy checks no bounds, so a row's values must fit their buffers; the longest here has 79
    // characters.
    for (std::size_t i = 0; i < cfg::kLines; ++i) std::strcpy(setup::file_order[i], c.values[i].c_str());
    const dos::Status saved = setup::save_info();
    ASSERT_TRUE(saved) << saved.reason();
    // Exactly one name may remain: no working file left behind, and no PTK.CFG made beside an
    // existing ptk.cfg.
    EXPECT_EQ(names(), std::vector<std::string>{c.new_name});
    EXPECT_EQ(read_file(c.new_name), c.new_bytes);
    // The save cuts the values in memory too: "300\nrest\n" is written as "300\r\n" and stays
    // behind as "300".
    EXPECT_EQ(values(), c.after);
  }
}

}  // namespace
}  // namespace setup_test
