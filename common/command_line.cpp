// SPDX-License-Identifier: Apache-2.0
#include "common/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos_path.h"

namespace cli {
namespace {

int write_out(const Program& p, const std::string& text) {
  // fwrite may only fill the buffer, so a full disk can first show at the flush.
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return 0;
  // Kept at once, because the fprintf below may change errno.
  const int why = errno;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", p.name, std::strerror(why));
  return 1;
}

Asked asking(Asked::What what) {
  Asked a;
  a.what = what;
  return a;
}

Asked unknown(const Program& p, std::string_view arg) {
  if (p.manners == Manners::getopt) {
    Asked a = refused(p, "unknown option " + std::string(arg));
    a.unknown = arg;
    return a;
  }
  Asked a;
  a.what = Asked::What::refused;
  a.unknown = arg;
  a.refusal = std::string(p.name) + ": unknown option " + std::string(arg) + " (" + p.name + " --help lists them)\n";
  a.status = kUnknownOption;
  return a;
}

// The option a word names, "--name" or "--name=value" (`name` without the
// dashes and the value): by its whole name, or in the getopt manners by an
// abbreviation that names only it.  Null for none, or for an abbreviation
// of several.
const Option* long_named(const Program& p, const std::vector<Option>& options, std::string_view name) {
  const Option* prefixed = nullptr;
  int prefixes = 0;
  for (const Option& o : options) {
    if (o.name.size() < 2) continue;  // a short option
    if (o.name == name) return &o;
    if (o.name.starts_with(name)) prefixed = &o, ++prefixes;
  }
  return p.manners == Manners::getopt && prefixes == 1 ? prefixed : nullptr;
}

const Option* short_named(const std::vector<Option>& options, char letter) {
  for (const Option& o : options)
    if (o.name.size() == 1 && o.name[0] == letter) return &o;
  return nullptr;
}

// A value that is not there: "--drive takes X=DIR", or in the viewer's
// manners, where a value comes only after '=', "--colour needs its value:
// --colour=auto, always or never".
Asked missing(const Program& p, std::string_view dashes, const Option& o) {
  const std::string named = std::string(dashes) + std::string(o.name);
  const std::string takes(o.takes);
  if (p.manners == Manners::viewer) return refused(p, named + " needs its value: " + named + "=" + takes);
  return refused(p, named + " takes " + takes);
}

// Reads the words of one command line; each step says whether the reading
// goes on.
class Reading {
 public:
  Reading(const Program& p, std::span<const Option> options, int argc, const char* const* argv)
      : p_(p), options_(options.begin(), options.end()), argc_(argc), argv_(argv) {
    // --help and --version, named and abbreviated by the same rule.
    options_.push_back({kHelp, {}, {}});
    options_.push_back({kVersion, {}, {}});
  }

  Asked all(const Operand& operand);

 private:
  bool word(std::string_view w, const Operand& operand);
  bool long_option(std::string_view w);
  bool short_options(std::string_view w);
  bool take(const Option& o, std::string_view value);

  // The next word, as the value of the option just read; false at the end.
  bool next_word(std::string_view& value) {
    if (at_ + 1 >= argc_) return false;
    value = argv_[++at_];
    return true;
  }

  // The reading ends with `a`.
  bool end(Asked a) {
    asked_ = std::move(a);
    return false;
  }

  static constexpr std::string_view kHelp = "help", kVersion = "version";

