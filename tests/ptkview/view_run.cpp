#include "tests/ptkview/view_run.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

namespace view_test {

namespace {
std::string dashes() { return std::string(78, '-'); }
}  // namespace

std::string shown_signature() { return "---Postwick mail tosser by the PTK developers\n"; }

test::Outcome view(const std::string& cwd, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, const std::string& stdin_path) {
  test::Child c{cwd, args, env};
  c.program = PTKVIEW_BINARY;
  c.stdin_path = stdin_path;
  return test::run_ptk(c);
}

test::Outcome view_on_terminal(const std::string& cwd, const std::vector<std::string>& args,
                               const std::vector<std::string>& env) {
  termios raw{};
  cfmakeraw(&raw);
  winsize size{25, 80, 0, 0};
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, &raw, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    std::vector<std::string> envs = {"PATH=/usr/bin:/bin", "TERM=xterm"};
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<char*> envp, argv;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string prog = PTKVIEW_BINARY;
    argv.push_back(prog.data());
    std::vector<std::string> a = args;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    ::execve(prog.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  test::Outcome o;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 20000) <= 0) break;
    char buf[4096];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the child has closed the terminal
    o.out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(master);
  int status = 0;
  ::waitpid(pid, &status, 0);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return o;
}

std::string record(unsigned char user, const std::string& sender, const std::string& text) {
  return std::string(1, static_cast<char>(user)) + "\x03" "1Your mail from \x03" "4" + sender +
         "\x03" "1 has arrived via INTERNET.\r\n\r\x03" "2" + dashes() + "\x03" "0" + text +
         "\x03" "7\r\n\r---Postwick mail tosser by the PTK developers\x03" "0\r\n\r" + std::string(1, '\0');
}

std::string shown_head(const std::string& sender) {
  return "Your mail from " + sender + " has arrived via INTERNET.\n" + dashes();
}

}  // namespace view_test
