// SPDX-License-Identifier: Apache-2.0
// The one reader of our programs' command lines.  A program gives a table of
// the options it takes (each one's name, whether it takes a value and in
// which words the usage names that value, and what the value does) and what
// it does with the other arguments; the reader owns the rest:
//   --help     its usage on standard output, exit status 0;
//   --version  "NAME VERSION" on standard output, exit status 0;
//   --drive X=DIR and --board DIR, for the programs that take them;
//   an option the program does not know, a value missing or refused: one
//     line on standard error, in the program's manners below.
// In each case nothing else happens: no file is read or written.
//
// The manners are three, each kept from the program's first days, so that
// a script written against one goes on working:
//   dos     PTK, setup and the tools.  Only a word beginning "--" is an
//           option, under its whole name, its value after '=' or the next
//           word; "--" alone is an option nobody knows; /? and -? are --help
//           where the program says so, as a DOS program's.  An unknown
//           option is "NAME: unknown option --xyz (NAME --help lists them)",
//           any other wrong line "NAME: WHY (NAME --help lists the options)";
//           exit status 2 for both.
//   viewer  ptkview.  A word beginning "-" (but "-" alone) is an option,
//           under its whole name, its value after '=' only; "--" ends the
//           options; the arguments are taken in order.  An unknown option as
//           dos, with exit status 2; any other wrong line
//           "NAME: WHY\nTry 'NAME --help'.\n", exit status 1.
//   getopt  ptk-receive and ptk-send, as getopt_long reads a line: a long
//           option under its name or any abbreviation that names only it,
//           its value after '=' or the next word, short options ("-f
//           SENDER", "-fSENDER"), "--" ends the options, and the other
//           arguments are taken after every option.  Every wrong line is
//           "NAME: WHY (NAME --help lists the options)", with the program's
//           status for a wrong command line (EX_USAGE).
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cli {

// The exit status for an unknown option, but in the getopt manners.
constexpr int kUnknownOption = 2;

enum class Manners { dos, viewer, getopt };

struct Program {
  const char* name;     // as a person types it: "ptk-setup"
  const char* version;  // the project's version
  const char* usage;    // the text of --help, ending in a line end
  Manners manners = Manners::dos;
  bool dos_help = false;  // /? and -? ask for the usage too
  int usage_status = kUnknownOption;  // getopt manners: the status of a wrong command line
};

// One option a program takes.
struct Option {
  std::string_view name;   // "max-text"; a single letter is a short option: "f"
  std::string_view takes;  // its value in the usage's words ("BYTES"); empty: it takes none
  // Takes the value ("" for an option without one): "" when it is taken,
  // else why it is refused ("--max-text takes ..., not 5").
  std::function<std::string(std::string_view value)> take;
};

// --drive X=DIR: maps drive X: to host directory DIR for this run, as it is read.
Option drive_option();

// --board DIR: the board directory, into `dir`.
Option board_option(std::string& dir);

// What a command line asks of the program.
struct Asked {
  enum class What { run, help, version, refused } what = What::run;
  std::string unknown;  // refused as unknown: the argument, as it was given
  std::string refusal;  // refused: the line for standard error, with its line end
  int status = 0;       // refused: the exit status
};

// Takes an argument that is no option: "" when it is taken, else why the
// line is refused.
using Operand = std::function<std::string(std::string_view arg)>;

// Reads argv[1] to argv[argc - 1] by `p`'s manners against `options`, each
// value taken as it is read; the first help, version or wrong argument ends
// the reading.
Asked read(const Program& p, std::span<const Option> options, int argc, const char* const* argv,
           const Operand& operand);

// The refusal of a command line for `why`, in `p`'s manners.
Asked refused(const Program& p, std::string_view why);

// Answers what `asked` asks for, but to run: the usage, the version or the
// refusal; the exit status.  An answer that cannot be written is 1, with a
// line on standard error.
int answer(const Program& p, const Asked& asked);

// For a program whose arguments hold no option that takes a value: at the
// first argument that is --help, --version, or an option and none of
// `known` ("--write"), answers it and gives the exit status; nothing when
// the program is to go on.
std::optional<int> answer(const Program& p, int argc, const char* const* argv,
                          std::initializer_list<std::string_view> known = {});

// Whether the argument begins with "--".
bool is_long_option(std::string_view arg);

// Write the usage or the version; 0, or 1 with a line on standard error
// when standard output cannot be written.
int show_usage(const Program& p);
int show_version(const Program& p);

// Writes the one line for an unknown option; kUnknownOption.
int refuse(const Program& p, std::string_view arg);

// The value of --drive, "X=DIR": the letter and the directory, or false.
bool drive_mapping(std::string_view text, char& letter, std::string& dir);

}  // namespace cli
