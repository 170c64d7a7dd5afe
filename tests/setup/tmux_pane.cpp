// SPDX-License-Identifier: Apache-2.0
#include "tmux_pane.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace setup_test {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> split_rows(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  std::string row;
  while (std::getline(in, row)) rows.push_back(row);
  // Pads or cuts to exactly 25 rows, so callers may index any screen row even when the capture
  // ends early.
  rows.resize(kRows);
  return rows;
}

// tmux, run with the tests' clean environment: the pane's shell and the
// program in it get no more than that either.
test::Outcome tmux_command(const std::vector<std::string>& args, int deadline_ms) {
  test::Child c;
  c.args = args;
  c.deadline_ms = deadline_ms;
  return test::run_program("tmux", c);
}

}  // namespace

bool TmuxPane::available() {
  return !test::find_program("tmux").empty() && tmux_command({"-V"}, 5000).status == 0;
}

TmuxPane::TmuxPane(const std::string& dir, const std::string& program, const std::string& redirect,
                   const std::string& before)
    : dir_(dir) {
  static int count = 0;
  // The process id keeps test processes running at once apart, and the counter keeps panes within
  // one process apart, so each pane has a server of its own to kill.
  socket_ = "setup-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
  {
    // No status line: all 25 rows belong to the program.
    std::ofstream conf(dir_ + "/tmux.conf");
    conf << "set -g status off\n";
  }
  // The traps run a no-op instead of ignoring the signals: an ignored signal would stay ignored in
  // the program, while a trapped one goes back to its default there. Ctrl-C thus ends the program,
  // and the shell lives on to write 130 to the status file.
  std::string script = "trap : INT TERM; ";
  if (!before.empty()) script += before + "; ";
  // The argument after the script becomes $0, so quoting it keeps a program path with spaces
  // whole. The names go and status are relative to the directory given with -c.
  script += "while [ ! -e go ]; do sleep 0.02; done; \"$0\" " + redirect + "; echo $? > status; exec sleep 600";
  tmux({"new-session", "-d", "-x", std::to_string(kColumns), "-y", std::to_string(kRows), "-c", dir_, "sh", "-c",
        script, program});
  tty_ = tmux({"display-message", "-p", "#{pane_tty}"});
  while (!tty_.empty() && tty_.back() == '\n') tty_.pop_back();
}

// Calls tmux_command directly, so a server that is already gone adds no test failure.
TmuxPane::~TmuxPane() { tmux_command({"-L", socket_, "kill-server"}, 5000); }

std::string TmuxPane::tmux(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"-L", socket_, "-f", dir_ + "/tmux.conf"};
  argv.insert(argv.end(), args.begin(), args.end());
  const test::Outcome r = tmux_command(argv, 10000);
  if (r.status != 0) ADD_FAILURE() << "tmux " << args.front() << " failed: " << r.err;
  return r.out;
}

void TmuxPane::go() {
  std::ofstream(dir_ + "/go").put('\n');
}

std::vector<std::string> TmuxPane::rows(bool attributes) {
  return split_rows(attributes ? tmux({"capture-pane", "-p", "-e"}) : tmux({"capture-pane", "-p"}));
}

Cell TmuxPane::cursor() {
  std::istringstream in(tmux({"display-message", "-p", "#{cursor_x} #{cursor_y}"}));
  Cell c{0, 0};
  in >> c.column >> c.row;
  // tmux counts cells from 0: its "4 2" becomes column 5, row 3.
  return {c.column + 1, c.row + 1};
}

bool TmuxPane::bell() { return tmux({"display-message", "-p", "#{window_bell_flag}"}) == "1\n"; }

termios TmuxPane::tty_settings() {
  termios t{};
  // O_NOCTTY keeps the pane's terminal from becoming the test's controlling terminal.
  const int fd = open(tty_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 || tcgetattr(fd, &t) != 0) ADD_FAILURE() << "cannot read the settings of " << tty_;
  if (fd >= 0) close(fd);
  return t;
}

int TmuxPane::shell_pid() { return std::atoi(tmux({"display-message", "-p", "#{pane_pid}"}).c_str()); }

bool TmuxPane::wait_for(const std::function<bool()>& ready, int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Tested before the deadline, so the condition is tried at least once even with a timeout of
    // 0.
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxPane::wait_for_answer(int row, int timeout_ms) {
  return wait_for(
      [&] { return cursor() == Cell{5, row} && tty_settings().c_cc[VSUSP] == _POSIX_VDISABLE; }, timeout_ms);
}

std::optional<int> TmuxPane::wait_for_exit(int timeout_ms) {
  std::string text;
  const bool done = wait_for(
      [&] {
        text = read_whole(dir_ + "/status");
        // The shell creates the file before echo fills it, so only a closing newline proves the
        // number complete.
        return !text.empty() && text.back() == '\n';
      },
      timeout_ms);
  if (!done) return std::nullopt;
  return std::stoi(text);
}

// With -l the text "Enter" is typed as five letters; key() leaves it out so that tmux looks the
// name up.
void TmuxPane::type(const std::string& text) { tmux({"send-keys", "-l", text}); }

void TmuxPane::key(const std::string& name) { tmux({"send-keys", name}); }

}  // namespace setup_test
