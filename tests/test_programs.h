// SPDX-License-Identifier: Apache-2.0
// Our programs as the build made them, for the tests that run them as
// children.  A test program that includes this depends on those programs
// (and on the benchmark, whose command line is tried too), so they are
// built before it; the tests of the code in its own process need only
// tests/test_support.h.
#pragma once

#include "tests/test_support.h"

namespace test {

// The programs under test, as built.
extern const char* const kPtk;
extern const char* const kSetup;
extern const char* const kPtkview;
// The board maker and the demo's report, the benchmark and its floor.
extern const char* const kMakeBoard;
extern const char* const kBoardReport;
extern const char* const kPtkBench;
extern const char* const kPtkFloor;

// start_program and run_program for build/bin/PTK.
Running start_ptk(const Child& c);
Outcome run_ptk(const Child& c);

}  // namespace test
