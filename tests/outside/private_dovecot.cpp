// SPDX-License-Identifier: Apache-2.0
#include "tests/outside/private_dovecot.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/outside/private_daemon.h"

namespace test {
namespace {

// Whether something listens on the loopback port.
bool answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

void give_to_nobody(const std::string& path) {
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr || ::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
    ADD_FAILURE() << "cannot give " << path << " to nobody";
}

}  // namespace

const char* const PrivateDovecot::kUser = "bbs@example.net";
const char* const PrivateDovecot::kPassword = "secret";

PrivateDovecot::PrivateDovecot(std::string dir) : dir_(std::move(dir)) {}

PrivateDovecot::~PrivateDovecot() { stop(); }

std::string PrivateDovecot::unavailable() {
  if (server_program("dovecot").empty())
    return "dovecot is not installed here (apt-get install dovecot-imapd dovecot-pop3d); CI installs it";
  for (const char* service : {"imap", "pop3"})
    if (::access((std::string("/usr/lib/dovecot/") + service).c_str(), X_OK) != 0)
      return std::string("dovecot has no ") + service + " here (apt-get install dovecot-" + service + "d)";
  if (find_program("openssl").empty()) return "openssl is not installed here, for dovecot's certificate; CI installs it";
  if (::geteuid() != 0) return "only root can start a dovecot of its own; CI runs as root";
  for (const char* user : {"dovecot", "dovenull", "nobody"})
    if (::getpwnam(user) == nullptr) return std::string("there is no user ") + user + " for dovecot";
  return {};
}

void PrivateDovecot::write_configuration() const {
  const passwd* nobody = ::getpwnam("nobody");
  const std::string ids = nobody ? std::to_string(nobody->pw_uid) + ":" + std::to_string(nobody->pw_gid) : "";
  // The account, in passwd-file form: name, password, uid, gid, gecos, home.
  spit(dir_ + "/passwd", std::string(kUser) + ":{PLAIN}" + kPassword + ":" + ids + "::" + dir_ + "/home\n");
  // Logs to a file of its own (no syslog here); its sockets and state in
  // its own directory; IMAP and POP3 over TLS only, as a provider serves
  // them, with a certificate of its own for 127.0.0.1.
  spit(dir_ + "/dovecot.conf",
       "base_dir = " + dir_ + "/run\n"
       "state_dir = " + dir_ + "/state\n"
       "log_path = " + dir_ + "/dovecot.log\n"
       "protocols = imap pop3\n"
       "listen = 127.0.0.1\n"
       "ssl = required\n"
       "ssl_cert = <" + certificate() + "\n"
       "ssl_key = <" + certificate_key() + "\n"
       "mail_location = maildir:~/Maildir\n"
       "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " + dir_ + "/passwd\n}\n"
       "userdb {\n  driver = passwd-file\n  args = " + dir_ + "/passwd\n}\n"
       "service imap-login {\n"
       "  inet_listener imap {\n    port = 0\n  }\n"
       "  inet_listener imaps {\n    port = " + std::to_string(imap_port_) + "\n    ssl = yes\n  }\n"
       "}\n"
       "service pop3-login {\n"
       "  inet_listener pop3 {\n    port = 0\n  }\n"
       "  inet_listener pop3s {\n    port = " + std::to_string(pop3_port_) + "\n    ssl = yes\n  }\n"
       "}\n"
       "service auth {\n"
       "  unix_listener " + auth_socket() + " {\n    mode = 0666\n  }\n"
       "}\n");
}

::testing::AssertionResult PrivateDovecot::make_certificate() const {
  Child c;
  c.args = {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
            "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", certificate_key(), "-out", certificate()};
  const Outcome o = run_program("openssl", c);
  if (o.status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "openssl req could not make a certificate: " << o.err;
}

::testing::AssertionResult PrivateDovecot::start() {
  for (const char* d : {"run", "state", "home/Maildir/new", "home/Maildir/cur", "home/Maildir/tmp"})
    std::filesystem::create_directories(dir_ + "/" + d);
  for (const char* d : {"home", "home/Maildir", "home/Maildir/new", "home/Maildir/cur", "home/Maildir/tmp"})
    give_to_nobody(dir_ + "/" + d);
  if (::testing::AssertionResult made = make_certificate(); !made) return made;
  std::string why;
  for (int attempt = 0; attempt < 3; ++attempt) {
    imap_port_ = free_port();
    pop3_port_ = free_port();
    if (imap_port_ == 0 || pop3_port_ == 0 || imap_port_ == pop3_port_) continue;
    write_configuration();
    Child c;
    c.args = {"-F", "-c", dir_ + "/dovecot.conf"};
    c.env = {std::string("PATH=") + kServerPath};
    c.deadline_ms = 30 * 60 * 1000;  // it is stopped long before
    master_.emplace(start_program(server_program("dovecot"), c));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (process_running(master_->pid()) && std::chrono::steady_clock::now() < deadline &&
           !(answers(imap_port_) && answers(pop3_port_)))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (answers(imap_port_) && answers(pop3_port_)) return ::testing::AssertionSuccess();
    ::kill(master_->pid(), SIGTERM);
    const Outcome o = master_->finish();
    master_.reset();
    why = o.out + o.err + "\nits log:\n" + log();
  }
  return ::testing::AssertionFailure() << "dovecot -F -c " << dir_ << "/dovecot.conf did not start: " << why;
}

void PrivateDovecot::stop() {
  if (!master_) return;
  ::kill(master_->pid(), SIGTERM);
  const Outcome o = master_->finish();
  if (o.timed_out) ADD_FAILURE() << "dovecot did not end when told to:\n" << log();
  master_.reset();
}

void PrivateDovecot::put(const std::string& mail) {
  // Written in tmp, then moved to new: a Maildir's own way.
  const std::string name = std::to_string(::time(nullptr)) + ".P" + std::to_string(::getpid()) + "Q" +
                           std::to_string(++put_) + ".test";
  const std::string tmp = dir_ + "/home/Maildir/tmp/" + name;
  spit(tmp, mail);
  give_to_nobody(tmp);
  std::filesystem::rename(tmp, dir_ + "/home/Maildir/new/" + name);
}

std::vector<std::string> PrivateDovecot::mailbox() const {
  std::vector<std::string> mails;
  for (const char* d : {"new", "cur"})
    for (const std::string& name : names_in(dir_ + "/home/Maildir/" + d))
      mails.push_back(slurp(dir_ + "/home/Maildir/" + d + "/" + name));
  return mails;
}

std::string PrivateDovecot::log() const {
  return exists(dir_ + "/dovecot.log") ? slurp(dir_ + "/dovecot.log") : "";
}

}  // namespace test
