// SPDX-License-Identifier: Apache-2.0
// A dovecot of a test's own: one account with one Maildir, served over
// IMAP and POP3 with TLS on loopback ports, its configuration, certificate,
// state and log in one directory.  The test puts mail into the mailbox as the
// provider's server would have delivered it, lets a fetcher take it, and
// sees what is left.  It is stopped when the object goes.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace test {

class PrivateDovecot {
 public:
  // Everything it keeps goes into `dir`, an empty directory; the mailbox
  // belongs to nobody, whom it reads it as.
  explicit PrivateDovecot(std::string dir);
  ~PrivateDovecot();
  PrivateDovecot(const PrivateDovecot&) = delete;
  PrivateDovecot& operator=(const PrivateDovecot&) = delete;

  // Why no dovecot can be started here, or empty when one can.
  static std::string unavailable();

  // The account's name and password.
  static const char* const kUser;
  static const char* const kPassword;

  // Writes the configuration and starts it, on free ports, and waits until
  // both answer.
  ::testing::AssertionResult start();
  int imap_port() const { return imap_port_; }
  int pop3_port() const { return pop3_port_; }
  // Its certificate, made for 127.0.0.1 by the start: what a fetcher must
  // trust to talk to it.
  std::string certificate() const { return dir_ + "/cert.pem"; }
  std::string certificate_key() const { return dir_ + "/key.pem"; }
  // The socket on which it checks the account's password for a Postfix
  // (smtpd_sasl_type = dovecot), open to every user.
  std::string auth_socket() const { return dir_ + "/auth-postfix"; }

  // Puts a mail into the mailbox, new and unread.
  void put(const std::string& mail);
  // The mails still in the mailbox, read or not, each whole.
  std::vector<std::string> mailbox() const;
  // Its log.
  std::string log() const;

 private:
  ::testing::AssertionResult make_certificate() const;
  void write_configuration() const;
  void stop();

  std::string dir_;
  int imap_port_ = 0, pop3_port_ = 0;
  int put_ = 0;
  std::optional<Running> master_;
};

}  // namespace test
