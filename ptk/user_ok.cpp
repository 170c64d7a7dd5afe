// SPDX-License-Identifier: Apache-2.0
#include "ptk/user_ok.h"

#include "common/decimal.h"
#include "common/path_text.h"
#include "platform/dos_stdout.h"
#include "ptk/report.h"
#include "ptk/user_line.h"

namespace ptk {
namespace {

class Shown : public users::Watch {
 public:
  explicit Shown(std::int16_t debug) : debug_(debug) {}
  void searching() override {
    if (debug_ >= 1) dos::out_printf("\n\rSearching the user record for a match...\n\r");
  }
  bool wants_records() const override { return debug_ >= 2; }
  void examined(const userrec& u, std::int16_t unum) override { show_userrec(u, unum); }

 private:
  std::int16_t debug_;
};

}  // namespace

std::int16_t user_ok(const cfg::Config& c, std::int16_t debug, const char* touser, Search how) {
  if (!how.by_name && decimal::to_int16(touser) == 0) return 0;
  Shown shown(debug);
  const dos::Result<users::Found> found = users::find_user(c, touser, shown);
  char path[cfg::kValueSize];
  cfg::form_path(path, sizeof path, c.data_dir, "USER.LST");
  if (!found) {
    if (how.tell_list) {
      report("\n\r%s (WWIV User File) could NOT be found.\n\r", path);
      report_reason("USER.LST", found.status());
    }
    return 0;
  }
  // A list that fails to read ends the search like its end, but the sysop
  // must hear of it: the message then waits for nothing it can see.
  if (!found->read && how.tell_list)
    report("\n\r%s (WWIV User File) could not be read (%s).\n\r", path, found->read.reason().c_str());
  return found->unum;
}

}  // namespace ptk
