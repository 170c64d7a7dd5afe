// SPDX-License-Identifier: Apache-2.0
// make_board DIR: writes the sample board into DIR.
#include <cstdio>
#include <exception>
#include <optional>

#include "common/command_line.h"
#include "tools/board_maker.h"

namespace {

// Turns one directory argument into a call to board::make_sample and reports the outcome as the
// exit status: 0 when it returns, 1 when it throws a standard exception, 2 for a wrong argument
// count.
constexpr char kUsage[] =
    "Usage: make_board DIR\n"
    "Writes the sample board of the demo and the tests into DIR (made when\n"
    "missing): PTK.CFG with the directories NETMAIL\\ and DATA\\, a USER.LST of\n"
    "four users, and in NETMAIL messages addressed by user number, by alias, by\n"
    "real name written with dots and to nobody.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n";

constexpr cli::Program kProgram = {"make_board", PTK_VERSION, kUsage};

}  // namespace

int main(int argc, char** argv) {
  // The condition tests whether a value is present, not the value itself, so an answer of 0 also
  // ends the run here.
  if (const std::optional<int> answered = cli::answer(kProgram, argc, argv)) return *answered;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_board DIR\n");
    return 2;
  }
  try {
    board::make_sample(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_board: %s\n", e.what());
    return 1;
  }
  return 0;
}
