// SPDX-License-Identifier: Apache-2.0
// The command line of ptk-receive, as a mail server calls it:
//   ptk-receive [--board DIR] [--drive X=DIR]... [-f SENDER] [--max-text BYTES] [--] RECIPIENT...
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/command_line.h"

namespace receive {

extern const char kUsageText[];

constexpr std::size_t kDefaultMaxText = 32000;
constexpr std::size_t kLeastMaxText = 1024;
constexpr std::size_t kMostMaxText = 1000000;

struct Options {
  cli::Asked asked;                     // to deliver, or --help, --version, or the refusal
  std::string board;                    // where PTK.CFG is; empty: the current directory
  std::optional<std::string> sender;    // -f, the envelope sender
  std::vector<std::string> recipients;  // in the order given, never empty for deliver
  std::size_t max_text = kDefaultMaxText;
};

// ptk-receive as its command line names it.
extern const cli::Program kProgram;

// Reads the arguments in getopt_long's manners (common/command_line.h);
// --drive mappings are made as they are read.  Each argument after the options
// holds one recipient or several separated by blanks, as fetchmail hands
// over all the local recipients of a mail in one.
Options read_options(int argc, const char* const* argv);

}  // namespace receive
