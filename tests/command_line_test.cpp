// SPDX-License-Identifier: Apache-2.0
// The manners of every program a person may run: --help and --version
// answer on standard output with exit status 0, an unknown option beginning
// with "--" gets one line on standard error and exit status 2, and nothing
// else happens: the directory it runs in stays empty.
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
