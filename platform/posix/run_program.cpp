// SPDX-License-Identifier: Apache-2.0
#include "platform/posix/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/posix/io.h"

extern char** environ;

namespace dos {
namespace {

constexpr std::size_t kMostSaid = 4096;

// A pipe: the end it is read from, and the end it is written to.
struct Pipe {
  posix::Descriptor from, to;
};

Result<Pipe> make_pipe() {
  int fd[2];
  if (::pipe2(fd, O_CLOEXEC) != 0) return last_error("cannot make a pipe");
  return Pipe{posix::Descriptor(fd[0]), posix::Descriptor(fd[1])};
}

// The bytes of `input` in a file of memory, read from its start: the
// program reads the whole mail from it even when we are killed meanwhile,
// so that it never takes a mail cut short for a whole one.
Result<posix::Descriptor> input_file(std::string_view input) {
  posix::Descriptor fd(::memfd_create("ptk-input", MFD_CLOEXEC));
  if (fd.get() < 0) return last_error("cannot make a file for the program's input");
  if (Status s = posix::write_whole(fd.get(), input.data(), input.size(), "cannot write the program's input"); !s)
    return s;
  if (::lseek(fd.get(), 0, SEEK_SET) != 0) return last_error("cannot rewind the program's input");
  return fd;
}

using Clock = std::chrono::steady_clock;

// What is left of the time until `deadline`, in milliseconds for poll(2):
// -1 for none (no deadline), 0 once it has passed.
int left_ms(const Clock::time_point* deadline) {
  if (deadline == nullptr) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60000));
}

// Reads what the program says until it closes its end; false when the
// deadline came first.
bool listen(const posix::Descriptor& out, std::string& said, const Clock::time_point* deadline) {
  char buffer[4096];
  while (true) {
    pollfd p{out.get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, left_ms(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      if (left_ms(deadline) == 0) return false;
      continue;
    }
    const ssize_t n = posix::retry([&] { return ::read(out.get(), buffer, sizeof buffer); });
    if (n <= 0) return true;
    if (said.size() < kMostSaid) said.append(buffer, std::min(static_cast<std::size_t>(n), kMostSaid - said.size()));
  }
}

// Waits for `pid` to end, at most until the deadline; false when it came first.
Result<bool> wait_for(pid_t pid, int& wstatus, const Clock::time_point* deadline) {
  while (true) {
    const pid_t got = posix::retry([&] { return ::waitpid(pid, &wstatus, deadline == nullptr ? 0 : WNOHANG); });
    if (got < 0) return last_error("cannot wait for the program");
    if (got == pid) return true;
    if (left_ms(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, left_ms(deadline))));
  }
}

// The start as from a shell: every signal but the two that cannot be
// changed at its default (this program ignores SIGPIPE and SIGXFSZ, which
// a mail server's program must not inherit), none blocked, and a process
// group of its own, which a time limit ends whole.
int set_up_start(posix_spawnattr_t& attr) {
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) sigaddset(&defaults, sig);
  sigemptyset(&none);
  int e = posix_spawnattr_setsigdefault(&attr, &defaults);
  if (e == 0) e = posix_spawnattr_setsigmask(&attr, &none);
  if (e == 0) e = posix_spawnattr_setpgroup(&attr, 0);
  if (e == 0)
    e = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  return e;
}

}  // namespace

Result<ProgramEnd> run_program(const std::vector<std::string>& argv, std::string_view input,
                               std::chrono::milliseconds limit) {
  if (argv.empty()) return Status(EINVAL, "no program to run");
  Result<posix::Descriptor> in = input_file(input);
  if (!in) return in.status();
  Result<Pipe> out = make_pipe();
  if (!out) return out.status();

  posix_spawn_file_actions_t actions;
  if (int e = posix_spawn_file_actions_init(&actions); e != 0) return Status(e, "cannot start the program");
  int e = posix_spawn_file_actions_adddup2(&actions, in->get(), 0);
  if (e == 0) e = posix_spawn_file_actions_adddup2(&actions, out->to.get(), 1);
  if (e == 0) e = posix_spawn_file_actions_adddup2(&actions, out->to.get(), 2);
  if (e != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return Status(e, "cannot start the program");
  }
  posix_spawnattr_t attr;
  if (e = posix_spawnattr_init(&attr); e != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return Status(e, "cannot start the program");
  }
  e = set_up_start(attr);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (e == 0) e = posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (e != 0) return Status(e, "cannot start the program");
  out->to = posix::Descriptor();  // the program's end alone is left open: its close ends the reading

  const Clock::time_point deadline = Clock::now() + limit;
  const Clock::time_point* until = limit.count() > 0 ? &deadline : nullptr;
  ProgramEnd end;
  int wstatus = 0;
  Result<bool> ended = listen(out->from, end.said, until) ? wait_for(pid, wstatus, until) : Result<bool>(false);
  if (!ended) return ended.status();
  if (!*ended) {
    // Its whole group: a sendmail that hangs may hang in a program of its own.
    (void)::kill(-pid, SIGKILL);
    end.timed_out = true;
    if (posix::retry([&] { return ::waitpid(pid, &wstatus, 0); }) < 0) return last_error("cannot wait for the program");
  }
  end.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  end.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return end;
}

}  // namespace dos