  const Program& p_;
  std::vector<Option> options_;  // the program's, then --help and --version
  int argc_;
  const char* const* argv_;
  int at_ = 1;
  bool options_ended_ = false;
  std::vector<std::string_view> later_;  // the getopt manners' operands, taken after every option
  Asked asked_;
};

Asked Reading::all(const Operand& operand) {
  for (; at_ < argc_; ++at_)
    if (!word(argv_[at_], operand)) return asked_;
  for (std::string_view arg : later_)
    if (const std::string why = operand(arg); !why.empty()) return refused(p_, why);
  return asked_;
}

bool Reading::word(std::string_view w, const Operand& operand) {
  const bool dashed = w.size() > 1 && w[0] == '-';
  if (!options_ended_) {
    if (p_.dos_help && (w == "/?" || w == "-?")) return end(asking(Asked::What::help));
    if (w == "--" && p_.manners != Manners::dos) {
      options_ended_ = true;
      return true;
    }
    if (w.starts_with("--")) return long_option(w);
    if (dashed && p_.manners == Manners::getopt) return short_options(w);
    if (dashed && p_.manners == Manners::viewer) return end(unknown(p_, w));
  }
  if (p_.manners == Manners::getopt) {
    later_.push_back(w);  // as getopt_long puts them after the options
    return true;
  }
  if (const std::string why = operand(w); !why.empty()) return end(refused(p_, why));
  return true;
}

bool Reading::long_option(std::string_view w) {
  const std::size_t equals = w.find('=');
  const bool has_value = equals != std::string_view::npos;
  const Option* o = long_named(p_, options_, w.substr(2, has_value ? equals - 2 : w.npos));
  if (o == nullptr || (o->takes.empty() && has_value)) return end(unknown(p_, w));
  if (o->name == kHelp) return end(asking(Asked::What::help));
  if (o->name == kVersion) return end(asking(Asked::What::version));
  if (o->takes.empty()) return take(*o, {});
  std::string_view value;
  if (has_value)
    value = w.substr(equals + 1);
  else if (p_.manners == Manners::viewer || !next_word(value))
    return end(missing(p_, "--", *o));
  return take(*o, value);
}

bool Reading::short_options(std::string_view w) {
  for (std::size_t i = 1; i < w.size(); ++i) {
    const Option* o = short_named(options_, w[i]);
    if (o == nullptr) return end(unknown(p_, std::string("-") + w[i]));
    if (o->takes.empty()) {
      if (!take(*o, {})) return false;
      continue;
    }
    // The rest of the word is the value, else the next word.
    std::string_view value = w.substr(i + 1);
    if (value.empty() && !next_word(value)) return end(missing(p_, "-", *o));
    return take(*o, value);
  }
  return true;
}

bool Reading::take(const Option& o, std::string_view value) {
  if (!o.take) return true;
  if (const std::string why = o.take(value); !why.empty()) return end(refused(p_, why));
  return true;
}

}  // namespace

bool is_long_option(std::string_view arg) { return arg.starts_with("--"); }

int show_usage(const Program& p) { return write_out(p, p.usage); }

int show_version(const Program& p) { return write_out(p, std::string(p.name) + " " + p.version + "\n"); }

int refuse(const Program& p, std::string_view arg) { return answer(p, unknown(p, arg)); }

Asked refused(const Program& p, std::string_view why) {
  Asked a;
  a.what = Asked::What::refused;
  const std::string name = p.name;
  if (p.manners == Manners::viewer) {
    a.refusal = name + ": " + std::string(why) + "\nTry '" + name + " --help'.\n";
    a.status = 1;
  } else {
    a.refusal = name + ": " + std::string(why) + " (" + name + " --help lists the options)\n";
    a.status = p.manners == Manners::getopt ? p.usage_status : kUnknownOption;
  }
  return a;
}

Asked read(const Program& p, std::span<const Option> options, int argc, const char* const* argv,
           const Operand& operand) {
  return Reading(p, options, argc, argv).all(operand);
}

int answer(const Program& p, const Asked& asked) {
  switch (asked.what) {
    case Asked::What::help:
      return show_usage(p);
    case Asked::What::version:
      return show_version(p);
    case Asked::What::refused:
      std::fputs(asked.refusal.c_str(), stderr);
      return asked.status;
    case Asked::What::run:
      break;
  }
  return 0;
}

std::optional<int> answer(const Program& p, int argc, const char* const* argv,
                          std::initializer_list<std::string_view> known) {
  std::vector<Option> options;
  for (std::string_view k : known) options.push_back({k.substr(2), {}, {}});
  const Asked asked = read(p, options, argc, argv, [](std::string_view) { return std::string(); });
  if (asked.what == Asked::What::run) return std::nullopt;
  return answer(p, asked);
}

bool drive_mapping(std::string_view text, char& letter, std::string& dir) {
  // At least one character must follow the "=": "C=/srv" gives 'C' and "/srv", while "C=" is
  // refused. The letter is tested by handing drive_of a made-up "C:". On false, `letter` and `dir`
  // are left unset, so callers must not use them.
  if (text.size() < 3 || text[1] != '=' || dos::drive_of((std::string(text.substr(0, 1)) + ":").c_str()) == 0)
    return false;
  letter = text[0];
  dir = std::string(text.substr(2));
  return true;
}

Option drive_option() {
  return {"drive", "X=DIR", [](std::string_view value) -> std::string {
            char letter;
            std::string dir;
            if (!drive_mapping(value, letter, dir)) return "--drive takes X=DIR, not " + std::string(value);
            dos::map_drive(letter, dir);
            return {};
          }};
}

Option board_option(std::string& dir) {
  return {"board", "DIR", [&dir](std::string_view value) -> std::string {
            if (value.empty()) return "--board takes DIR";
            dir = value;
            return {};
          }};
}

}  // namespace cli
