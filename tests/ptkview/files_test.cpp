// SPDX-License-Identifier: Apache-2.0
// Which file ptkview reads, its command line, and its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/oracle/expected_record.h"
#include "tests/ptkview/view_run.h"
#include "tests/test_programs.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace {

using oracle::expected_record;

// Runs ptkview as a separate program and checks which file it picks, what it says when it fails
// and the status it ends with. The tests lay out files in a temporary directory, start the viewer
// through view_test::view, or through test::run_program where the child needs its own set-up, and
// compare status, output and error text. The last test lists a file that a run of the tosser has
// just written, in place of a built one.
const std::string kOne = expected_record(7, "Gateway", "Hi\r\r\n");
// Tied to kOne: a record from Gateway with an empty text is 196 bytes, and "Hi\r\r\n" adds 5. A
// change to that record changes the 201 here and in the tests below.
const std::string kOneSummary = ": 1 record in 201 bytes, whole.\n";

TEST(ViewFiles, FindsTheFile) {
  test::TempDir dir;
  board::make_dir(dir / "dosemu/wwiv/data");
  board::make_dir(dir / "dosbox/WWIV/DATA");
  board::make_dir(dir / "mixed");
  test::spit(dir / "dosemu/wwiv/data/internet.dat", kOne);
  test::spit(dir / "dosbox/WWIV/DATA/INTERNET.DAT", kOne);
  test::spit(dir / "mixed/Internet.Dat", kOne);
  test::spit(dir / "saved.dat", kOne);
  struct Case {
    std::string cwd;
    std::vector<std::string> args;
    std::string name;  // as the closing line names the file read
  };
  // With no argument the working directory is searched, with a directory that directory, and a
  // file is read as named. The names expected use the spelling on disk, and the path has a single
  // slash whether or not the argument ended in one.
  for (const Case& c : std::vector<Case>{
           {dir / "mixed", {}, "Internet.Dat"},
           {dir.path, {"dosemu/wwiv/data"}, "dosemu/wwiv/data/internet.dat"},
           {dir.path, {"dosbox/WWIV/DATA/"}, "dosbox/WWIV/DATA/INTERNET.DAT"},
           {dir.path, {"saved.dat"}, "saved.dat"},
           {dir.path, {"--", "saved.dat"}, "saved.dat"},
       }) {
    const test::Outcome o = view_test::view(c.cwd, c.args);
    EXPECT_EQ(o.status, 0) << c.name << ": " << o.err;
    EXPECT_NE(o.out.find("Record 1 at offset 0: user 7, 201 bytes\n"), std::string::npos) << c.name;
    // The newline in front pins the name to the start of its line, so a longer path that merely
    // ends in it does not match.
    EXPECT_NE(o.out.find("\n" + c.name + kOneSummary), std::string::npos) << c.name << ": " << o.out;
  }
}

TEST(ViewFiles, ReadsStandardInput) {
  test::TempDir dir;
  test::spit(dir / "in", kOne + kOne);
  const test::Outcome o = view_test::view(dir.path, {"-"}, {}, dir / "in");
  EXPECT_EQ(o.status, 0);
  // The second record starts where the first ends, at 201, and the two add up to 402 bytes.
  EXPECT_NE(o.out.find("Record 2 at offset 201: user 7, 201 bytes\n"), std::string::npos);
  EXPECT_NE(o.out.find("\nstandard input: 2 records in 402 bytes, all whole.\n"), std::string::npos) << o.out;
}

// A board the tosser has delivered nothing to yet has no INTERNET.DAT:
// that is said, and is no failure.  A file named otherwise, or in a
// directory that is not there, is still one.
TEST(ViewFiles, NoInternetDatYetIsNoMailYet) {
  test::TempDir dir;
  board::make_dir(dir / "data");
  struct Case {
    std::string cwd;
    std::vector<std::string> args;
    std::string out;
  };
  for (const Case& c : std::vector<Case>{
           {dir.path, {}, "INTERNET.DAT: not there yet, so no mail has been delivered.\n"},
           {dir.path, {"data"}, "data/INTERNET.DAT: not there yet, so no mail has been delivered.\n"},
           {dir.path, {"data/internet.dat"}, "data/internet.dat: not there yet, so no mail has been delivered.\n"},
       }) {
    const test::Outcome o = view_test::view(c.cwd, c.args);
    EXPECT_EQ(o.status, 0) << c.out << o.err;
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, "");
  }
}

