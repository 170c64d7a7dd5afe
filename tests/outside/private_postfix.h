// SPDX-License-Identifier: Apache-2.0
// A Postfix of a test's own: its configuration, queue and log in one
// directory, its SMTP service on a loopback port.  It runs the main.cf and
// master.cf a sysop would have, with its own lines added after them so
// that nothing leaves it: mail for a domain that is not relayed to a pipe
// (a bounce to an outside sender too) fails at once, and nothing is
// delivered on this machine but, where a test asks, into mailboxes of its
// own.  It is stopped when the object goes, however
// the test ended.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

class PrivatePostfix {
 public:
  // Everything it keeps goes into `dir`, an empty directory.
  explicit PrivatePostfix(std::string dir);
  ~PrivatePostfix();
  PrivatePostfix(const PrivatePostfix&) = delete;
  PrivatePostfix& operator=(const PrivatePostfix&) = delete;

  // Has it deliver the mail of this machine's users after all, before
  // start(): into mailboxes under spool(), by the sysop's own alias map
  // (hash: on its copy of /etc/aliases, aliases_file(), in its directory),
  // for a test of what a sysop's Postfix does with local mail.  The alias
  // database is for the sysop's lines to make (newaliases).
  void deliver_local_mail();
  std::string spool() const { return dir_ + "/spool"; }
  std::string aliases_file() const { return dir_ + "/aliases"; }

  // Why no Postfix can be started here, or empty when one can.
  static std::string unavailable();

  // Its configuration directory, the one for postfix -c.
  std::string conf() const { return conf_; }
  // The file it logs to; a sysop's main.cf names it as maillog_file.
  std::string log_file() const { return dir_ + "/maillog"; }

  // Writes the sysop's main.cf and master.cf with its own lines, on a free
  // port, and starts it with the sysop's `commands` (run by sh -e, where
  // they must call postfix as "postfix -c conf()"), or when there are none
  // with postfix start.  Tries again on another port when the start fails.
  ::testing::AssertionResult start(const std::string& main_cf, const std::string& master_cf,
                                   const std::string& commands = "");
  // The same for a Postfix that already runs, on the port it has.
  ::testing::AssertionResult change(const std::string& main_cf, const std::string& master_cf,
                                    const std::string& commands);
  int port() const { return port_; }

  // Whether the queue empties before the deadline; if not, what is still
  // in it and the log.
  ::testing::AssertionResult wait_until_empty(int deadline_ms) const;
  // Whether a line of the log holds every one of `parts` before the
  // deadline; if not, the log.
  ::testing::AssertionResult wait_for_log_line(const std::vector<std::string>& parts, int deadline_ms) const;
  // postqueue -p: the mail still queued.
  std::string queue() const;
  // postqueue -f: delivers the deferred mail now.
  void flush() const;
  // Its log, one line per event.
  std::string log() const;

 private:
  void write_configuration(const std::string& main_cf, const std::string& master_cf) const;
  ::testing::AssertionResult run_commands(const std::string& commands);
  void stop();

  std::string dir_;
  std::string conf_;  // its configuration directory
  int port_ = 0;
  bool running_ = false;
  bool local_mail_ = false;
};

}  // namespace test
