// SPDX-License-Identifier: Apache-2.0
#include "tests/receive/private_postfix.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/test_support.h"
#include "tools/board_maker.h"

namespace test {
namespace {

// Postfix's commands live in sbin, which the tests' PATH leaves out.
const char* const kSearchPath = "/usr/sbin:/usr/bin:/sbin:/bin";

std::string postfix_command(const std::string& name) {
  std::string list = kSearchPath;
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t end = list.find(':', at) == std::string::npos ? list.size() : list.find(':', at);
    const std::string path = list.substr(at, end - at) + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
    at = end + 1;
  }
  return {};
}

Outcome run_postfix(const std::string& command, std::vector<std::string> args, int deadline_ms = 30000) {
  Child c;
  c.args = std::move(args);
  c.env = {std::string("PATH=") + kSearchPath};
  c.deadline_ms = deadline_ms;
  return run_program(postfix_command(command), c);
}

// A loopback port nobody listens on just now: the kernel's pick for port 0.
int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

// Whether a process still runs: one that has ended but that init has not
// yet collected is a zombie, and counts as ended.
bool running(int pid) {
  if (pid <= 1 || ::kill(pid, 0) != 0) return false;
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(f, stat)) return false;
  const std::size_t after_name = stat.rfind(')');
  return after_name == std::string::npos || stat.compare(after_name, 3, ") Z") != 0;
}

}  // namespace

PrivatePostfix::PrivatePostfix(PostfixSetup setup) : setup_(std::move(setup)), conf_(setup_.dir + "/conf") {}

PrivatePostfix::~PrivatePostfix() { stop(); }

std::string PrivatePostfix::unavailable() {
  if (postfix_command("postfix").empty() || postfix_command("postqueue").empty())
    return "Postfix is not installed here (apt-get install postfix); CI installs it";
  if (::geteuid() != 0) return "only root can start a Postfix of its own; CI runs as root";
  if (::getpwnam("postfix") == nullptr) return "there is no user postfix for its daemons";
  return {};
}

void PrivatePostfix::write_configuration() const {
  const std::string& d = setup_.dir;
  // Mail from the test is mail from outside: nothing is added to its header,
  // and no name is looked up in the DNS.
  spit(conf_ + "/main.cf",
       "compatibility_level = 3.6\n"
       "queue_directory = " + d + "/queue\n"
       "data_directory = " + d + "/data\n"
       "maillog_file = " + d + "/maillog\n"
       "maillog_file_prefixes = " + d + "\n"
       "myhostname = mail.test.invalid\n"
       "inet_interfaces = loopback-only\n"
       "inet_protocols = ipv4\n"
       "mydestination =\n"
       "local_recipient_maps =\n"
       "alias_maps =\n"
       "alias_database =\n"
       "local_header_rewrite_clients =\n"
       "smtp_dns_support_level = disabled\n"
       "default_transport = error:no mail leaves this test\n"
       "relay_domains = " + setup_.domain + "\n"
       "transport_maps = inline:{ " + setup_.domain + "=wwiv: }\n"
       "wwiv_destination_recipient_limit = 1\n" + setup_.more_main);
  // Debian's services, without chroot (the queue directory holds none of
  // what a chroot needs), and the log daemon that writes maillog_file.
  spit(conf_ + "/master.cf",
       "127.0.0.1:" + std::to_string(port_) + " inet n - n - - smtpd\n"
       "pickup unix n - n 60 1 pickup\n"
       "cleanup unix n - n - 0 cleanup\n"
       "qmgr unix n - n 300 1 qmgr\n"
       "rewrite unix - - n - - trivial-rewrite\n"
       "bounce unix - - n - 0 bounce\n"
       "defer unix - - n - 0 bounce\n"
       "trace unix - - n - 0 bounce\n"
       "verify unix - - n - 1 verify\n"
       "flush unix n - n 1000? 0 flush\n"
       "proxymap unix - - n - - proxymap\n"
       "showq unix n - n - - showq\n"
       "error unix - - n - - error\n"
       "retry unix - - n - - error\n"
       "discard unix - - n - - discard\n"
       "anvil unix - - n - 1 anvil\n"
       "scache unix - - n - 1 scache\n"
       "postlog unix-dgram n - n - 1 postlogd\n"
       "wwiv unix - n n - - pipe\n"
       "  flags=Rq user=" + setup_.pipe_user + " argv=" + setup_.pipe_argv + "\n" + setup_.more_master);
}

::testing::AssertionResult PrivatePostfix::start() {
  const passwd* owner = ::getpwnam("postfix");
  if (owner == nullptr) return ::testing::AssertionFailure() << "no user postfix";
  board::make_dir(conf_);
  board::make_dir(setup_.dir + "/queue");
  board::make_dir(setup_.dir + "/data");
  // master keeps its lock in the data directory, as the user postfix.
  if (::chown((setup_.dir + "/data").c_str(), owner->pw_uid, owner->pw_gid) != 0)
    return ::testing::AssertionFailure() << "cannot give " << setup_.dir << "/data to postfix";
  Outcome last;
  // The port is free when picked; another program may take it before master
  // binds it, so a failed start tries another.
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = free_port();
    if (port_ == 0) return ::testing::AssertionFailure() << "no free loopback port";
    write_configuration();
    last = run_postfix("postfix", {"-c", conf_, "start"});
    if (last.status == 0) {
      running_ = true;
      return ::testing::AssertionSuccess();
    }
    run_postfix("postfix", {"-c", conf_, "stop"});
  }
  return ::testing::AssertionFailure() << "postfix -c " << conf_ << " start failed with status " << last.status
                                       << ": " << last.err << last.out << "\nits log:\n" << log();
}

void PrivatePostfix::stop() {
  if (!running_) return;
  running_ = false;
  const Outcome o = run_postfix("postfix", {"-c", conf_, "stop"});
  if (o.status != 0) ADD_FAILURE() << "postfix -c " << conf_ << " stop: " << o.err << o.out;
  // postfix stop returns once master gives up its lock, a moment before
  // master has ended; whatever still runs after some seconds is killed.
  const std::string pid_file = setup_.dir + "/queue/pid/master.pid";
  const int pid = exists(pid_file) ? std::atoi(slurp(pid_file).c_str()) : 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (running(pid) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (running(pid)) {
    ADD_FAILURE() << "Postfix's master " << pid << " was still running after postfix stop";
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
  }
}

std::string PrivatePostfix::queue() const { return run_postfix("postqueue", {"-c", conf_, "-p"}).out; }

void PrivatePostfix::flush() const {
  const Outcome o = run_postfix("postqueue", {"-c", conf_, "-f"});
  EXPECT_EQ(o.status, 0) << "postqueue -f: " << o.err;
}

std::string PrivatePostfix::log() const { return exists(setup_.dir + "/maillog") ? slurp(setup_.dir + "/maillog") : ""; }

::testing::AssertionResult PrivatePostfix::wait_until_empty(int deadline_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  std::string listing;
  for (;;) {
    // The queue is read before the clock, so it is looked at once even with a deadline of 0. A
    // bounce notice is queued as a mail of its own, so an empty queue means that it has been dealt
    // with too.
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
    // The log is read from its start each time, so a line written before the call counts as well.
    // Parts must be specific enough to tell the awaited event from an earlier one.
    std::istringstream lines(log());
    std::string line;
    while (std::getline(lines, line)) {
      bool all = true;
      // All parts must be in the same line, in any order: "status=sent" for one recipient and
      // "relay=wwiv" for another do not add up to a match.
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
