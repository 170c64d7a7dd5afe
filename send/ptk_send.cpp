// SPDX-License-Identifier: Apache-2.0
// ptk-send: the board's users answer Internet mail.  It takes the packets
// the board's network software wrote for the Internet gateway node, hands
// each mail to the machine's mail server through its sendmail, and tells a
// user by netmail of a mail that could not be sent.
#include <gmime/gmime.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/start_up.h"
#include "platform/dos_file.h"
#include "platform/process.h"
#include "send/run.h"

int main(int argc, char** argv) {
  // A write past a limit, or to a mail server that stopped reading, fails
  // and is reported rather than end the run half done.
  if (const dos::Status s = dos::survive_failed_writes(); !s) {
    std::fprintf(stderr, "ptk-send: %s\n", cli::set_up_failure(cli::SetUp::writes, s).c_str());
    return send::kIoError;
  }
  const cli::Program program{"ptk-send", PTK_VERSION, send::kUsageText};
  const send::Options o = send::read_options(argc, argv);
  switch (o.action) {
    case send::Options::Action::help:
      return cli::show_usage(program);
    case send::Options::Action::version:
      return cli::show_version(program);
    case send::Options::Action::refuse:
      std::fputs(o.refusal.c_str(), stderr);
      return send::kBadUsage;
    case send::Options::Action::send:
    case send::Options::Action::check:
      break;
  }
  // The outbound file is read under a lease, whose break (the network
  // software opening it to write) must be noted, not end the run.  Without
  // that the run goes on as on a file system without leases, and says so.
  const std::vector<std::string> warnings = cli::set_up_warnings({{cli::SetUp::leases, dos::guard_leases()}});
  for (const std::string& w : warnings) std::fprintf(stderr, "ptk-send: %s\n", w.c_str());
  g_mime_init();
  const send::Report report = send::run(o);
  for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
  const bool out_written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  for (const std::string& line : report.problems) std::fprintf(stderr, "ptk-send: %s\n", line.c_str());
  const bool err_written = std::fflush(stderr) == 0 && !std::ferror(stderr);
  g_mime_shutdown();
  int status = report.status;
  // A warning is a problem told: it shows in the exit status too.
  if (status == send::kDone && !warnings.empty()) status = send::kIoError;
  // So do lines that could not all be written (a full log): what the run
  // did is not all told.
  if (!out_written || !err_written) status = send::graver(status, send::kIoError);
  return status;
}
