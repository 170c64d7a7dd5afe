// SPDX-License-Identifier: Apache-2.0
// Whole runs of setup with standard input from a file and standard output
// to a pipe, without a controlling terminal: the form as a script drives it.
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"

namespace setup_test {
namespace {

class Redirected : public TempDirTest {
 protected:
  test::Outcome run(const std::string& answers, long file_size_limit = -1) {
    write_file("answers", answers);
    test::Child c{dir_.path};
    c.stdin_path = path("answers");
    c.file_size_limit = file_size_limit;
    // SIGXFSZ stays at its default, as a sysop's ulimit -f leaves it:
    // setup must see the failed write and tell of it, not be killed.
    return test::run_program(test::kSetup, c);
  }
};

// What standard output holds: DOS text mode writes each LF as CR LF.
const std::string kBanner =
    "\r\n\rInternet -> WWIV Electronic Mail conversion utility for v4.23 WWIV\r\n\r"
    "[SETUP]  by the PTK developers\r\n\r";

std::string prompts(const std::vector<std::string>& shown) {
  std::string out;
  for (int i = 0; i < 6; ++i) out += std::string(kHeadings[i]) + "\r\n\r    " + shown[i];
  return out;
}

TEST_F(Redirected, Setup_NoCfgLogHoldsBannerAndDefaultPrompts) {
  const test::Outcome r = run("\n\n\n\n\n\n");
  EXPECT_EQ(r.status, 0);
  // Defaults have no LF, so each prompt runs on from the value before it;
  // the not-found notice is for the screen and not in the log.
  EXPECT_EQ(r.out, kBanner + prompts({"C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", "You're BBS name HERE", "300", "500", "1024"}));
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file("PTK.CFG"), kDefaultCfg);
}

// Only --help, /?, -?, --version and unknown options beginning with "--"
// stop the form; anything else on the command line is ignored.
TEST_F(Redirected, Setup_OtherArgumentsAreIgnored) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"x"}, {"/D1", "-d"}, {"-", "?", "/h", "-help", "help"}}) {
    SCOPED_TRACE(args.front());
    std::remove(path("PTK.CFG").c_str());
    write_file("answers", "\n\n\n\n\n\n");
    test::Child c{dir_.path};
    c.args = args;
    c.stdin_path = path("answers");
    const test::Outcome r = test::run_program(test::kSetup, c);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kBanner + prompts({"C:\\FD\\NETMAIL\\", "C:\\WWIV\\DATA\\", "You're BBS name HERE", "300", "500", "1024"}));
    EXPECT_EQ(read_file("PTK.CFG"), kDefaultCfg);
  }
}

TEST_F(Redirected, Setup_ExistingCfgValuesShowWithTheirLineEnds) {
  write_file("PTK.CFG", "N\\\nD\\\n99\nBoard\n1024\n7\n");
  const test::Outcome r = run("");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kBanner + prompts({"N\\\r\n", "D\\\r\n", "Board\r\n", "99\r\n", "7\r\n", "1024\r\n"}));
}

struct AnswerCase {
  const char* name;
  std::optional<std::string> old_cfg;  // none: no PTK.CFG
  std::string answers;  // in the form's order
  std::string expected;
  const char* refused;  // what PTK would refuse in the file saved, told after the form; empty: nothing
};

const std::string kDoc = "Please read the documentation for proper .CFG setup";
const char* const kNetmailSlash = "The netmail directory in PTK.CFG must end with a backslash";

const std::string kOld = "N\\\nD\\\n300\nBoard\n1024\n500\n";
const std::string k79(79, 'a');

