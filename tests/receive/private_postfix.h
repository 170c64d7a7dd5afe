// SPDX-License-Identifier: Apache-2.0
// A Postfix of a test's own: its configuration, queue and log in one
// directory, its SMTP service on a loopback port, and the mail of one
// domain handed to a pipe(8) command.  Nothing leaves it: mail for any
// other domain (a bounce to an outside sender too) fails at once.  It is
// stopped when the object goes, however the test ended.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

struct PostfixSetup {
  std::string dir;        // an empty directory, for everything it keeps
  std::string domain;     // the one domain it takes mail for
  std::string pipe_user;  // whom the pipe command runs as (never root)
  std::string pipe_argv;  // the command line, as pipe(8)'s argv= takes it
  std::string more_main = {};    // lines added to its main.cf (another domain's delivery, say)
  std::string more_master = {};  // and to its master.cf (the service of that delivery)
};

class PrivatePostfix {
 public:
  explicit PrivatePostfix(PostfixSetup setup);
  ~PrivatePostfix();
  PrivatePostfix(const PrivatePostfix&) = delete;
  PrivatePostfix& operator=(const PrivatePostfix&) = delete;

  // Why no Postfix can be started here, or empty when one can.
  static std::string unavailable();

  // Writes the configuration and starts it, on a free port.
  ::testing::AssertionResult start();
  int port() const { return port_; }
  // Its configuration directory: MAIL_CONFIG for its sendmail.
  const std::string& config_dir() const { return conf_; }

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
  // Its log file, one line per event.
  std::string log() const;

 private:
  void write_configuration() const;
  void stop();

  PostfixSetup setup_;
  std::string conf_;  // its configuration directory
  int port_ = 0;
  bool running_ = false;
};

}  // namespace test
