// SPDX-License-Identifier: Apache-2.0
#include "tests/test_programs.h"

namespace test {

const char* const kPtk = PTK_BINARY;
const char* const kSetup = SETUP_BINARY;
const char* const kPtkview = PTKVIEW_BINARY;
const char* const kMakeBoard = MAKE_BOARD_BINARY;
const char* const kBoardReport = BOARD_REPORT_BINARY;
const char* const kPtkBench = PTK_BENCH_BINARY;
const char* const kPtkFloor = PTK_FLOOR_BINARY;

Running start_ptk(const Child& c) { return start_program(kPtk, c); }

Outcome run_ptk(const Child& c) { return run_program(kPtk, c); }

}  // namespace test