TEST(ViewFiles, UnreadableFileIsAnError) {
  test::TempDir dir;
  board::make_dir(dir / "data/INTERNET.DAT");  // a directory of that name
  test::spit(dir / "locked.dat", kOne);
  ::chmod((dir / "locked.dat").c_str(), 0);
  struct Case {
    std::vector<std::string> args;
    std::string err;
    bool needs_permissions = false;
  };
  for (const Case& c : std::vector<Case>{
           {{"nothing.dat"}, "ptkview: cannot open nothing.dat: No such file or directory\n"},
           {{"gone/INTERNET.DAT"}, "ptkview: cannot open gone/INTERNET.DAT: No such file or directory\n"},
           {{"data"}, "ptkview: cannot read data/INTERNET.DAT: Is a directory\n"},
           {{"locked.dat"}, "ptkview: cannot open locked.dat: Permission denied\n", true},
       }) {
    if (c.needs_permissions && !test::permissions_count()) continue;
    test::Child child{dir.path, c.args};
    child.as_nobody = c.needs_permissions;
    if (c.needs_permissions) test::open_to_all(dir.path), ::chmod((dir / "locked.dat").c_str(), 0);
    const test::Outcome o = test::run_program(test::kPtkview, child);
    EXPECT_EQ(o.status, 1) << c.err;
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "") << c.err;
  }
}

TEST(ViewFiles, ListingThatCannotBeWritten) {
  test::TempDir dir;
  test::spit(dir / "INTERNET.DAT", kOne);
  // The shell makes /dev/full the viewer's standard output, where writes fail with ENOSPC, while
  // the error text still reaches the test.
  const test::Outcome o =
      test::run_program("/bin/sh", {dir.path, {"-c", std::string(test::kPtkview) + " > /dev/full"}});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "ptkview: cannot write the listing: No space left on device\n");
}

TEST(ViewCommandLine, WrongUse) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string kTry = "\nTry 'ptkview --help'.\n";
  // An option it does not know: the one line, and 2, as every program of
  // ours; any other mistake: what is wrong, where to look, and 1.
  const Case kCases[] = {
      {{"--bogus"}, 2, "ptkview: unknown option --bogus (ptkview --help lists them)\n"},
      {{"-x"}, 2, "ptkview: unknown option -x (ptkview --help lists them)\n"},
      {{"a.dat", "--no-such"}, 2, "ptkview: unknown option --no-such (ptkview --help lists them)\n"},
      {{"a.dat", "b.dat"}, 1, "ptkview: one file at a time" + kTry},
      {{"--colour=sometimes"}, 1, "ptkview: --colour takes auto, always or never, not 'sometimes'" + kTry},
      {{"--colour"}, 1, "ptkview: --colour needs its value: --colour=auto, always or never" + kTry},
      {{"--color"}, 1, "ptkview: --color needs its value: --color=auto, always or never" + kTry},
  };
  test::TempDir dir;
  // A good file is in place, so a bad option that was ignored would show up as a listing. The
  // files a.dat and b.dat do not exist: their cases pass only if the arguments are judged before a
  // file is opened.
  test::spit(dir / "INTERNET.DAT", kOne);
  for (const Case& c : kCases) {
    // Names the case by its last argument, so args must not be empty here.
    SCOPED_TRACE(c.args.back());
    const test::Outcome o = view_test::view(dir.path, c.args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
  }
}

// What the tosser delivered on the sample board, as the viewer lists it.
TEST(ViewFiles, AfterARunOfTheTosser) {
  test::TempDir dir;
  board::make_sample(dir.path);
  const test::Outcome run = test::run_ptk({dir.path, {}, {}});
  // Stops the test here on failure, as the checks below need the file this run writes.
  ASSERT_EQ(run.status, 0) << run.out;
  const test::Outcome o = view_test::view(dir.path, {"DATA"});
  EXPECT_EQ(o.status, 0) << o.out;
  const std::string dat = test::slurp(dir / "DATA/INTERNET.DAT");
  EXPECT_NE(o.out.find("\nDATA/INTERNET.DAT: 3 records in " + std::to_string(dat.size()) + " bytes, all whole.\n"),
            std::string::npos)
      << o.out;
  // Each search starts where the last piece was found, so the pieces must appear in this order.
  // The start is not moved past the match: two equal pieces in a row would both be satisfied by
  // one place in the output.
  std::size_t at = 0;
  for (const char* expected : {"Record 1 at offset 0: user 4, ", "Your mail from UUCP Gateway has arrived",
                               "To user 4, by number.\nBye\n", "Record 2 at offset ", ": user 2, ",
                               "Your mail from alice@example.org", "Hello Dark Star.\n", ": user 3, ",
                               "Your mail from bob@example.net", "Hello John.\n"}) {
    const std::size_t found = o.out.find(expected, at);
    ASSERT_NE(found, std::string::npos) << "missing, in order: " << expected << "\n" << o.out;
    at = found;
  }
}

}  // namespace
