// SPDX-License-Identifier: Apache-2.0
// The manners of every program a person may run: --help and --version
// answer on standard output with exit status 0, an unknown option beginning
// with "--" gets one line on standard error and exit status 2, and nothing
// else happens: the directory it runs in stays empty.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_programs.h"
#include "tests/test_support.h"

namespace {

struct Program {
  const char* path;
  const char* name;                    // the program's name in its texts
  std::vector<std::string> helps;      // the arguments that ask for the usage
  std::vector<std::string> usage;      // what the usage must say; the first at its start
  std::vector<std::string> arguments;  // good ones, which change none of the answers after them
};

const std::vector<Program>& programs() {
  static const std::vector<Program> all = {
      {test::kPtk,
       "ptk",
       {"--help", "/?", "-?"},
       {"Usage: ptk", "PTK.CFG", "--drive X=DIR", "--text=gateway", "--text=fido", "--check", "--version", "ptk(1)"},
       {"--drive", "C=/nowhere", "--text=fido", "/D1"}},
      {test::kSetup,
       "ptk-setup",
       {"--help", "/?", "-?"},
       {"Usage: ptk-setup", "Edits PTK.CFG", "in the current\ndirectory", "--help, /?, -?", "--version",
        "ptk-setup(1)"},
       {"ignored", "/D1"}},
      {test::kPtkview,
       "ptkview",
       {"--help"},
       {"Usage: ptkview [--colour=WHEN] [FILE | DIRECTORY | -]\n", "INTERNET.DAT", "--colour=WHEN", "--help",
        "--version", "ptkview(1)",
        "Exit status: 0 when every record is whole, 2 when a record is damaged or an\noption is unknown"},
       {"--colour=never"}},
      {test::kMakeBoard, "make_board", {"--help"}, {"Usage: make_board DIR", "sample board", "--version"}, {"board"}},
      {test::kBoardReport,
       "board_report",
       {"--help"},
       {"Usage: board_report DIR", "INTERNET.DAT", "--version"},
       {"board"}},
      {test::kPtkBench,
       "ptk_bench",
       {"--help"},
       {"Usage: ptk_bench --ptk PTK --floor ptk_floor --dir DIR", "--reps N", "--same-as", "--only", "--version"},
       {"--reps", "3", "--pread"}},
      {test::kPtkFloor,
       "ptk_floor",
       {"--help"},
       {"Usage: ptk_floor pread|block|window|map [--write N]", "--version"},
       {"map", "--write", "10"}},
  };
  return all;
}

struct Ask {
  std::string arg;
  int status;
  enum { usage, version, refused } answer;
};

std::vector<Ask> asks_of(const Program& p) {
  std::vector<Ask> asks;
  for (const std::string& h : p.helps) asks.push_back({h, 0, Ask::usage});
  asks.push_back({"--version", 0, Ask::version});
  asks.push_back({"--bogus", 2, Ask::refused});
  return asks;
}

TEST(EveryProgram, HelpVersionAndUnknownOptionDoNothingElse) {
  for (const Program& p : programs()) {
    std::string usage;  // the one usage text, however it is asked for
    for (const bool after_arguments : {false, true}) {
      for (const Ask& ask : asks_of(p)) {
        std::vector<std::string> args = after_arguments ? p.arguments : std::vector<std::string>{};
        args.push_back(ask.arg);
        // One that knows no more also answers the first of two.
        args.push_back(ask.answer == Ask::version ? "--help" : "--version");
        std::string line = p.name;
        for (const std::string& a : args) line += " " + a;
        SCOPED_TRACE(line);

        test::TempDir dir;
        test::Child c{dir.path};
        c.args = args;
        const test::Outcome o = test::run_program(p.path, c);
        EXPECT_EQ(o.status, ask.status);
        switch (ask.answer) {
          case Ask::usage:
            EXPECT_EQ(o.out.rfind(p.usage.front(), 0), 0u) << o.out;
            for (const std::string& words : p.usage) EXPECT_NE(o.out.find(words), std::string::npos) << words;
            EXPECT_EQ(o.out.back(), '\n');
            EXPECT_EQ(o.err, "");
            if (usage.empty()) usage = o.out;
            EXPECT_EQ(o.out, usage);
            break;
          case Ask::version:
            EXPECT_EQ(o.out, std::string(p.name) + " " PTK_VERSION "\n");
            EXPECT_EQ(o.err, "");
            break;
          case Ask::refused:
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.err, std::string(p.name) + ": unknown option " + ask.arg + " (" + p.name + " --help lists them)\n");
            break;
        }
        EXPECT_EQ(test::names_in(dir.path), std::vector<std::string>{});
      }
    }
  }
}

