// SPDX-License-Identifier: Apache-2.0
// The manners every program of ours keeps on its command line, so that a
// person can ask any of them what it is before running it:
//   --help     its usage on standard output, exit status 0;
//   --version  "NAME VERSION" on standard output, exit status 0;
//   an argument beginning with "--" that the program does not know: one
//   line on standard error, "NAME: unknown option --xyz (NAME --help lists
//   them)", exit status 2.
// In each case nothing else happens: no file is read or written.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The exit status for an unknown option.
constexpr int kUnknownOption = 2;

struct Program {
  const char* name;     // as a person types it: "ptk-setup"
  const char* version;  // the project's version
  const char* usage;    // the text of --help, ending in a line end
};

// Whether the argument begins with "--".
bool is_long_option(std::string_view arg);

// Write the usage or the version; 0, or 1 with a line on standard error
// when standard output cannot be written.
int show_usage(const Program& p);
int show_version(const Program& p);

// Writes the one line for an unknown option; kUnknownOption.
int refuse(const Program& p, std::string_view arg);

// For a program whose arguments hold no option that takes a value: looks at
// them in order, and at the first that is --help (or /? or -? where the
// program takes those, as a DOS program does), --version, or begins with
// "--" and is none of `known`, answers it and gives the exit status.
// Nothing when the program is to go on.
std::optional<int> answer(const Program& p, int argc, const char* const* argv,
                          std::initializer_list<std::string_view> known = {}, bool dos_help = false);

// The value of --drive, "X=DIR": the letter and the directory, or false.
bool drive_mapping(std::string_view text, char& letter, std::string& dir);

// Maps the drive that the value of --drive names, for this run; false,
// mapping nothing, when it is not "X=DIR".
bool map_drive_option(std::string_view text);

// The line for standard error that refuses a command line:
// "NAME: WHY (NAME --help lists the options)" and a line end.
std::string refusal_line(std::string_view name, std::string_view why);

}  // namespace cli
