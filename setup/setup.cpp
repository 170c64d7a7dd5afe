// SPDX-License-Identifier: Apache-2.0
#include "setup/setup.h"

#include "setup/board_check.h"
#include "setup/cfg_whole_lines.h"

#include "common/cfg_refusal.h"

#include <cstdio>
#include <cstring>

#include "platform/dos_stdin.h"
#include "platform/dos_stdout.h"
#include "platform/screen.h"

namespace setup {

State info;

char* const file_order[cfg::kLines] = {
    info.netmail, info.data, info.maxsearch, info.bbsname, info.urlen, info.maxusers,
};

namespace {

// One field of the form: the value it edits, its prompt (a heading, then the
// value on the next row after four blanks) and the row its answer is typed
// on.  The BBS name comes before the numbers, unlike in the file.
struct Field {
  char* value;
  const char* prompt;
  int answer_row;
};

const Field kForm[] = {
    {info.netmail, "FRONTDOOR NetMail DIR (With Trailing Slash!)\n\r    %s", 3},
    {info.data, "WWIV's DATA Directory (With Trailing Slash!)\n\r    %s", 6},
    {info.bbsname, "Your BBS's Name\n\r    %s", 9},
    {info.maxsearch, "ENTER the MAXIMUM SEARCH THRESHOLD\n\r    %s", 12},
    {info.maxusers, "ENTER the MAXIMUM NUMBER OF USERS (As defined in your INIT file)\n\r    %s", 15},
    {info.urlen, "ENTER the LENGTH OF YOUR WWIV USER RECORD. (RETURN if it is STOCK)\n\r    %s", 18},
};

constexpr int kAnswerColumn = 5;

}  // namespace

dos::Result<bool> load_info() {
  dos::Result<dos::File> f = cfg::open_cfg();
  // Only a file that is not there means the defaults: one that is there but
  // will not open must not be replaced by them.
  if (!f) return dos::absent(f.status()) ? dos::Result<bool>(false) : dos::Result<bool>(f.status());
  if (dos::Status s = read_cfg_whole_lines(*f, file_order); !s) return s;
  return true;
}

void load_defaults() {
  for (std::size_t i = 0; i < cfg::kLines; ++i) std::strcpy(file_order[i], cfg::kDefaults[i]);
}

void clr_temp() { std::memset(info.temp, 0, kBufSize - 1); }

void change_info() {
  dos::clear_screen();
  for (const Field& field : kForm) {
    // The prompt goes wherever the cursor stands; only the answer has a
    // fixed place.  A value read from the file still carries its LF, which
    // takes the cursor down to the answer row by itself.
    dos::out_printf(field.prompt, field.value);
    dos::goto_xy(kAnswerColumn, field.answer_row);
    clr_temp();
    dos::in_line(info.temp, kBufSize);
    // An empty answer, and one of a single character, keep the value.
    if (info.temp[1] != '\0') std::strcpy(field.value, info.temp);
  }
}

dos::Status save_info() {
  const dos::Status saved = cfg::write_cfg(file_order);
  if (!saved) tell_failure("PTK.CFG could not be written: " + saved.reason());
  return saved;
}

bool check_saved() {
  dos::Result<cfg::Config> c = cfg::load_config();
  if (!c) {
    tell_failure("PTK.CFG was saved but cannot be read back: " + c.status().reason());
    return false;
  }
  const std::string why = cfg::value_refusal(*c);
  if (!why.empty()) tell_failure("PTK.CFG is saved, but PTK would refuse it: " + why + ".");
  cfg::cut_line_end(c->netmail_dir);
  cfg::cut_line_end(c->data_dir);
  const std::vector<std::string> disagreements = board_disagreements(*c);
  for (const std::string& d : disagreements) tell_failure(d);
  return why.empty() && disagreements.empty();
}

void tell_failure(const std::string& what) {
  dos::out_printf("\n\r%s\n\r", what.c_str());
  dos::out_flush();
  if (!dos::out_is_terminal()) std::fprintf(stderr, "setup: %s\n", what.c_str());
}

}  // namespace setup