// The one reader refuses a wrong line in each program's manners: PTK's and
// setup's as the DOS programs', whole names only and "--" an unknown
// option; ptkview's in order, its values after '=' only; ptk-receive's and
// ptk-send's as getopt_long reads them, abbreviations and all, the other
// arguments taken after every option.  The line, the status and nothing
// else: no output, no file.
TEST(EveryProgram, RefusalsInTheProgramsManners) {
  const std::string ptk = " (ptk --help lists the options)\n", view = "\nTry 'ptkview --help'.\n";
  const std::string receive = " (ptk-receive --help lists the options)\n";
  const std::string send = " (ptk-send --help lists the options)\n";
  struct Row {
    const char* program;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::vector<Row> rows = {
      {test::kPtk, {"/D1", "--tex", "fido"}, 2, "ptk: unknown option --tex (ptk --help lists them)\n"},
      {test::kPtk, {"--", "--help"}, 2, "ptk: unknown option -- (ptk --help lists them)\n"},
      {test::kPtk, {"--text=bad", "--bogus"}, 2, "ptk: --text takes gateway or fido, not bad" + ptk},
      {test::kPtk, {"--check", "--drive"}, 2, "ptk: --drive takes X=DIR" + ptk},
      {test::kSetup, {"ignored", "--vers"}, 2, "ptk-setup: unknown option --vers (ptk-setup --help lists them)\n"},
      {test::kSetup, {"--"}, 2, "ptk-setup: unknown option -- (ptk-setup --help lists them)\n"},
      {test::kPtkview, {"-x"}, 2, "ptkview: unknown option -x (ptkview --help lists them)\n"},
      {test::kPtkview, {"--col=never"}, 2, "ptkview: unknown option --col=never (ptkview --help lists them)\n"},
      {test::kPtkview, {"--color=never", "--colour", "always"}, 1,
       "ptkview: --colour needs its value: --colour=auto, always or never" + view},
      {test::kPtkview, {"--color=pink"}, 1, "ptkview: --colour takes auto, always or never, not 'pink'" + view},
      {test::kPtkview, {"a", "b", "--bogus"}, 1, "ptkview: one file at a time" + view},
#ifdef PTK_RECEIVE_BINARY
      {PTK_RECEIVE_BINARY, {"r", "--bogus"}, 64, "ptk-receive: unknown option --bogus" + receive},
      {PTK_RECEIVE_BINARY, {"-xf", "a", "r"}, 64, "ptk-receive: unknown option -x" + receive},
      {PTK_RECEIVE_BINARY, {"--help=x", "r"}, 64, "ptk-receive: unknown option --help=x" + receive},
      {PTK_RECEIVE_BINARY, {"r", "-f"}, 64, "ptk-receive: -f takes SENDER" + receive},
      {PTK_RECEIVE_BINARY, {"r", "--max"}, 64, "ptk-receive: --max-text takes BYTES" + receive},
      {PTK_RECEIVE_BINARY, {"--max", "1023", "r"}, 64,
       "ptk-receive: --max-text takes a number of bytes from 1024 to 1000000, not 1023" + receive},
      {PTK_RECEIVE_BINARY, {"--board=", "r"}, 64, "ptk-receive: --board takes DIR" + receive},
      {PTK_RECEIVE_BINARY, {"--drive", "C", "r"}, 64, "ptk-receive: --drive takes X=DIR, not C" + receive},
      {PTK_RECEIVE_BINARY, {"-f", "a", "--", " "}, 64, "ptk-receive: no RECIPIENT" + receive},
#endif
#ifdef PTK_SEND_BINARY
      {PTK_SEND_BINARY, {"--n", "1"}, 64, "ptk-send: unknown option --n" + send},
      {PTK_SEND_BINARY, {"--boa", "x"}, 64, "ptk-send: unknown option --boa" + send},
      {PTK_SEND_BINARY, {"extra", "--bogus"}, 64, "ptk-send: unknown option --bogus" + send},
      {PTK_SEND_BINARY, {"-f", "x"}, 64, "ptk-send: unknown option -f" + send},
      {PTK_SEND_BINARY, {"--", "--check"}, 64, "ptk-send: no arguments but options, not --check" + send},
      {PTK_SEND_BINARY, {"--check", "--no"}, 64, "ptk-send: --node takes a node number from 1 to 65534" + send},
      {PTK_SEND_BINARY, {"--board-n=0"}, 64, "ptk-send: --board-node takes a node number from 1 to 65534" + send},
      {PTK_SEND_BINARY, {"--sendmail="}, 64, "ptk-send: --sendmail takes PROGRAM" + send},
#endif
  };
  for (const Row& r : rows) {
    std::string line = r.program;
    for (const std::string& a : r.args) line += " " + a;
    SCOPED_TRACE(line);
    test::TempDir dir;
    const test::Outcome o = test::run_program(r.program, {dir.path, r.args});
    EXPECT_EQ(o.status, r.status);
    EXPECT_EQ(o.err, r.err);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(test::names_in(dir.path), std::vector<std::string>{});
  }
}

// An answer that cannot be written is a failure, and says so.
TEST(EveryProgram, AnswerThatCannotBeWrittenFails) {
  for (const Program& p : programs()) {
    for (const char* ask : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(p.name) + " " + ask);
      test::TempDir dir;
      const test::Outcome o =
          test::run_program("/bin/sh", {dir.path, {"-c", "exec \"$0\" \"$1\" > /dev/full", p.path, ask}});
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.err, std::string(p.name) + ": cannot write to standard output: No space left on device\n");
      EXPECT_EQ(test::names_in(dir.path), std::vector<std::string>{});
    }
  }
}

}  // namespace