const AnswerCase kAnswerCases[] = {
    {"empty_answers_rewrite_with_crlf_and_drop_what_followed", "N\\\nD\\\n300\nBoard\n1024\n500\njunk\n", "\n\n\n\n\n\n",
     "N\\\r\nD\\\r\n300\r\nBoard\r\n1024\r\n500\r\n", ""},
    {"answers_in_form_order_land_in_file_order", kOld, "n1\nd2\nb3\nm4\nu5\nr6\n",
     "n1\r\nd2\r\nm4\r\nb3\r\nr6\r\nu5\r\n", kDoc.c_str()},
    {"one_character_keeps_the_value_two_replace_it", kOld, "7\n07\nx\n\n\n\n",
     "N\\\r\n07\r\n300\r\nBoard\r\n1024\r\n500\r\n", "The data directory in PTK.CFG must end with a backslash"},
    {"taken_as_typed_blanks_and_letters_included", kOld, "C:\\NOSLASH\n\n  \nabc\n\n\n",
     "C:\\NOSLASH\r\nD\\\r\nabc\r\n  \r\n1024\r\n500\r\n", kDoc.c_str()},
    {"answer_of_79_written_whole", kOld, k79 + "\n\n\n\n\n\n", k79 + "\r\nD\\\r\n300\r\nBoard\r\n1024\r\n500\r\n", kDoc.c_str()},
    {"longer_answer_cut_at_79_rest_of_line_dropped", kOld, k79 + "SPILL\nd2\n\n\n\n\n",
     k79 + "\r\nd2\r\n300\r\nBoard\r\n1024\r\n500\r\n", kDoc.c_str()},
    {"ctrl_z_first_ends_the_input", kOld, "n1\nd2\n\x1a" "b3\nm4\nu5\nr6\n",
     "n1\r\nd2\r\n300\r\nBoard\r\n1024\r\n500\r\n", kNetmailSlash},
    {"text_before_ctrl_z_is_still_the_answer", kOld, "n1\nd2\nb3\x1a" "more\nm4\n",
     "n1\r\nd2\r\n300\r\nb3\r\n1024\r\n500\r\n", kNetmailSlash},
    {"input_ending_early_keeps_the_rest", std::nullopt, "n1\nd2", "n1\r\nd2\r\n300\r\nYou're BBS name HERE\r\n1024\r\n500\r\n", kNetmailSlash},
    {"dos_answer_file_crs_dropped", kOld, "n1\r\nd2\r\n\r\n\r\n\r\n\r\n",
     "n1\r\nd2\r\n300\r\nBoard\r\n1024\r\n500\r\n", kNetmailSlash},
    {"blanks_after_a_backslash_are_kept_and_told", kOld, "\nD\\  \n\n\n\n\n",
     "N\\\r\nD\\  \r\n300\r\nBoard\r\n1024\r\n500\r\n", "The data directory in PTK.CFG ends with blanks after its backslash"},
    {"short_file_saves_missing_lines_empty", "N\\\nD\\\n", "", "N\\\r\nD\\\r\n\r\n\r\n\r\n\r\n", kDoc.c_str()},
    {"over_long_cfg_line_keeps_later_lines_in_place", "N\\" + std::string(77, '_') + "more\nD\\\n300\n", "",
     "N\\" + std::string(77, '_') + "\r\nD\\\r\n300\r\n\r\n\r\n\r\n", kDoc.c_str()},
};

TEST_F(Redirected, Setup_AnswersTable) {
  for (const AnswerCase& c : kAnswerCases) {
    SCOPED_TRACE(c.name);
    std::remove(path("PTK.CFG").c_str());
    if (c.old_cfg) write_file("PTK.CFG", *c.old_cfg);
    const test::Outcome r = run(c.answers);
    const std::string refused = c.refused;
    EXPECT_EQ(r.status, refused.empty() ? 0 : 1) << r.err;
    EXPECT_EQ(read_file("PTK.CFG"), c.expected);
    // Told after the form, the file saved all the same.
    const std::string told = refused.empty() ? "" : "PTK.CFG is saved, but PTK would refuse it: " + refused + ".";
    EXPECT_EQ(r.err, told.empty() ? "" : "setup: " + told + "\n");
    if (!told.empty()) {
      EXPECT_TRUE(r.out.ends_with("\r\n\r" + told + "\r\n\r")) << test::show(r.out);
    }
  }
}

TEST_F(Redirected, Setup_SaveFailureSaysWhyAndKeepsTheOldFile) {
  write_file("PTK.CFG", kOld);
  // Too small for the new file, but the old one is already there.
  const test::Outcome r = run("n1\n\n\n\n\n\n", 10);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\r\n\rPTK.CFG could not be written: cannot write the new file: File too large\r\n\r"),
            std::string::npos);
  EXPECT_EQ(r.err, "setup: PTK.CFG could not be written: cannot write the new file: File too large\n");
  EXPECT_EQ(read_file("PTK.CFG"), kOld);
  EXPECT_EQ(names(), (std::vector<std::string>{"PTK.CFG", "answers"}));
}

// The last step of the save, the flush of the directory, fails after the
// new file took the old one's place: told as a failure, since the save may
// not outlast a crash, with the new file in place and nothing beside it.
TEST_F(Redirected, Setup_DirectoryThatCannotBeFlushedIsTold) {
  const std::string strace = test::find_program("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  write_file("PTK.CFG", kOld);
  write_file("answers", "n1\n\n\n\n\n\n");
  test::Child c{dir_.path};
  c.stdin_path = path("answers");
  const test::Outcome r = test::run_failing_calls(strace, test::kSetup, c, {dir_.path}, {"fsync:error=EIO"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "setup: PTK.CFG could not be written: cannot flush its directory after the new file took its place: "
            "Input/output error\n");
  EXPECT_TRUE(read_file("PTK.CFG").starts_with("n1\r\n")) << test::show(read_file("PTK.CFG"));
  EXPECT_EQ(names(), (std::vector<std::string>{"PTK.CFG", "answers"}));
}

TEST_F(Redirected, Setup_UnreadableCfgStopsBeforeTheForm) {
  ASSERT_EQ(mkdir(path("PTK.CFG").c_str(), 0755), 0);
  const test::Outcome r = run("n1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kBanner + "\r\n\rPTK.CFG could not be read: Is a directory\r\n\r");
  EXPECT_EQ(r.err, "setup: PTK.CFG could not be read: Is a directory\n");
}

}  // namespace
}  // namespace setup_test
