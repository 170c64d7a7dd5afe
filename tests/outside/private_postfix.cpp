// SPDX-License-Identifier: Apache-2.0
#include "tests/outside/private_postfix.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/outside/private_daemon.h"
#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace test {
namespace {

// master.cf with every service out of chroot (the queue directory holds
// none of what a chroot needs) and the SMTP service on a loopback port.
std::string own_master_cf(const std::string& master_cf, int port) {
  std::istringstream in(master_cf);
  std::string line, out;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (!line.empty() && line[0] != '#' && line[0] != ' ' && line[0] != '\t' && w.size() >= 8) {
      if (w[0] == "smtp" && w[1] == "inet") w[0] = "127.0.0.1:" + std::to_string(port);
      w[4] = "n";
      line.clear();
      for (const std::string& word : w) line += (line.empty() ? "" : " ") + word;
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace

PrivatePostfix::PrivatePostfix(std::string dir) : dir_(std::move(dir)), conf_(dir_ + "/conf") {}

PrivatePostfix::~PrivatePostfix() { stop(); }

std::string PrivatePostfix::unavailable() {
  if (server_program("postfix").empty() || server_program("postqueue").empty())
    return "Postfix is not installed here (apt-get install postfix); CI installs it";
  if (::geteuid() != 0) return "only root can start a Postfix of its own; CI runs as root";
  if (::getpwnam("postfix") == nullptr) return "there is no user postfix for its daemons";
  return {};
}

void PrivatePostfix::write_configuration(const std::string& main_cf, const std::string& master_cf) const {
  // After the sysop's lines, so that these hold: its own directories, only
  // loopback, no name looked up in the DNS, nothing sent out or delivered
  // here, and mail from the test taken as mail from outside (nothing added
  // to its header).
  spit(conf_ + "/main.cf",
       main_cf +
       "queue_directory = " + dir_ + "/queue\n"
       "data_directory = " + dir_ + "/data\n"
       "maillog_file_prefixes = " + dir_ + "\n"
       "inet_interfaces = loopback-only\n"
       "inet_protocols = ipv4\n" +
       (local_mail_ ? "alias_maps = hash:" + aliases_file() + "\n"
                      "alias_database = hash:" + aliases_file() + "\n"
                      "mail_spool_directory = " + spool() + "\n"
                      "home_mailbox =\n"
                      "mailbox_command =\n"
                      "local_transport = local\n"
                    : "alias_maps =\n"
                      "alias_database =\n"
                      "local_transport = error:no mail is delivered on this machine\n") +
       "local_header_rewrite_clients =\n"
       "smtp_dns_support_level = disabled\n"
       "default_transport = error:no mail leaves this test\n");
  spit(conf_ + "/master.cf", own_master_cf(master_cf, port_));
}

void PrivatePostfix::deliver_local_mail() {
  local_mail_ = true;
  board::make_dir(spool());
  // Every user's mailbox is made there, as in /var/mail.
  if (::chmod(spool().c_str(), 01777) != 0) ADD_FAILURE() << "cannot open " << spool() << " to every user";
  spit(aliases_file(), exists("/etc/aliases") ? slurp("/etc/aliases") : "postmaster: root\n");
}

::testing::AssertionResult PrivatePostfix::run_commands(const std::string& commands) {
  Child c;
  c.args = {"-ec", commands};
  c.env = {std::string("PATH=") + kServerPath};
  const Outcome o = run_program("/bin/sh", c);
  if (o.status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the commands\n" << commands << "exited " << o.status << ": " << o.err
                                       << o.out << "\nits log:\n" << log();
}

::testing::AssertionResult PrivatePostfix::start(const std::string& main_cf, const std::string& master_cf,
                                                 const std::string& commands) {
  const passwd* owner = ::getpwnam("postfix");
  if (owner == nullptr) return ::testing::AssertionFailure() << "no user postfix";
  board::make_dir(conf_);
  board::make_dir(dir_ + "/queue");
  board::make_dir(dir_ + "/data");
  // master keeps its lock in the data directory, as the user postfix.
  if (::chown((dir_ + "/data").c_str(), owner->pw_uid, owner->pw_gid) != 0)
    return ::testing::AssertionFailure() << "cannot give " << dir_ << "/data to postfix";
  ::testing::AssertionResult last = ::testing::AssertionFailure();
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = free_port();
    if (port_ == 0) return ::testing::AssertionFailure() << "no free loopback port";
    write_configuration(main_cf, master_cf);
    running_ = true;  // stopped, whatever the commands did, by stop()
    last = run_commands(commands.empty() ? "postfix -c " + conf_ + " start\n" : commands);
    if (last) return last;
    stop();
  }
  return last;
}

::testing::AssertionResult PrivatePostfix::change(const std::string& main_cf, const std::string& master_cf,
                                                  const std::string& commands) {
  write_configuration(main_cf, master_cf);
  return run_commands(commands);
}

void PrivatePostfix::stop() {
  if (!running_) return;
  running_ = false;
  const std::string pid_file = dir_ + "/queue/pid/master.pid";
  const int pid = exists(pid_file) ? std::atoi(slurp(pid_file).c_str()) : 0;
  if (!process_running(pid)) return;
  const Outcome o = run_server_program("postfix", {"-c", conf_, "stop"});
  if (o.status != 0) ADD_FAILURE() << "postfix -c " << conf_ << " stop: " << o.err << o.out;
  // postfix stop returns once master gives up its lock, a moment before
  // master has ended; whatever still runs after some seconds is killed.
  if (!wait_until_ended(pid, 5000)) ADD_FAILURE() << "Postfix's master " << pid << " was still running after postfix stop";
}

std::string PrivatePostfix::queue() const { return run_server_program("postqueue", {"-c", conf_, "-p"}).out; }

void PrivatePostfix::flush() const {
  const Outcome o = run_server_program("postqueue", {"-c", conf_, "-f"});
  EXPECT_EQ(o.status, 0) << "postqueue -f: " << o.err;
}

std::string PrivatePostfix::log() const { return exists(log_file()) ? slurp(log_file()) : ""; }

::testing::AssertionResult PrivatePostfix::wait_until_empty(int deadline_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  std::string listing;
  for (;;) {
    listing = queue();
    if (listing.find("Mail queue is empty") != std::string::npos) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return ::testing::AssertionFailure() << "the queue still holds mail after " << deadline_ms << " ms:\n"
                                       << listing << "\nthe log:\n" << log();
}

::testing::AssertionResult PrivatePostfix::wait_for_log_line(const std::vector<std::string>& parts,
                                                             int deadline_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  for (;;) {
    std::istringstream lines(log());
    std::string line;
    while (std::getline(lines, line)) {
      bool all = true;
      for (const std::string& p : parts) all = all && line.find(p) != std::string::npos;
      if (all) return ::testing::AssertionSuccess();
    }
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::string wanted;
  for (const std::string& p : parts) wanted += " \"" + p + "\"";
  return ::testing::AssertionFailure() << "no line of the log holds" << wanted << " after " << deadline_ms
                                       << " ms:\n" << log();
}

}  // namespace test
